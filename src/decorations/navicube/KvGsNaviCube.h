// The cube at the centre of the navigation cube: a unit cube with bevelled edges and corners, drawn in the
// orientation of the world (or of the viewport's UCS) at a fixed place in the cube plane, so that it turns with the
// view. Its six labelled faces, twelve edge bevels and eight corner triangles are hovered and clicked; each carries
// the view direction a click sets and the up vector that goes with it. One shared model serves every cube.
#pragma once

#include <array>
#include <mutex>

#include "decorations/navicube/KvNaviCubeGlyphs.h"
#include "decorations/navicube/KvNavicubeDrawable.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGeVector3d.h"

template <size_t N>
struct KvNaviCubeElementRecord {
  std::array<KvGePoint3d, N> vertices;
  // From the target towards the camera; stored unnormalised, as the view change passes it on.
  KvGeVector3d direction;
  KvGeVector3d up;
};

struct KvNaviCubeModel {
  std::array<KvGePoint3d, 24> vertices;
  std::array<KvNaviCubeElementRecord<4>, 6> faces;
  std::array<KvNaviCubeElementRecord<4>, 12> edges;
  std::array<KvNaviCubeElementRecord<3>, 8> corners;
  std::array<const KvNaviGlyph*, 6> labels{};
  double bevel = -1.0;
};

enum class KvNaviCubeFace : int { kBottom = 0, kTop = 1, kLeft = 2, kRight = 3, kFront = 4, kBack = 5 };

// The shared model, built with bevel 0.15 on first use. Drawing, tracking and clicks of the cubes must not run
// concurrently: a draw rebuilds the model in place when the bevel setting changed.
KvNaviCubeModel& cubeModel();
void buildCubeModel(KvNaviCubeModel& model, double bevel);
// The up vectors a top or bottom face click may choose from under the edition that turns to the nearest one.
const std::array<KvGeVector3d, 4>& kvNaviTopFaceUpCandidates();

// The glyph of a face label in the face's plane around c, half size s.
void drawFaceLabel(KvGiViewportDraw& draw, const KvGePoint3d& c, double s, int face);

class KvGsNaviCube : public KvNavicubeDrawable {
 public:
  bool screenExtents(KvNaviBox2d& box, KvGiViewportDraw& draw) const override;
  uint32_t hitTest(const KvGePoint2d& point, KvGiViewportDraw& draw) const override;

  // The rotation of the viewport's UCS (no translation); the assembly writes it before each draw.
  const KvGeMatrix3d& ucsMatrix() const { return m_ucsMatrix; }
  void setUcsMatrix(const KvGeMatrix3d& m) { m_ucsMatrix = m; }
  const KvGeMatrix3d& drawMatrix() const { return m_drawMatrix; }
  // An element's direction as the view sees it: turned by the UCS when the cube follows it.
  KvGeVector3d facing(const KvGeVector3d& direction) const;

 protected:
  void subViewportDraw(KvGiViewportDraw* draw) const override;

 private:
  // The world-to-eye transform times the draw matrix.
  KvGeMatrix3d modelToEye(KvGiViewportDraw& draw) const;

  mutable KvGeMatrix3d m_drawMatrix;
  KvGeMatrix3d m_ucsMatrix;
};
