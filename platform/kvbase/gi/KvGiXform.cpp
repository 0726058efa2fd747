// The transform node: every primitive's points, vectors and normals mapped by one matrix.
#include "kvbase/gi/KvGiXform.h"

#include <cmath>
#include <numbers>

#include "kvbase/ge/curves/KvGeEllipArc3d.h"
#include "kvbase/ge/curves/KvGeNurbCurve3d.h"
#include "kvbase/gi/simplifier/KvGiCurveMath.h"
#include "kvbase/gi/KvGiPrimitiveData.h"

// Maps incoming primitives by the matrix that setTransform stores and hands them to next().
// setTransform also caches what the matrix does (identity, uniform scale, mirroring, the normals'
// matrix), and the primitive methods choose their path by those facts. With the identity most data
// pass through untouched; a uniform matrix keeps circles as circles, while any other sends them
// through circleProc2 and circularArcProc to come out as elliptical arcs. Mapped points share one
// scratch buffer, so they hold only until the next mapping.
KvGiXform::KvGiXform() : m_input(*this) {}

// All the cached facts are derived here together, so they agree with the matrix; a change to one
// derivation affects the shortcuts taken in the primitive methods.
void KvGiXform::setTransform(const KvGeMatrix3d& transform) {
  m_transform = transform;
  m_identity = transform.isIdentity();
  m_uniform = transform.isUniScaledOrtho();
  m_scale = transform.scale();
  // A negative determinant means that the matrix swaps left and right: scaling x by -1 alone gives
  // -1. circularArcProc needs this to keep an arc's direction.
  m_mirrors = transform.det() < 0.0;
  KvGeMatrix3d inverse;
  // Normals need the inverse transpose to stay perpendicular. Scaling x by 2 takes the tangent (1,
  // -1, 0) to (2, -1, 0); the normal (1, 1, 0) becomes (0.5, 1, 0), whose dot product with it is
  // 0, whereas the plain matrix would give (2, 1, 0) and 3. A matrix without an inverse falls back
  // to a default-constructed one.
  m_normalTransform = transform.inverse(inverse) ? inverse.transpose() : KvGeMatrix3d();
}

// Converts a tolerance backwards through the node: the point goes downstream in mapped coordinates
// and the answer comes back in the units of the incoming geometry.
double KvGiXform::deviation(KvGiDeviationType type, const KvGePoint3d& point) const {
  kvgiNoteDeviationAsked();
  // With nothing downstream there is no one to ask, and the answer is 0.
  if (!m_downstream)
    return 0.0;
  const double downstream = m_downstream->deviation(type, m_transform * point);
  // Geometry enlarged later must be broken more finely now: a downstream deviation of 0.5 under a
  // scale of 10 becomes 0.05. A scale of 0 would divide by zero, so the downstream value is then
  // used as it is.
  return m_scale > 0.0 ? downstream / m_scale : downstream;
}

// The result is either the caller's own array or m_scratch, so it must not be freed or kept: the
// next call may overwrite or move the buffer.
const KvGePoint3d* KvGiXform::mapped(uint32_t count, const KvGePoint3d* points) {
  if (m_identity || !points)
    return points;
  m_scratch.resize(count);
  for (uint32_t i = 0; i < count; ++i)
    m_scratch[i] = m_transform * points[i];
  return m_scratch.data();
}

// Gives a unit normal, except under the identity, where the input is returned at whatever length
// it had.
KvGeVector3d KvGiXform::mapNormal(const KvGeVector3d& normal) const {
  if (m_identity)
    return normal;
  const KvGeVector3d mapped = m_normalTransform * normal;
  // A normal that the matrix collapses to zero has no direction to normalise, so the unmapped one
  // stands in.
  return mapped.isZeroLength() ? normal : mapped.normal();
}

// Extrusions are displacements, so they take the plain matrix and keep their scaled length, unlike
// normals. The result may point into storage, which the caller must keep alive until the
// downstream call returns; null stays null.
const KvGeVector3d* KvGiXform::mapVector(const KvGeVector3d* vector, KvGeVector3d& storage) const {
  if (!vector || m_identity)
    return vector;
  storage = m_transform * *vector;
  return &storage;
}

void KvGiXform::polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                             const KvGeVector3d* extrusion, KvGsMarker baseMarker) {
  KvGeVector3d n, e;
  // n is filled only when a normal came in, and the call below passes null otherwise, so the next
  // node can still tell that none was given.
  if (normal)
    n = mapNormal(*normal);
  next().polylineProc(pointCount, mapped(pointCount, points), normal ? &n : nullptr, mapVector(extrusion, e),
                      baseMarker);
}

void KvGiXform::polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform, uint32_t fromIndex,
                             uint32_t segmentCount) {
  if (m_identity) {
    next().polylineProc(polyline, transform, fromIndex, segmentCount);
    return;
  }
  // The polyline itself is not altered; its own matrix applies first, then this node's. With a
  // shift of 5 followed by a scale of 2, x = 1 goes to 6 and then 12; the reverse order would give
  // 7.
  const KvGeMatrix3d combined = transform ? m_transform * *transform : m_transform;
  next().polylineProc(polyline, &combined, fromIndex, segmentCount);
}

void KvGiXform::polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                            const KvGeVector3d* extrusion) {
  KvGeVector3d n, e;
  if (normal)
    n = mapNormal(*normal);
  next().polygonProc(pointCount, mapped(pointCount, points), normal ? &n : nullptr, mapVector(extrusion, e));
}

void KvGiXform::polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                               const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) {
  KvGeVector3d n, e;
  if (normal)
    n = mapNormal(*normal);
  next().polylineExProc(pointCount, mapped(pointCount, points), normal ? &n : nullptr, mapVector(extrusion, e),
                        baseMarker, flags);
}

void KvGiXform::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) {
  // Two points fix the line, so mapping both is enough and no direction has to be handled
  // separately.
  next().xlineProc(m_transform * first, m_transform * second);
}

void KvGiXform::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) {
  next().rayProc(m_transform * base, m_transform * through);
}

// A circle stays a circle under a uniformly scaled orthogonal matrix; otherwise it becomes the ellipse spanned by
// the images of two perpendicular radii (conjugate diameters), with the circle's angle as the ellipse parameter.
void KvGiXform::circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                           const KvGeVector3d* extrusion) {
  if (m_identity) {
    next().circleProc(center, radius, normal, extrusion);
    return;
  }
  KvGeVector3d e;
  if (m_uniform) {
    // A full circle covers the same points whichever way its normal faces, so a mirroring matrix
    // needs no special case here, unlike in circularArcProc.
    next().circleProc(m_transform * center, radius * m_scale, mapNormal(normal), mapVector(extrusion, e));
    return;
  }
  // Any radius direction in the circle's plane will do as the start, since the whole turn is
  // drawn.
  const KvGeVector3d x = KvGeContext::gOrthoVector(normal);
  circleProc2(center, radius, normal, x, extrusion);
}

void KvGiXform::circleProc(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                           const KvGeVector3d* extrusion) {
  if (m_identity || m_uniform) {
    KvGeVector3d e;
    // Uniform scaling, rotation and mirroring keep circles circular, so the circle through the
    // three mapped points is the image of the original.
    next().circleProc(m_transform * first, m_transform * second, m_transform * third, mapVector(extrusion, e));
    return;
  }
  // Through the centre form, so that the non-uniform case becomes an ellipse.
  KvGiCircleThrough3 circle;
  // If no circle can be found through the points, nothing is sent downstream.
  if (kvgiCircleThrough3(first, second, third, circle))
    circleProc2(circle.center, circle.radius, circle.normal, circle.startVector, extrusion);
}

void KvGiXform::circleProc2(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                            const KvGeVector3d& startVector, const KvGeVector3d* extrusion) {
  KvGeVector3d e;
  if (m_identity || m_uniform) {
    // The matrix scales the start vector too, so it is brought back to unit length; the size
    // travels in the radius alone.
    next().circleProc2(m_transform * center, radius * m_scale, mapNormal(normal),
                       m_identity ? startVector : (m_transform * startVector).normal(), mapVector(extrusion, e));
    return;
  }
  // Reached only for a matrix that is neither identity nor uniform, so circularArcProc takes its
  // elliptical branch, with a full turn as the sweep.
  circularArcProc(center, radius, normal, startVector, 2.0 * std::numbers::pi, KvGiArcType::kSimple, extrusion);
}

void KvGiXform::circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType,
                                const KvGeVector3d* extrusion) {
  KvGeVector3d e;
  if (m_identity || m_uniform) {
    // The arc runs counter-clockwise about its normal: a mirroring matrix turns the run round, so the normal that
    // keeps the mapped arc on the mapped points is the plane's normal turned over.
    const KvGeVector3d start = m_identity ? startVector : (m_transform * startVector).normal();
    // Take x mirrored, with start (1, 0, 0) and normal +z. The start maps to (-1, 0, 0) while the
    // quarter point (0, 1, 0) stays put; going from one to the other is clockwise about +z, hence
    // counter-clockwise about -z.
    const KvGeVector3d mappedNormal = m_mirrors ? -mapNormal(normal) : mapNormal(normal);
    next().circularArcProc(m_transform * center, radius * m_scale, mappedNormal, start, sweepAngle, arcType,
                           mapVector(extrusion, e));
    return;
  }
  // Normal and start are made unit length so that the radius alone sets the size of the two
  // spanning vectors.
  const KvGeVector3d n = normal.normal();
  const KvGeVector3d x = startVector.normal();
  // y lies a quarter turn counter-clockwise from x about the normal, the direction in which the
  // sweep is measured.
  const KvGeVector3d y = n.crossProduct(x);
  // A point at angle t is the centre plus x times r cos t plus y times r sin t, and a linear map
  // keeps those factors. With radius 3 and x scaled by 2, a is (6, 0, 0) and b is (0, 3, 0), so
  // the angles 0 to sweepAngle serve unchanged. Mirroring is already contained in b.
  const KvGeVector3d a = m_transform * (x * radius);
  const KvGeVector3d b = m_transform * (y * radius);
  const KvGeEllipArc3d arc(m_transform * center, a, b, a.length(), b.length(), 0.0, sweepAngle);
  next().ellipArcProc(arc, nullptr, arcType, mapVector(extrusion, e));
}

void KvGiXform::circularArcProc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                                KvGiArcType arcType, const KvGeVector3d* extrusion) {
  KvGeVector3d e;
  next().circularArcProc(m_transform * start, m_transform * point, m_transform * end, arcType, mapVector(extrusion, e));
}

void KvGiXform::ellipArcProc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides, KvGiArcType arcType,
                             const KvGeVector3d* extrusion) {
  if (m_identity) {
    next().ellipArcProc(arc, endPointOverrides, arcType, extrusion);
    return;
  }
  // Each axis is multiplied by its radius before mapping, so that the matrix acts on the real
  // half-diameters; the new radii are then the lengths of the results.
  const KvGeVector3d a = m_transform * (arc.majorAxis() * arc.majorRadius());
  const KvGeVector3d b = m_transform * (arc.minorAxis() * arc.minorRadius());
  const KvGeEllipArc3d mappedArc(m_transform * arc.center(), a, b, a.length(), b.length(), arc.startAng(),
                                 arc.endAng());
  KvGePoint3d ends[2];
  // The overrides are a pair of points, the start and the end. They are mapped into a local array
  // that lives through the downstream call, and a null pointer is passed on as null.
  if (endPointOverrides) {
    ends[0] = m_transform * endPointOverrides[0];
    ends[1] = m_transform * endPointOverrides[1];
  }
  KvGeVector3d e;
  next().ellipArcProc(mappedArc, endPointOverrides ? ends : nullptr, arcType, mapVector(extrusion, e));
}

void KvGiXform::nurbsProc(const KvGeNurbCurve3d& curve) {
  if (m_identity) {
    next().nurbsProc(curve);
    return;
  }
  // Moving the control points moves the whole curve with them under an affine matrix, so degree,
  // knots and weights carry over. The mapping works on a copy and leaves the caller's curve alone.
  std::vector<KvGePoint3d> points = curve.controlPoints();
  for (KvGePoint3d& point : points)
    point = m_transform * point;
  next().nurbsProc(KvGeNurbCurve3d(curve.degree(), curve.knots(), std::move(points), curve.weights()));
}

void KvGiXform::textProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                         const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style,
                         const KvGeVector3d* extrusion) {
  KvGeVector3d e;
  // The style goes on unmapped, so any scaling, slant or mirroring reaches the next node only
  // through the lengths and directions of the two mapped vectors; normalising them here would lose
  // it.
  next().textProc(m_transform * position, m_transform * direction, m_transform * upVector, message, length, raw, style,
                  mapVector(extrusion, e));
}

void KvGiXform::ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                            const wchar_t* message, uint32_t length, const double* advances, const KvGiTextStyle& style,
                            double width, double height) {
  // The advances, width and height also stay in their incoming units, with the scale carried by
  // the two vectors.
  next().ttfTextProc(m_transform * position, m_transform * direction, m_transform * upVector, message, length, advances,
                     style, width, height);
}

void KvGiXform::ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                const int32_t* faceList, const uint8_t* curveTypes, const KvGiFaceData* faceData) {
  next().ttfPolyDrawProc(vertexCount, mapped(vertexCount, vertices), faceListSize, faceList, curveTypes, faceData);
}

void KvGiXform::shapeProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                          int32_t shapeNumber, const KvGiTextStyle& style, const KvGeVector3d* extrusion) {
  KvGeVector3d e;
  next().shapeProc(m_transform * position, m_transform * direction, m_transform * upVector, shapeNumber, style,
                   mapVector(extrusion, e));
}

void KvGiXform::polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) {
  next().polyPointsProc(pointCount, mapped(pointCount, points), marker);
}

void KvGiXform::polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                              const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                              const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize) {
  // Without normals and extrusions only the points need mapping, and under the identity the arrays
  // can go on as they are.
  if (m_identity || (!normals && !extrusions)) {
    next().polypointProc(pointCount, mapped(pointCount, points), colors, transparencies, normals, extrusions, markers,
                         pointSize);
    return;
  }
  const KvGePoint3d* mappedPoints = mapped(pointCount, points);
  // One buffer holds both kinds of vector: normals in the first pointCount places, extrusions
  // after them, so with 3 points extrusion 1 sits at index 4. It is sized once before pointers
  // into it are taken, and is separate from m_scratch, which holds the mapped points at the same
  // time.
  m_vectorScratch.resize(size_t(pointCount) * 2);
  for (uint32_t i = 0; i < pointCount; ++i) {
    if (normals)
      m_vectorScratch[i] = mapNormal(normals[i]);
    if (extrusions)
      m_vectorScratch[pointCount + i] = m_transform * extrusions[i];
  }
  // An array that the caller left out is passed as null, although its half of the buffer exists.
  next().polypointProc(pointCount, mappedPoints, colors, transparencies, normals ? m_vectorScratch.data() : nullptr,
                       extrusions ? m_vectorScratch.data() + pointCount : nullptr, markers, pointSize);
}

void KvGiXform::rowOfDotsProc(uint32_t dotCount, const KvGePoint3d& start, const KvGeVector3d& step) {
  // Dots are evenly spaced, so start and step suffice. Under a scale of 3, start 1 and step 2
  // become 3 and 6; dot 2 lands on 15, three times its old place at 5.
  next().rowOfDotsProc(dotCount, m_transform * start, m_transform * step);
}

namespace {

// Copies of face and vertex data whose normals point at mapped arrays.
struct MappedNormals {
  KvGiFaceData face;
  KvGiVertexData vertex;
  // The face and vertex copies hold raw pointers into these vectors. A vector must therefore be
  // complete before setNormals takes its address, and the whole struct must outlive the downstream
  // call.
  std::vector<KvGeVector3d> faceNormals;
  std::vector<KvGeVector3d> vertexNormals;
};

}  // namespace

void KvGiXform::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                         const KvGiFaceData* faceData, const KvGiVertexData* vertexData) {
  // Fewer than two rows or columns make no faces, and the unsigned face count below would wrap
  // when one of them is 0: 0 rows and 5 columns would give 4294967292.
  if (m_identity || rows < 2 || columns < 2) {
    next().meshProc(rows, columns, mapped(rows * columns, vertices), edgeData, faceData, vertexData);
    return;
  }
  MappedNormals normals;
  // A grid of 3 rows by 4 columns has 12 vertices but 2 times 3, that is 6, faces; the two normal
  // arrays are read with these different counts.
  const uint32_t faceCount = (rows - 1) * (columns - 1);
  if (faceData && faceData->normals()) {
    // Copying the struct keeps its other attributes and lets only the normals pointer be replaced,
    // without touching the caller's data.
    normals.face = *faceData;
    for (uint32_t i = 0; i < faceCount; ++i)
      normals.faceNormals.push_back(mapNormal(faceData->normals()[i]));
    normals.face.setNormals(normals.faceNormals.data());
    faceData = &normals.face;
  }
  if (vertexData && vertexData->normals()) {
    normals.vertex = *vertexData;
    for (uint32_t i = 0; i < rows * columns; ++i)
      normals.vertexNormals.push_back(mapNormal(vertexData->normals()[i]));
    normals.vertex.setNormals(normals.vertexNormals.data());
    vertexData = &normals.vertex;
  }
  const KvGePoint3d* scratch = mapped(rows * columns, vertices);
  // The points get storage of their own because a call coming back through this node would
  // overwrite the scratch buffer while the mesh is still being read.
  const std::vector<KvGePoint3d> points(scratch, scratch + rows * columns);
  next().meshProc(rows, columns, points.data(), edgeData, faceData, vertexData);
}

void KvGiXform::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                          const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                          const KvGiVertexData* vertexData) {
  if (m_identity) {
    next().shellProc(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData);
    return;
  }
  // The vertices are copied out of the scratch buffer, which the next node may reach through this node again.
  const KvGePoint3d* scratch = mapped(vertexCount, vertices);
  const std::vector<KvGePoint3d> points(scratch, scratch + vertexCount);
  MappedNormals normals;
  if (faceData && faceData->normals()) {
    // Faces are counted first because face normals come one per face, not one per list entry.
    uint32_t faceCount = 0;
    for (uint32_t i = 0; i < faceListSize;) {
      const int32_t n = faceList[i];
      // Each entry is a vertex count followed by that many indices, and a negative count marks a
      // hole in the preceding face, which has no normal of its own. For 4, 0, 1, 2, 3, -3, 4, 5, 6
      // the index goes 0, 5, 9 and one face is counted.
      if (n > 0)
        ++faceCount;
      i += uint32_t(std::abs(n)) + 1;
    }
    normals.face = *faceData;
    for (uint32_t i = 0; i < faceCount; ++i)
      normals.faceNormals.push_back(mapNormal(faceData->normals()[i]));
    normals.face.setNormals(normals.faceNormals.data());
    faceData = &normals.face;
  }
  if (vertexData && vertexData->normals()) {
    normals.vertex = *vertexData;
    // Vertex normals follow the vertex array, so holes and face order play no part here.
    for (uint32_t i = 0; i < vertexCount; ++i)
      normals.vertexNormals.push_back(mapNormal(vertexData->normals()[i]));
    normals.vertex.setNormals(normals.vertexNormals.data());
    vertexData = &normals.vertex;
  }
  next().shellProc(vertexCount, points.data(), faceListSize, faceList, edgeData, faceData, vertexData);
}

void KvGiXform::rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                                bool transparent, double brightness, double contrast, double fade) {
  // Only the placement is mapped. The image, its 2d boundary and the tone values go on unchanged.
  next().rasterImageProc(m_transform * origin, m_transform * u, m_transform * v, image, boundary, boundaryCount,
                         transparent, brightness, contrast, fade);
}

// The operator's data are not mapped, and the next node's answer goes back to the caller.
bool KvGiXform::drawOperatorProc(KvGiDrawOperator op, int32_t* data) { return next().drawOperatorProc(op, data); }
