// A query shape of a spatial index: it tells whether a box lies wholly inside it and whether a box touches it.
// contains implies intersects. Both may answer conservatively (a box reported as touching that does not is pruned by
// the visitor), never the other way round.
#pragma once

class KvGeExtents3d;
struct KvSiEyeWindow;

class KvSiShape {
 public:
  virtual ~KvSiShape() = default;
  virtual bool contains(const KvGeExtents3d& box, bool planar, double tolerance) const = 0;
  virtual bool intersects(const KvGeExtents3d& box, bool planar, double tolerance) const = 0;
  // True when the shape is exactly the window it fills in: for every finite valid box and tolerance, intersects
  // answers window.touches and contains answers window.holdsBoxes && window.holds on the box's rectangle.
  virtual bool eyeWindow(KvSiEyeWindow& /*window*/) const { return false; }
};

// An axis-aligned box as a shape.
class KvSiBoxShape : public KvSiShape {
 public:
  explicit KvSiBoxShape(const KvGeExtents3d& box);
  ~KvSiBoxShape() override;
  bool contains(const KvGeExtents3d& box, bool planar, double tolerance) const override;
  bool intersects(const KvGeExtents3d& box, bool planar, double tolerance) const override;

 private:
  double m_min[3];
  double m_max[3];
};
