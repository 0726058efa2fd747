/*
 * Turns the shape calls a drawable makes into entries of a list that a test can read afterwards.
 * The drawable first sets its attributes and then draws; each shape call passes its points to one
 * shared step, which moves them to world coordinates and copies the current traits, and then fills
 * in the values special to its shape. The transform stack belongs to the geometry, while traits,
 * nesting depth and the list belong to the recorder. A nested drawable runs through the same
 * objects one level deeper, and the outer traits come back when it is done.
 */
#include "EntityRecorder.h"

#include "kvbase/ge/curves/KvGeEllipArc3d.h"
#include "kvbase/ge/curves/KvGeNurbCurve3d.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"

// Returns a reference into the recorder's vector so that the caller can fill in more fields after
// the entry is stored. The next call may reallocate the vector, so the reference must not be kept
// past it.
RecordedPrimitive& RecordingGeometry::add(std::string kind, std::vector<KvGePoint3d> points) {
  const KvGeMatrix3d toWorld = getModelToWorldTransform();
  for (KvGePoint3d& p : points)
    p = toWorld * p;
  RecordedPrimitive primitive;
  primitive.kind = std::move(kind);
  primitive.points = std::move(points);
  primitive.depth = m_owner.m_depth;
  // Traits are copied at this moment, so a later change by the drawable leaves earlier entries as
  // they were. Of the fill only the pointer is copied.
  const RecordingTraits& traits = m_owner.m_traits;
  primitive.marker = traits.selectionMarker();
  primitive.colorIndex = traits.color();
  primitive.trueColor = traits.trueColor();
  primitive.fillType = traits.fillType();
  primitive.fill = traits.fill();
  primitive.drawFlags = traits.drawFlags();
  m_owner.m_primitives.push_back(std::move(primitive));
  return m_owner.m_primitives.back();
}

bool RecordingGeometry::circle(const KvGePoint3d& center, double radius, const KvGeVector3d& normal) {
  add("circle", {center}).radius = radius;
  return false;
}

bool RecordingGeometry::circle(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third) {
  add("circle3p", {first, second, third});
  return false;
}

bool RecordingGeometry::circularArc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                    const KvGeVector3d& startVector, double sweepAngle, KvGiArcType) {
  // The second point is where the arc starts: centre (0,0,0), radius 5 and start vector (0,2,0)
  // give the unit vector (0,1,0) and the point (0,5,0).
  RecordedPrimitive& p = add("circularArc", {center, center + startVector.normal() * radius});
  p.radius = radius;
  p.sweep = sweepAngle;
  return false;
}

bool RecordingGeometry::circularArc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                                    KvGiArcType) {
  add("circularArc3p", {start, point, end});
  return false;
}

bool RecordingGeometry::ellipArc(const KvGeEllipArc3d& arc, const KvGePoint3d*, KvGiArcType) {
  RecordedPrimitive& p = add("ellipArc", {arc.center(), arc.center() + arc.majorAxis() * arc.majorRadius(),
                                          arc.center() + arc.minorAxis() * arc.minorRadius()});
  p.radius = arc.majorRadius();
  p.sweep = arc.endAng() - arc.startAng();
  return false;
}

bool RecordingGeometry::nurbs(const KvGeNurbCurve3d& curve) {
  // The radius field carries the degree here, 3.0 for a cubic.
  add("nurbs", curve.controlPoints()).radius = curve.degree();
  return false;
}

bool RecordingGeometry::polyline(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d*, KvGsMarker) {
  add("polyline", std::vector<KvGePoint3d>(points, points + pointCount));
  return false;
}

bool RecordingGeometry::pline(const KvGiPolyline& polyline, uint32_t, uint32_t) {
  // The whole polyline is recorded whatever segment range was asked for. Vertices are 2D, so the
  // elevation becomes their z before the model transform applies.
  std::vector<KvGePoint3d> points;
  for (uint32_t i = 0; i < polyline.numVerts(); ++i) {
    const KvGePoint2d p = polyline.getPointAt(i);
    points.emplace_back(p.x, p.y, polyline.elevation());
  }
  RecordedPrimitive& p = add("pline", std::move(points));
  p.radius = polyline.getConstantWidth();
  // Only the first bulge is kept; the count is checked so that an empty polyline is not asked for
  // vertex 0.
  p.sweep = polyline.numVerts() > 0 ? polyline.getBulgeAt(0) : 0.0;
  return false;
}

bool RecordingGeometry::polygon(uint32_t pointCount, const KvGePoint3d* points) {
  add("polygon", std::vector<KvGePoint3d>(points, points + pointCount));
  return false;
}

bool RecordingGeometry::polypoint(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor*,
                                  const KvCmTransparency*, const KvGeVector3d*, const KvGsMarker*) {
  add("polypoint", std::vector<KvGePoint3d>(points, points + pointCount));
  return false;
}

bool RecordingGeometry::xline(const KvGePoint3d& first, const KvGePoint3d& second) {
  add("xline", {first, second});
  return false;
}

bool RecordingGeometry::ray(const KvGePoint3d& base, const KvGePoint3d& through) {
  add("ray", {base, through});
  return false;
}

bool RecordingGeometry::mesh(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData*,
                             const KvGiFaceData*, const KvGiVertexData*) {
  // Widening rows to size_t first keeps the product from wrapping in 32 bits. A 3 by 4 mesh gives
  // 12 points and the face list {3, 4}.
  RecordedPrimitive& p = add("mesh", std::vector<KvGePoint3d>(vertices, vertices + size_t(rows) * columns));
  p.faceList = {static_cast<int32_t>(rows), static_cast<int32_t>(columns)};
  return false;
}

bool RecordingGeometry::shell(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                              const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData*,
                              const KvGiVertexData* vertexData) {
  RecordedPrimitive& p = add("shell", std::vector<KvGePoint3d>(vertices, vertices + vertexCount));
  p.faceList.assign(faceList, faceList + faceListSize);
  if (vertexData && vertexData->trueColors())
    p.vertexColors.assign(vertexData->trueColors(), vertexData->trueColors() + vertexCount);
  if (edgeData && edgeData->visibility()) {
    // One visibility per edge; the faces of the recorded shells in these tests have one loop each.
    const size_t edges = faceListSize > 0 ? static_cast<size_t>(faceList[0]) : 0;
    // A face list {4, 0, 1, 2, 3} starts with its corner count, so four visibilities are copied.
    p.edgeVisibility.assign(edgeData->visibility(), edgeData->visibility() + edges);
  }
  return false;
}

bool RecordingGeometry::text(const KvGePoint3d& position, const KvGeVector3d&, const KvGeVector3d& direction,
                             double height, double, double, const wchar_t* message) {
  RecordedPrimitive& p = add("text", {position});
  p.text = message;
  p.radius = height;
  p.u = direction;
  return false;
}

bool RecordingGeometry::text(const KvGePoint3d& position, const KvGeVector3d&, const KvGeVector3d& direction,
                             const wchar_t* message, int32_t length, bool, const KvGiTextStyle& style) {
  RecordedPrimitive& p = add("text", {position});
  // A negative length means the message ends at its null character; otherwise that many characters
  // are taken, so length 3 of "abcdef" gives "abc".
  p.text = length < 0 ? std::wstring(message) : std::wstring(message, static_cast<size_t>(length));
  p.u = direction;
  return false;
}

bool RecordingGeometry::image(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                              const KvGiRasterImage* image, const KvGePoint2d*, uint32_t boundaryCount, bool, double,
                              double, double) {
  RecordedPrimitive& p = add("image", {origin});
  p.u = u;
  p.v = v;
  p.imageWidth = image ? image->pixelWidth() : 0;
  p.boundaryCount = boundaryCount;
  return false;
}

bool RecordingGeometry::draw(const KvGiDrawable* drawable) {
  // Recorded before the depth goes up, so the entry carries the outer depth and traits, and it is
  // there even for a null drawable.
  add("draw");
  if (!drawable)
    return false;
  // The nested drawable starts from the traits its attributes give and hands the outer ones back afterwards.
  const RecordingTraits saved = m_owner.m_traits;
  ++m_owner.m_depth;
  drawable->setAttributes(&m_owner.m_traits);
  drawable->worldDraw(&m_owner);
  --m_owner.m_depth;
  // The cast picks the RecordingTraits part of the wrapped object, which is the type of the saved
  // copy. The transform stack is not restored here, so a nested drawable has to pop what it
  // pushed.
  static_cast<RecordingTraits&>(m_owner.m_traits) = saved;
  // The vectorizer answers whether the drawable was drawn; a block must go on drawing after such an answer.
  return true;
}

bool RecordingGeometry::ownerDrawDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                    const KvGiSelfGdiDrawable*, bool, bool) {
  RecordedPrimitive& p = add("ownerDraw", {origin});
  p.u = u;
  p.v = v;
  return false;
}

bool RecordingGeometry::pushModelTransform(const KvGeMatrix3d& transform) {
  // The new transform goes on the right, so the innermost acts first: inside a move by (10,0,0), a
  // scaling by 2 sends (1,0,0) to (2,0,0) and then to (12,0,0). Each entry is already the full
  // product, so one pop brings back the outer state.
  m_transforms.push_back(getModelToWorldTransform() * transform);
  return false;
}

bool RecordingGeometry::pushModelTransform(const KvGeVector3d& normal) {
  return pushModelTransform(KvGeMatrix3d::planeToWorld(normal));
}

bool RecordingGeometry::popModelTransform() {
  if (!m_transforms.empty())
    m_transforms.pop_back();
  return false;
}

KvGeMatrix3d RecordingGeometry::getModelToWorldTransform() const {
  return m_transforms.empty() ? KvGeMatrix3d() : m_transforms.back();
}

KvGeMatrix3d RecordingGeometry::getWorldToModelTransform() const { return getModelToWorldTransform().inverse(); }

bool RecordingGeometry::worldLine(const KvGePoint3d points[2]) {
  add("worldLine", {points[0], points[1]});
  return false;
}

void EntityRecorder::record(const KvGiDrawable& drawable) {
  // Neither the traits nor the list are cleared first, so a second call appends to the first
  // picture and starts from the traits it left.
  drawable.setAttributes(&m_traits);
  drawable.worldDraw(this);
}

std::vector<std::string> EntityRecorder::kinds() const {
  std::vector<std::string> out;
  for (const RecordedPrimitive& p : m_primitives)
    out.push_back(p.kind);
  return out;
}

// Returns copies in drawing order, which stay valid when more is recorded. The match is on the
// exact string: "circle" does not find "circle3p".
std::vector<RecordedPrimitive> EntityRecorder::ofKind(const std::string& kind) const {
  std::vector<RecordedPrimitive> out;
  for (const RecordedPrimitive& p : m_primitives) {
    if (p.kind == kind)
      out.push_back(p);
  }
  return out;
}
