// Entities that fill an area: the solid and the trace (filled quadrilaterals), the hatch (solid, pattern or gradient
// fill inside boundary loops), the region (a planar face with holes) and the wipeout (a polygon that covers what
// lies beneath it in the background colour).
#pragma once

#include <array>
#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/simplifier/KvGiFill.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/entities/curves/KvDbLoops.h"

// The corners of a solid or trace, in the drawing format's order: the fourth corner joins the third, so a square is
// lower-left, lower-right, upper-left, upper-right. A triangle repeats its third corner as the fourth.
class KvDbQuadEntity : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbQuadEntity);

  KvGePoint3d getPointAt(int index) const { return m_corners[index & 3]; }
  // eInvalidInput for an index outside 0..3.
  Kvix::ErrorStatus setPointAt(int index, const KvGePoint3d& point);

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  std::array<KvGePoint3d, 4> m_corners{};
};

class KvDbSolid : public KvDbQuadEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSolid);
};

class KvDbTrace : public KvDbQuadEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbTrace);
};

class KvDbHatch : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbHatch);

  enum class FillKind { kSolid, kPattern, kGradient };

  const std::vector<KvDbLoop>& loops() const { return m_loops; }
  Kvix::ErrorStatus setLoops(std::vector<KvDbLoop> loops);
  FillKind fillKind() const { return m_kind; }
  Kvix::ErrorStatus setSolidFill();
  // Pattern lines in the hatch's plane; eInvalidInput for a family whose lines are not apart (a zero offset
  // across the lines) or a non-finite value.
  Kvix::ErrorStatus setPattern(std::vector<KvGiHatchPatternLine> lines);
  // A gradient from the first colour to the second (0x00BBGGRR host colours), its angle in radians.
  Kvix::ErrorStatus setGradient(KvGiGradientFill::Kind kind, uint32_t firstColor, uint32_t secondColor, double angle);
  // The fill that drawing hands to the graphics system with the boundary; null for a solid fill.
  const KvGiFill* fill() const { return m_fill.get(); }
  bool isGradient() const { return m_kind == FillKind::kGradient; }

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  std::vector<KvDbLoop> m_loops;
  FillKind m_kind = FillKind::kSolid;
  KvSmartPtr<KvGiFill> m_fill;
};

// A planar face bounded by loops, the first its outline and the others its holes. Its edges are its sub-entities:
// edge i of loop j carries the graphics marker of its running number from 1.
class KvDbRegion : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbRegion);

  const std::vector<KvDbLoop>& loops() const { return m_loops; }
  Kvix::ErrorStatus setLoops(std::vector<KvDbLoop> loops);
  double area() const;

  bool bounds(KvGeExtents3d& extents) const override;
  // Each boundary segment draws as an edge with its own marker (1 for the first segment of the first loop, counting
  // on through the loops); an edge marker names that edge, edge index = marker.
  Kvix::ErrorStatus getSubentPathsAtGsMarker(KvDb::SubentType type, int64_t gsMarker, const KvGePoint3d& pickPoint,
                                             const KvGeMatrix3d& viewXform,
                                             std::vector<KvDbFullSubentPath>& subentPaths,
                                             const KvDbObjectIdArray& containerIds) const override;
  Kvix::ErrorStatus getGsMarkersAtSubentPath(const KvDbFullSubentPath& path,
                                             std::vector<int64_t>& gsMarkers) const override;

 protected:
  // The edges always; in shaded and rendered views the face as well, filled.
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  std::vector<KvDbLoop> m_loops;
};

class KvDbWipeout : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbWipeout);

  const std::vector<KvGePoint3d>& boundary() const { return m_boundary; }
  // eInvalidInput for fewer than 3 points or a non-finite one.
  Kvix::ErrorStatus setBoundary(std::vector<KvGePoint3d> points);
  // The colour that covers: the background colour of the space the wipeout lies in.
  KvCmEntityColor fillColor() const { return m_fillColor; }
  Kvix::ErrorStatus setFillColor(const KvCmEntityColor& color);

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  std::vector<KvGePoint3d> m_boundary;
  KvCmEntityColor m_fillColor{0, 0, 0};
};
