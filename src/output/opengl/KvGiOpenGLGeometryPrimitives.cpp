// Points, polylines (thin through immediate mode or a vertex array, wide as capsules), polygons and glyph outlines
// of the OpenGL geometry. They are drawn unlit: a primitive after a lit face pass first switches lighting and
// texturing off.
#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "output/opengl/KvGiOpenGLGeometry.h"
#include "output/opengl/KvOpenGLWideLineBatch.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"

namespace {

// Longer polylines go through a vertex array, shorter ones through glBegin and glEnd.
constexpr uint32_t kImmediatePolylineMax = 48;
constexpr double kWideFromPixels = 2.0;
constexpr uint32_t kSkipUnlessHighlighted = 0x1;
// Half the side of the clip-space square that polylines are cut to before GL sees them: the view spans -1 to 1,
// and the band leaves room for the caps of wide lines.
constexpr double kGuardBand = 4.0;

// Lines drawn in the middle of a face pass (a hatched face's pattern) close the pass's triangles around them.
class TrianglesPause {
 public:
  explicit TrianglesPause(bool& inside) : m_inside(inside), m_was(inside) {
    if (m_was) {
      glEnd();
      m_inside = false;
    }
  }
  ~TrianglesPause() {
    if (m_was) {
      glBegin(GL_TRIANGLES);
      m_inside = true;
    }
  }
  TrianglesPause(const TrianglesPause&) = delete;
  TrianglesPause& operator=(const TrianglesPause&) = delete;

 private:
  bool& m_inside;
  bool m_was;
};

}  // namespace

void KvGiOpenGLGeometry::resetLitState() {
  if (!m_litStateDirty)
    return;
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  m_litStateDirty = false;
}

bool KvGiOpenGLGeometry::isWide() const {
  return (m_inSilhouette || m_lineWeightPixels != 0) && m_penWidthPixels >= kWideFromPixels;
}

const std::vector<KvGePoint3d>& KvGiOpenGLGeometry::capOutline(int32_t n) {
  if (m_capCache.empty())
    m_capCache.resize(15);
  std::vector<KvGePoint3d>& cap = m_capCache[size_t(n)];
  if (cap.empty()) {
    const double theta = std::numbers::pi / double(n - 1);
    for (int32_t i = 0; i < n; ++i)
      cap.emplace_back(std::sin(i * theta), std::cos(i * theta), 0.0);
    for (int32_t i = 0; i < n; ++i)
      cap.emplace_back(-cap[size_t(i)].x, -cap[size_t(i)].y, 0.0);
  }
  return cap;
}

void KvGiOpenGLGeometry::glVertexPointerFor(const KvGePoint3d* points) {
  glVertexPointer(3, GL_DOUBLE, sizeof(KvGePoint3d), points);
}

// The points go to the vertex staging buffer (or stay the caller's when it cannot take them) and become the array.
void KvGiOpenGLGeometry::bindVertexArray(uint32_t count, const KvGePoint3d* points) {
  KvGLStagingLease lease(m_vertexStaging, uint64_t(count) * sizeof(KvGePoint3d), false);
  const KvGePoint3d* array = points;
  if (lease.data()) {
    std::copy(points, points + count, lease.as<KvGePoint3d>());
    array = lease.as<KvGePoint3d>();
  }
  glVertexPointerFor(array);
  glEnableClientState(GL_VERTEX_ARRAY);
  m_boundArray = array;
  m_boundVertices = points;
  m_boundCount = count;
  m_fallbackWait = !lease.data();
}

// Puts back the array of the shell or mesh that a primitive drawn inside it replaced.
void KvGiOpenGLGeometry::restoreVertexArray(const KvGePoint3d* vertices, const KvGePoint3d* array, uint32_t count) {
  m_boundVertices = vertices;
  m_boundArray = array;
  m_boundCount = count;
  if (!array)
    return;
  glVertexPointerFor(array);
  glEnableClientState(GL_VERTEX_ARRAY);
}

void KvGiOpenGLGeometry::drawWidePolyline(uint32_t count, const KvGePoint3d* points, const int32_t* indices) {
  uint32_t color = m_sentColor & 0x00FFFFFF;
  color |= uint32_t(m_alpha >= 0 ? m_alpha : 255) << 24;
  if (!m_wideLines)
    m_wideLines = std::make_unique<KvOpenGLWideLineBatch>();
  m_wideLines->reset();
  m_wideLines->updateView(view());
  if (indices)
    m_wideLines->addIndexedPolyline(vertexDataList(), indices, count, m_penWidthPixels, color, isHighlighted());
  else
    m_wideLines->addPolyline(points, count, m_penWidthPixels, color, isHighlighted());
  m_wideLines->draw(*this);
  m_wideLines->reset();
  if (isHighlighted())
    glColor4ub(GLubyte(m_sentColor), GLubyte(m_sentColor >> 8), GLubyte(m_sentColor >> 16),
               GLubyte(m_alpha >= 0 ? m_alpha : 255));
}

void KvGiOpenGLGeometry::polylineOut(uint32_t pointCount, const KvGePoint3d* points) {
  if (pointCount == 0 || !points)
    return;
  TrianglesPause pause(m_insideTriangles);
  resetLitState();
  if (pointCount == 1 || (pointCount == 2 && points[0].isEqualTo(points[1]))) {
    glBegin(GL_POINTS);
    glVertex3d(points[0].x, points[0].y, points[0].z);
    glEnd();
    return;
  }
  if (!drawGuardedPolyline(pointCount, points))
    drawLineStrip(pointCount, points);
}

// GL transforms and clips in single precision: a segment whose ends lie billions of pixels off the view comes out
// of the clipper misplaced or not at all. Segments reaching past the guard band are cut to it in doubles first; the
// projection of a classic view is parallel, so a cut at a clip-space parameter is the same cut of the input segment.
bool KvGiOpenGLGeometry::drawGuardedPolyline(uint32_t pointCount, const KvGePoint3d* points) {
  const KvGeMatrix3d& m = m_inputToClip;
  if (m.entry[3][0] != 0.0 || m.entry[3][1] != 0.0 || m.entry[3][2] != 0.0 || m.entry[3][3] != 1.0)
    return false;
  auto clipX = [&](const KvGePoint3d& p) {
    return m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2] * p.z + m.entry[0][3];
  };
  auto clipY = [&](const KvGePoint3d& p) {
    return m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2] * p.z + m.entry[1][3];
  };
  bool outside = false;
  for (uint32_t i = 0; i < pointCount && !outside; ++i)
    outside = !(std::fabs(clipX(points[i])) <= kGuardBand && std::fabs(clipY(points[i])) <= kGuardBand);
  if (!outside)
    return false;
  std::vector<KvGePoint3d> piece;
  auto flush = [&] {
    if (piece.size() >= 2)
      drawLineStrip(uint32_t(piece.size()), piece.data());
    piece.clear();
  };
  for (uint32_t i = 0; i + 1 < pointCount; ++i) {
    const KvGePoint3d& a = points[i];
    const KvGePoint3d& b = points[i + 1];
    const double ax = clipX(a), ay = clipY(a), dx = clipX(b) - ax, dy = clipY(b) - ay;
    // Liang and Barsky: the parameter interval of the segment within |x| <= guard and |y| <= guard.
    double lo = 0.0, hi = 1.0;
    auto keep = [&](double denominator, double numerator) {
      if (denominator == 0.0)
        return numerator >= 0.0;
      const double t = numerator / denominator;
      if (denominator > 0.0)
        hi = std::min(hi, t);
      else
        lo = std::max(lo, t);
      return lo <= hi;
    };
    const bool visible = std::isfinite(ax) && std::isfinite(ay) && std::isfinite(dx) && std::isfinite(dy) &&
                         keep(dx, kGuardBand - ax) && keep(-dx, kGuardBand + ax) && keep(dy, kGuardBand - ay) &&
                         keep(-dy, kGuardBand + ay);
    if (!visible) {
      flush();
      continue;
    }
    const KvGePoint3d from = lo == 0.0 ? a : a + (b - a) * lo;
    const KvGePoint3d to = hi == 1.0 ? b : a + (b - a) * hi;
    if (lo > 0.0 || piece.empty()) {
      flush();
      piece.push_back(from);
    }
    piece.push_back(to);
    if (hi < 1.0)
      flush();
  }
  flush();
  return true;
}

void KvGiOpenGLGeometry::drawLineStrip(uint32_t pointCount, const KvGePoint3d* points) {
  if (isWide()) {
    drawWidePolyline(pointCount, points, nullptr);
    return;
  }
  if (pointCount > kImmediatePolylineMax) {
    // Its own array, so that a shell's array bound around it stays as it is for the shell.
    const KvGePoint3d* savedBound = m_boundVertices;
    const KvGePoint3d* savedArray = m_boundArray;
    const uint32_t savedCount = m_boundCount;
    bindVertexArray(pointCount, points);
    glDrawArrays(GL_LINE_STRIP, 0, GLsizei(pointCount));
    glDisableClientState(GL_VERTEX_ARRAY);
    if (m_fallbackWait)
      m_vertexStaging.waitAfterFallback();
    restoreVertexArray(savedBound, savedArray, savedCount);
    return;
  }
  glBegin(GL_LINE_STRIP);
  for (uint32_t i = 0; i < pointCount; ++i)
    glVertex3d(points[i].x, points[i].y, points[i].z);
  glEnd();
}

// A vertex of the simplifier's current list: through the bound array while it is the list being drawn, else
// straight (the tessellator may have added vertices that the array does not hold).
void KvGiOpenGLGeometry::vertexElement(int32_t index) {
  if (index < 0 || uint32_t(index) >= vertexDataCount())
    return;
  if (vertexDataList() == m_boundVertices && uint32_t(index) < m_boundCount) {
    glArrayElement(index);
    return;
  }
  const KvGePoint3d& p = vertexDataList()[index];
  glVertex3d(p.x, p.y, p.z);
}

void KvGiOpenGLGeometry::polylineOut(uint32_t pointCount, const int32_t* vertexIndices) {
  if (pointCount == 0 || !vertexIndices || !vertexDataList())
    return;
  for (uint32_t i = 0; i < pointCount; ++i)
    if (vertexIndices[i] < 0 || uint32_t(vertexIndices[i]) >= vertexDataCount())
      return;
  resetLitState();
  if (pointCount == 1) {
    glBegin(GL_POINTS);
    vertexElement(vertexIndices[0]);
    glEnd();
    return;
  }
  if (isWide()) {
    drawWidePolyline(pointCount, nullptr, vertexIndices);
    return;
  }
  glBegin(GL_LINE_STRIP);
  for (uint32_t i = 0; i < pointCount; ++i)
    vertexElement(vertexIndices[i]);
  glEnd();
}

void KvGiOpenGLGeometry::polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d*) {
  // A fill in the background colour would only repaint the cleared screen, except a wipeout's: that one hides what
  // lies beneath it, and keeps its depth as any face does.
  const bool wipeout = m_fillOn && isWipeoutFill();
  if (m_fillOn && (m_alpha == 0 || (m_sentColor == (m_backgroundColor & 0x00FFFFFF) && !wipeout)))
    return;
  if (pointCount < 3 || !points)
    return;
  TrianglesPause pause(m_insideTriangles);
  // A wipeout stays in the background colour, unlit, whatever material it carries.
  if (drawsAsMaterialFace() && !wipeout) {
    // A filled polygon of an entity with a material is a face as a shell's are: lit, in the material's colours and
    // with its texture.
    std::vector<int32_t> face(pointCount + 1);
    face[0] = int32_t(pointCount);
    for (uint32_t i = 0; i < pointCount; ++i)
      face[i + 1] = int32_t(i);
    shellProc(pointCount, points, uint32_t(face.size()), face.data(), nullptr, nullptr, nullptr);
    return;
  }
  resetLitState();
  if (pointCount == 3 || !m_fillOn) {
    glBegin(m_fillOn ? GL_POLYGON : GL_LINE_STRIP);
    for (uint32_t i = 0; i < pointCount; ++i)
      glVertex3d(points[i].x, points[i].y, points[i].z);
    if (!m_fillOn)
      glVertex3d(points[0].x, points[0].y, points[0].z);
    glEnd();
    return;
  }
  std::vector<int32_t> face(pointCount + 1);
  face[0] = int32_t(pointCount);
  for (uint32_t i = 0; i < pointCount; ++i)
    face[i + 1] = int32_t(i);
  const KvGePoint3d* savedVertices = vertexDataList();
  const uint32_t savedCount = vertexDataCount();
  const KvGiVertexData* savedData = vertexData();
  const KvGePoint3d* savedBound = m_boundVertices;
  const KvGePoint3d* savedArray = m_boundArray;
  const uint32_t savedBoundCount = m_boundCount;
  setVertexArrays(pointCount, points, nullptr);
  setVertexData(pointCount, points, nullptr);
  m_textureCoordinatesOn = false;
  m_vertexNormalsOn = false;
  const bool faceNormals = m_faceNormalsOn;
  m_faceNormalsOn = false;
  glBegin(GL_TRIANGLES);
  m_insideTriangles = true;
  KvGiGeometrySimplifier::generateShellFaces(uint32_t(face.size()), face.data(), nullptr, nullptr);
  m_insideTriangles = false;
  glEnd();
  glDisableClientState(GL_VERTEX_ARRAY);
  if (m_fallbackWait)
    m_vertexStaging.waitAfterFallback();
  m_faceNormalsOn = faceNormals;
  setVertexData(savedCount, savedVertices, savedData);
  restoreVertexArray(savedBound, savedArray, savedBoundCount);
}

bool KvGiOpenGLGeometry::isWipeoutFill() const {
  const KvGiConveyorContext* context = drawContext();
  return context &&
         (context->effectiveTraits().drawFlags() & static_cast<uint32_t>(KvGiDrawFlag::kDrawWipeoutFill)) != 0;
}

bool KvGiOpenGLGeometry::drawsAsMaterialFace() const {
  return m_fillOn && currentMaterialId() && areMaterialsShown() && !m_inTrueTypePolyDraw && !m_drawingRasterImage &&
         renderMode() > int32_t(KvGiRenderMode::kHiddenLine);
}

// Point colours: the entity colour's own bytes for true colours, the palette for the others; a fourth byte when
// anything is translucent.
void KvGiOpenGLGeometry::bindPointColors(uint32_t count, const KvCmEntityColor* colors,
                                         const KvCmTransparency* transparencies) {
  if (!colors || count < 1) {
    glDisableClientState(GL_COLOR_ARRAY);
    return;
  }
  const int components = m_alpha >= 0 || transparencies ? 4 : 3;
  KvGLStagingLease lease(m_vertexStaging, uint64_t(components) * count, true);
  std::vector<uint8_t> local;
  uint8_t* bytes = lease.as<uint8_t>();
  if (!bytes) {
    local.resize(size_t(components) * count);
    bytes = local.data();
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* p = bytes + size_t(i) * components;
    const KvddColor rgb = colors[i].colorMethod() == KvCmColorMethod::kByColor
                              ? kvddRgb(colors[i].red(), colors[i].green(), colors[i].blue())
                              : colorToRgb(colors[i]);
    p[0] = uint8_t(rgb);
    p[1] = uint8_t(rgb >> 8);
    p[2] = uint8_t(rgb >> 16);
    if (components == 4)
      p[3] = transparencies ? (transparencies[i].isByAlpha() ? transparencies[i].alpha() : 255) : uint8_t(m_alpha);
  }
  glColorPointer(components, GL_UNSIGNED_BYTE, components, bytes);
  glEnableClientState(GL_COLOR_ARRAY);
  if (!lease.data())
    glFinish();
}

void KvGiOpenGLGeometry::polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker) {
  if (pointCount == 0 || !points)
    return;
  resetLitState();
  bindVertexArray(pointCount, points);
  glDisableClientState(GL_COLOR_ARRAY);
  glDrawArrays(GL_POINTS, 0, GLsizei(pointCount));
  glDisableClientState(GL_VERTEX_ARRAY);
  if (m_fallbackWait)
    m_vertexStaging.waitAfterFallback();
}

void KvGiOpenGLGeometry::polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                                       const KvCmTransparency* transparencies, const KvGeVector3d*, const KvGeVector3d*,
                                       const KvGsMarker*, int32_t pointSize) {
  if (pointCount == 0 || !points)
    return;
  resetLitState();
  const bool highlighted = isHighlighted();
  const int32_t style = highlightStyle();
  if (highlighted)
    setHighlight(false, style);
  if (colors)
    glPointSize(GLfloat(pointSize > 0 ? pointSize : 1));
  bindVertexArray(pointCount, points);
  bindPointColors(colors ? pointCount : 0, colors, transparencies);
  glDrawArrays(GL_POINTS, 0, GLsizei(pointCount));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  if (m_fallbackWait)
    m_vertexStaging.waitAfterFallback();
  glPointSize(1.0f);
  if (highlighted)
    setHighlight(true, style);
}

void KvGiOpenGLGeometry::polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                        const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) {
  if ((flags & kSkipUnlessHighlighted) && !isHighlighted())
    return;
  KvGiGeometrySimplifier::polylineProc(pointCount, points, normal, extrusion, baseMarker);
}

// Glyph outlines are filled as a shell of faces only, neither lit nor repainted in hidden-line mode.
void KvGiOpenGLGeometry::ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                         const int32_t* faceList, const uint8_t*, const KvGiFaceData* faceData) {
  m_inTrueTypePolyDraw = true;
  shellProc(vertexCount, vertices, faceListSize, faceList, nullptr, faceData, nullptr);
  m_inTrueTypePolyDraw = false;
}
