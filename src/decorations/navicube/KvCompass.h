// The two parts around the cube: the compass ring under it, eight segments for the eight horizontal directions with
// the letters of the four main ones, and the eight arrows around it, shown only while the view looks horizontally
// along an axis or a 45-degree diagonal.
#pragma once

#include <array>

#include "decorations/navicube/KvNaviCubeGlyphs.h"
#include "decorations/navicube/KvNavicubeDrawable.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGeVector3d.h"

struct KvCompassModel {
  // Four points each, in the ring's model space (the cube's bottom plane, z = -0.5).
  std::array<std::array<KvGePoint3d, 4>, 8> segments;
  // The view direction a click on segment k sets.
  std::array<KvGeVector3d, 8> directions;
  KvGeVector3d normal{0, 0, 1};
  // East, west, south, north.
  std::array<const KvNaviGlyph*, 4> letters{};
  double width = -1.0;
  double gap = -1.0;
};

// The shared model (radius 1.1, width 0.3, gap 0.025 on first use); a draw rebuilds it in place when the width
// setting or the gap of the compass being drawn differs.
KvCompassModel& compassModel();
void buildCompassModel(KvCompassModel& model, double radius, double width, double gap);
// Points at radius r, at 22.5 + 45 k degrees, z = -0.5.
void ringPoints(const KvGePoint3d& centre, double radius, std::array<KvGePoint3d, 8>& out);
void buildCompassSegments(KvCompassModel& model, const std::array<KvGePoint3d, 8>& outer,
                          const std::array<KvGePoint3d, 8>& inner, double gap);
// The letter of direction k (odd k only) at the radial offset.
void drawCompassLetter(KvGiViewportDraw& draw, int direction, double offset);

// Whether the view looks along the world X or Y axis or a horizontal diagonal; the hit form also asks that the view
// be horizontal.
bool kvNaviArrowsShown(const KvGeVector3d& viewDir, bool hitForm);

class KvCompass : public KvNavicubeDrawable {
 public:
  bool screenExtents(KvNaviBox2d& box, KvGiViewportDraw& draw) const override;
  uint32_t hitTest(const KvGePoint2d& point, KvGiViewportDraw& draw) const override;
  // Half the gap between two segments, across each, in ring units; the layout writes it.
  double gap() const { return m_gap; }
  void setGap(double gap) { m_gap = gap; }

 protected:
  void subViewportDraw(KvGiViewportDraw* draw) const override;

 private:
  mutable KvGeMatrix3d m_drawMatrix;
  double m_gap = 0.025;
};

// Arrow indexes: 0 above the cube, 1 below, 2 left, 3 right, 4 upper left, 5 upper right, 6 lower left, 7 lower right.
class KvDirIndicator : public KvNavicubeDrawable {
 public:
  bool screenExtents(KvNaviBox2d& box, KvGiViewportDraw& draw) const override;
  uint32_t hitTest(const KvGePoint2d& point, KvGiViewportDraw& draw) const override;
  const KvNaviBox2d& arrowBox(int arrow) const;

 protected:
  void subViewportDraw(KvGiViewportDraw* draw) const override;

 private:
  void drawArrow(KvGiViewportDraw& draw, const KvGePoint2d& anchor, double side, int arrow) const;

  // In the slot order of arrows 0, 1, 2, 3, 5, 6, 4, 7; rewritten by every draw.
  mutable std::array<KvNaviBox2d, 8> m_boxes;
};
