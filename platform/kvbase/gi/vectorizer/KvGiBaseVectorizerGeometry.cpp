// The vectorizer's geometry: every primitive sends the changed traits first and then itself down the conveyor
// (model transform, clip boundaries, output). Eye and device primitives are mapped back into the model first.
#include <cmath>
#include <cwchar>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/text/KvGiTextBasis.h"
#include "kvbase/gi/vectorizer/KvGiOrthoClipper.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/KvGiXform.h"

// Turns draw calls into calls on the conveyor geometry, running flushTraits first so that pending
// trait changes reach the output before the shape they apply to. Primitives answer with
// regenAbort, so true means stop drawing, not success. The model transform stack is shared state:
// it drives the transform node, places clip boundaries and supplies the inverse that brings world,
// eye and device points back into the model. Those points then go through the ordinary model
// primitives, so the transform node takes them forward again.
bool KvGiBaseVectorizer::primitiveDone() { return regenAbort(); }

// The thickness trait sweeps curves along their normal (the model's Z axis without one).
const KvGeVector3d* KvGiBaseVectorizer::thicknessExtrusion(const KvGeVector3d* normal, KvGeVector3d& storage) const {
  // The thickness comes from the traits as the drawable set them, not from the resolved effective
  // ones.
  const double thickness = m_entityTraits.thickness();
  // A null answer means no extrusion. The test is on the absolute value, so a negative thickness
  // passes and sweeps against the normal.
  if (std::fabs(thickness) <= 1e-10)
    return nullptr;
  // The normal is brought to unit length so that its size doesn't scale the sweep: thickness -2.5
  // with normal (0,0,4) gives (0,0,-2.5).
  const KvGeVector3d axis = normal && !normal->isZeroLength() ? normal->normal() : KvGeVector3d::kZAxis;
  storage = axis * thickness;
  // The result points into the caller's storage, which therefore has to outlive the conveyor call
  // that receives it. That is why callers keep a local vector beside the call.
  return &storage;
}

bool KvGiBaseVectorizer::circle(const KvGePoint3d& center, double radius, const KvGeVector3d& normal) {
  flushTraits();
  KvGeVector3d e;
  destGeometry().circleProc(center, radius, normal, thicknessExtrusion(&normal, e));
  return primitiveDone();
}

bool KvGiBaseVectorizer::circle(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third) {
  flushTraits();
  // The order of the points decides the side the thickness goes to: (0,0,0), (1,0,0), (0,1,0)
  // gives +Z, and swapping the last two gives -Z. Collinear points give a zero vector, for which
  // thicknessExtrusion takes the Z axis.
  const KvGeVector3d normal = (second - first).crossProduct(third - first);
  KvGeVector3d e;
  destGeometry().circleProc(first, second, third, thicknessExtrusion(&normal, e));
  return primitiveDone();
}

bool KvGiBaseVectorizer::circularArc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                     const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType) {
  flushTraits();
  KvGeVector3d e;
  destGeometry().circularArcProc(center, radius, normal, startVector, sweepAngle, arcType,
                                 thicknessExtrusion(&normal, e));
  return primitiveDone();
}

bool KvGiBaseVectorizer::circularArc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                                     KvGiArcType arcType) {
  flushTraits();
  // The normal follows the direction of travel: start (1,0,0), point (0,1,0), end (-1,0,0) gives
  // (0,0,2), so a counter-clockwise arc seen from +Z extrudes towards +Z for a positive thickness.
  const KvGeVector3d normal = (point - start).crossProduct(end - start);
  KvGeVector3d e;
  destGeometry().circularArcProc(start, point, end, arcType, thicknessExtrusion(&normal, e));
  return primitiveDone();
}

bool KvGiBaseVectorizer::ellipArc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides,
                                  KvGiArcType arcType) {
  flushTraits();
  destGeometry().ellipArcProc(arc, endPointOverrides, arcType, nullptr);
  return primitiveDone();
}

bool KvGiBaseVectorizer::nurbs(const KvGeNurbCurve3d& curve) {
  flushTraits();
  destGeometry().nurbsProc(curve);
  return primitiveDone();
}

bool KvGiBaseVectorizer::polyline(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                  KvGsMarker baseMarker) {
  // An empty polyline leaves before flushTraits, so pending trait changes stay pending for the
  // next primitive that really draws.
  if (pointCount == 0 || !points)
    return primitiveDone();
  flushTraits();
  KvGeVector3d e;
  // A null normal is passed on as null, while the extrusion made from it still falls back to the Z
  // axis.
  destGeometry().polylineProc(pointCount, points, normal, thicknessExtrusion(normal, e), baseMarker);
  return primitiveDone();
}

bool KvGiBaseVectorizer::pline(const KvGiPolyline& polyline, uint32_t fromIndex, uint32_t segmentCount) {
  flushTraits();
  destGeometry().polylineProc(polyline, nullptr, fromIndex, segmentCount);
  return primitiveDone();
}

bool KvGiBaseVectorizer::polygon(uint32_t pointCount, const KvGePoint3d* points) {
  if (pointCount == 0 || !points)
    return primitiveDone();
  flushTraits();
  KvGeVector3d e;
  // The interface carries no normal for a polygon, so its thickness sweeps along the model's Z
  // axis even when the polygon lies in another plane.
  destGeometry().polygonProc(pointCount, points, nullptr, thicknessExtrusion(nullptr, e));
  return primitiveDone();
}

bool KvGiBaseVectorizer::polypoint(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                                   const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                                   const KvGsMarker* markers) {
  if (pointCount == 0 || !points)
    return primitiveDone();
  flushTraits();
  destGeometry().polypointProc(pointCount, points, colors, transparencies, normals, nullptr, markers, 0);
  return primitiveDone();
}

bool KvGiBaseVectorizer::xline(const KvGePoint3d& first, const KvGePoint3d& second) {
  flushTraits();
  destGeometry().xlineProc(first, second);
  return primitiveDone();
}

bool KvGiBaseVectorizer::ray(const KvGePoint3d& base, const KvGePoint3d& through) {
  flushTraits();
  destGeometry().rayProc(base, through);
  return primitiveDone();
}

bool KvGiBaseVectorizer::mesh(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                              const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                              const KvGiVertexData* vertexData) {
  flushTraits();
  destGeometry().meshProc(rows, columns, vertices, edgeData, faceData, vertexData);
  return primitiveDone();
}

bool KvGiBaseVectorizer::shell(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                               const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                               const KvGiVertexData* vertexData) {
  flushTraits();
  destGeometry().shellProc(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData);
  return primitiveDone();
}

bool KvGiBaseVectorizer::text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
                              double height, double width, double oblique, const wchar_t* message) {
  KvGiTextStyle style;
  style.setTextSize(height);
  style.setXScale(width);
  style.setObliquingAngle(oblique);
  // Length -1 marks the message as null-terminated. The other overload does the checks and the
  // layout, so both kinds of text share one path.
  return text(position, normal, direction, message, -1, false, style);
}

// Builds the two vectors that carry the size, width, slant and mirroring of text. With normal Z,
// direction (3,0,4), size 2, width factor 0.5 and a 45 degree slant, along becomes (1,0,0) and up
// becomes (2,2,0).
void kvgiCalculateTextBasis(const KvGeVector3d& normal, const KvGeVector3d& direction, double textSize,
                            double widthFactor, double obliquingAngle, bool backward, bool upsideDown,
                            KvGeVector3d& along, KvGeVector3d& up) {
  const KvGeVector3d n = normal.isZeroLength() ? KvGeVector3d::kZAxis : normal.normal();
  // Only the part of the direction that lies in the text plane counts. A direction parallel to the
  // normal leaves nothing, and the next line then picks some perpendicular of the normal instead
  // of normalizing a zero vector.
  KvGeVector3d x = direction - n * direction.dotProduct(n);
  x = x.isZeroLength() ? KvGeContext::gOrthoVector(n) : x.normal();
  const KvGeVector3d y = n.crossProduct(x);
  // A size or width factor of zero or less is replaced by 1, which keeps the basis from collapsing
  // or flipping; mirroring is left to the two flags.
  const double size = textSize > 0.0 ? textSize : 1.0;
  const double width = widthFactor > 0.0 ? widthFactor : 1.0;
  along = x * (size * width);
  // The slant leans up along the baseline in proportion to the size alone, so the width factor
  // doesn't alter it. It is computed before the flips, so reversing along for backward text leaves
  // up as it was.
  up = y * size + x * (size * std::tan(obliquingAngle));
  if (backward)
    along = -along;
  if (upsideDown)
    up = -up;
}

bool KvGiBaseVectorizer::text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
                              const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style) {
  // A negative length means null-terminated, so only then is the first character examined. Empty
  // text answers false without polling for an abort.
  if (!message || length == 0 || (length < 0 && !*message))
    return false;
  // This has to come before the basis is calculated, because the size, width factor, slant and
  // mirror flags are read from the style right after it.
  style.loadStyleRec(m_context ? m_context->database() : nullptr);
  KvGeVector3d n = normal.isZeroLength() ? KvGeVector3d::kZAxis : normal.normal();
  KvGeVector3d along, up;
  kvgiCalculateTextBasis(n, direction, style.textSize(), style.xScale(), style.obliquingAngle(), style.isBackward(),
                         style.isUpsideDown(), along, up);
  flushTraits();
  KvGeVector3d e;
  destGeometry().textProc(position, along, up, message, length, raw, style, thicknessExtrusion(&n, e));
  return primitiveDone();
}

bool KvGiBaseVectorizer::image(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                               const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                               bool transparent, double brightness, double contrast, double fade) {
  // Without an image nothing is sent and the pending trait changes are kept.
  if (!image)
    return primitiveDone();
  flushTraits();
  destGeometry().rasterImageProc(origin, u, v, image, boundary, boundaryCount, transparent, brightness, contrast, fade);
  return primitiveDone();
}

bool KvGiBaseVectorizer::ownerDrawDc(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&,
                                     const KvGiSelfGdiDrawable*, bool, bool) {
  // Owner-drawn objects need a device context; views that have one override this.
  return primitiveDone();
}

bool KvGiBaseVectorizer::pushModelTransform(const KvGeMatrix3d& transform) {
  const KvGeMatrix3d current = m_modelStack.empty() ? KvGeMatrix3d() : m_modelStack.back();
  // Each entry holds the whole product down to the world, with the newest transform applied to
  // points first. After a move by 10 in X and then a scale by 2, the point (1,0,0) goes to (2,0,0)
  // and then to (12,0,0).
  m_modelStack.push_back(current * transform);
  m_xform->setTransform(m_modelStack.back());
  return primitiveDone();
}

bool KvGiBaseVectorizer::pushModelTransform(const KvGeVector3d& normal) {
  // A zero normal stands for the Z axis. The matrix overload adds a single entry, so one
  // popModelTransform undoes this push as well.
  return pushModelTransform(KvGeMatrix3d::planeToWorld(normal.isZeroLength() ? KvGeVector3d::kZAxis : normal));
}

bool KvGiBaseVectorizer::popModelTransform() {
  if (!m_modelStack.empty())
    m_modelStack.pop_back();
  // Entries are accumulated products, so the one below is restored as it was, with no inverse and
  // no rounding drift. A pop on an empty stack just sets the identity again.
  m_xform->setTransform(m_modelStack.empty() ? KvGeMatrix3d() : m_modelStack.back());
  return primitiveDone();
}

bool KvGiBaseVectorizer::pushLineweightOverride(const KvGiLineweightOverride& lineweightOverride) {
  // True here means that the override was pushed; unlike the answer of a primitive it says nothing
  // about an abort.
  m_lineweightOverrides.push_back(lineweightOverride);
  markChanged(kvgiBit(KvGiTraitsChange::kLineWeight));
  return true;
}

bool KvGiBaseVectorizer::popLineweightOverride() {
  // An unmatched pop answers false and leaves the lineweight unmarked, since nothing changed.
  if (m_lineweightOverrides.empty())
    return false;
  m_lineweightOverrides.pop_back();
  markChanged(kvgiBit(KvGiTraitsChange::kLineWeight));
  return true;
}

const KvGiLineweightOverride* KvGiBaseVectorizer::currentLineweightOverride() const {
  // The pointer refers to an element of the vector, so it must not be kept across a later push or
  // pop of an override.
  return m_lineweightOverrides.empty() ? nullptr : &m_lineweightOverrides.back();
}

bool KvGiBaseVectorizer::isLineweightToPixelsOverride() const {
  const KvGiLineweightOverride* current = currentLineweightOverride();
  return current && current->toPixels;
}

double KvGiBaseVectorizer::lineweightToPixelsOverride(double millimetres, bool withScale) const {
  if (!isLineweightToPixelsOverride())
    return 0.0;
  const KvGiLineweightOverride& current = *currentLineweightOverride();
  // The result is neither rounded nor limited: 0.5 mm at 4 pixels per millimetre gives 2, and 3
  // with a scale of 1.5.
  return millimetres * current.pixelsPerMillimetre * (withScale ? current.scale : 1.0);
}

KvGeMatrix3d KvGiBaseVectorizer::getModelToWorldTransform() const {
  return m_modelStack.empty() ? KvGeMatrix3d() : m_modelStack.back();
}

// The inverse is worked out anew at each call, so code that maps many points should fetch it once,
// as toModel does.
KvGeMatrix3d KvGiBaseVectorizer::getWorldToModelTransform() const { return getModelToWorldTransform().inverse(); }

// The boundary is given in the model coordinates of the drawable that pushes it; the clipper works in world
// coordinates, so its clip space is boundary space reached from world.
bool KvGiBaseVectorizer::pushClipBoundary(const KvGiClipBoundary* boundary) {
  // A null boundary pushes nothing and answers false. popClipBoundary pops without asking, so call
  // it only for a push that answered true.
  if (!boundary)
    return false;
  std::vector<KvGePoint2d> outline;
  if (boundary->points)
    outline.assign(boundary->points, boundary->points + boundary->pointCount);
  // The transform is taken at the moment of the push, so model transforms pushed later move the
  // geometry but not this boundary.
  KvGeMatrix3d clipToWorld = getModelToWorldTransform();
  if (boundary->clipSpaceToModel)
    clipToWorld = clipToWorld * *boundary->clipSpaceToModel;
  // The clipper gets the way from world to clip space, hence the inverse. If clip space sits 100
  // along X in the world, the outline point (1,2) lies at (101,2,0) there.
  m_clipper->pushBoundary(outline, clipToWorld.inverse(), boundary->clipFront, boundary->frontClipZ, boundary->clipBack,
                          boundary->backClipZ);
  if (boundary->drawBoundary && outline.size() >= 2) {
    std::vector<KvGePoint3d> frame;
    for (const KvGePoint2d& p : outline)
      frame.push_back(clipToWorld * KvGePoint3d(p.x, p.y, 0.0));
    // Repeating the first point closes the frame, so four corners make five points.
    frame.push_back(frame.front());
    // The frame itself is drawn unclipped, in world coordinates.
    flushTraits();
    // Writing straight to the clipper's output passes by the linetype node and the model transform
    // too, which is why the frame points were already taken to the world above.
    m_clipper->output().destinationGeometry().polylineProc(uint32_t(frame.size()), frame.data(), nullptr, nullptr,
                                                           kKvGiNoMarker);
  }
  return true;
}

void KvGiBaseVectorizer::popClipBoundary() { m_clipper->popBoundary(); }

bool KvGiBaseVectorizer::worldLine(const KvGePoint3d points[2]) {
  // The polyline passes the model transform on its way out, so world points are first taken back
  // through its inverse and end up where they were given.
  const KvGeMatrix3d toModel = getWorldToModelTransform();
  const KvGePoint3d model[2] = {toModel * points[0], toModel * points[1]};
  return polyline(2, model, nullptr, kKvGiNoMarker);
}

// A pick's pre-test: the bounding block, mapped into the selection coordinates (the eye coordinates of the viewport),
// may let the processor skip the drawable's geometry. Perspective views have no box in those coordinates.
void KvGiBaseVectorizer::setExtents(const KvGePoint3d* minMax) {
  // Without a running pick or a viewport there is nothing to test against, and the drawable simply
  // goes on to draw its geometry.
  if (!m_selectProc || !minMax || !m_viewport || m_viewport->isPerspective())
    return;
  const KvGeMatrix3d toEye = m_viewport->getWorldToEyeTransform() * getModelToWorldTransform();
  KvGeExtents3d eye;
  // All eight corners are needed because a rotation can make any of them the extreme one. The bits
  // of the counter choose maximum or minimum for X, Y and Z: corner 5 (binary 101) takes maximum
  // X, minimum Y and maximum Z.
  for (int corner = 0; corner < 8; ++corner) {
    const KvGePoint3d p((corner & 1) ? minMax[1].x : minMax[0].x, (corner & 2) ? minMax[1].y : minMax[0].y,
                        (corner & 4) ? minMax[1].z : minMax[0].z);
    eye.addPoint(toEye * p);
  }
  // The flag is only ever set here, so a later block that isn't skipped doesn't take back an
  // earlier skip.
  if (m_selectProc->skipByExtents(eye))
    m_skippedByExtents = true;
}

bool KvGiBaseVectorizer::toModel(const KvGeMatrix3d& fromSpace, uint32_t count, const KvGePoint3d* points,
                                 std::vector<KvGePoint3d>& model) const {
  if (!points || count == 0)
    return false;
  // fromSpace must lead to world coordinates; the step from world to model is added here. Joining
  // both into one matrix costs one inverse for the whole list rather than one per point.
  const KvGeMatrix3d toModelSpace = getWorldToModelTransform() * fromSpace;
  model.resize(count);
  for (uint32_t i = 0; i < count; ++i)
    model[i] = toModelSpace * points[i];
  return true;
}

bool KvGiBaseVectorizer::eyeToModel(KvGeMatrix3d& transform) const {
  if (!m_viewport)
    return false;
  // Despite the method's name, the matrix leads from eye to world; toModel adds the last step.
  // Adding it here as well would apply the inverse model transform twice.
  transform = m_viewport->getEyeToWorldTransform();
  return true;
}

bool KvGiBaseVectorizer::deviceToModel(KvGeMatrix3d& transform) const {
  KvGeMatrix3d eyeToDevice;
  // Fails without a viewport, without a device transform, or when that transform can't be
  // inverted; the caller's matrix is then left untouched.
  if (!m_viewport || !m_viewport->getEyeToDeviceTransform(eyeToDevice))
    return false;
  KvGeMatrix3d deviceToEye;
  if (!eyeToDevice.inverse(deviceToEye))
    return false;
  // Read from right to left: device to eye, then eye to world. As in eyeToModel, the step into the
  // model is still to come.
  transform = m_viewport->getEyeToWorldTransform() * deviceToEye;
  return true;
}

bool KvGiBaseVectorizer::polylineEye(uint32_t pointCount, const KvGePoint3d* points) {
  KvGeMatrix3d eyeToWorld;
  std::vector<KvGePoint3d> model;
  // The order matters: toModel runs only once the matrix has been filled in. A missing viewport or
  // an empty list draws nothing and just reports the abort state.
  if (!eyeToModel(eyeToWorld) || !toModel(eyeToWorld, pointCount, points, model))
    return primitiveDone();
  return polyline(pointCount, model.data(), nullptr, kKvGiNoMarker);
}

bool KvGiBaseVectorizer::polygonEye(uint32_t pointCount, const KvGePoint3d* points) {
  KvGeMatrix3d eyeToWorld;
  std::vector<KvGePoint3d> model;
  if (!eyeToModel(eyeToWorld) || !toModel(eyeToWorld, pointCount, points, model))
    return primitiveDone();
  return polygon(pointCount, model.data());
}

bool KvGiBaseVectorizer::polylineDc(uint32_t pointCount, const KvGePoint3d* points) {
  KvGeMatrix3d deviceToWorld;
  std::vector<KvGePoint3d> model;
  if (!deviceToModel(deviceToWorld) || !toModel(deviceToWorld, pointCount, points, model))
    return primitiveDone();
  // From here the points are an ordinary model polyline, so linetype, thickness and clip
  // boundaries act on them as on any other.
  return polyline(pointCount, model.data(), nullptr, kKvGiNoMarker);
}

bool KvGiBaseVectorizer::polygonDc(uint32_t pointCount, const KvGePoint3d* points) {
  KvGeMatrix3d deviceToWorld;
  std::vector<KvGePoint3d> model;
  if (!deviceToModel(deviceToWorld) || !toModel(deviceToWorld, pointCount, points, model))
    return primitiveDone();
  return polygon(pointCount, model.data());
}

bool KvGiBaseVectorizer::rasterImageDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                       const KvGiRasterImage* image, const KvGePoint2d* boundary,
                                       uint32_t boundaryCount, bool transparent, double brightness, double contrast,
                                       double fade) {
  KvGeMatrix3d deviceToWorld;
  if (!image || !deviceToModel(deviceToWorld))
    return primitiveDone();
  // The origin and both edge vectors go through the same matrix, which keeps the picture's size
  // and tilt consistent with its position. The boundary is handed on unchanged.
  const KvGeMatrix3d toModelSpace = getWorldToModelTransform() * deviceToWorld;
  // The parameter named image hides the method of that name, so the call needs this->.
  return this->image(toModelSpace * origin, toModelSpace * u, toModelSpace * v, image, boundary, boundaryCount,
                     transparent, brightness, contrast, fade);
}
