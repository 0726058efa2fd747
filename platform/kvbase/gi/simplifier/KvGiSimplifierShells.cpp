// Shells and meshes into faces, triangles and edge polylines, and hatch patterns into their dash lines. Face lists
// hold each face's vertex count followed by its indices; a negative count is a hole of the face before it. Entries
// that point outside the vertex list or run past the end of the face list end the walk: nothing is read outside
// the caller's arrays.
//
// Sections: walking face lists (splitFaces, faceLoops, newellNormal); shells into faces and wires; meshes into
// faces and wires; fills of shells and solid loops; hatch loops and their pattern lines.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/simplifier/KvGiFill.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gi/simplifier/KvGiLoopCrossings.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/simplifier/KvGiSimplifierScratch.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"

namespace {

// One face of a face list: where it starts, its size in the list (the face's loop and its holes) and its loops.
struct FaceSpan {
  uint32_t start = 0;
  uint32_t size = 0;
};

// Splits a face list into faces (a face with its following holes), checking every index against the vertex count.
std::vector<FaceSpan> splitFaces(uint32_t faceListSize, const int32_t* faceList, uint32_t vertexCount) {
  std::vector<FaceSpan> faces;
  if (!faceList)
    return faces;
  uint32_t i = 0;
  while (i < faceListSize) {
    const int32_t n = faceList[i];
    const uint32_t count = uint32_t(n < 0 ? -int64_t(n) : n);
    if (n == 0 || count > faceListSize - i - 1)
      break;
    for (uint32_t k = 1; k <= count; ++k)
      if (faceList[i + k] < 0 || uint32_t(faceList[i + k]) >= vertexCount)
        return faces;
    if (n > 0 || faces.empty())
      faces.push_back({i, 0});
    faces.back().size = i + 1 + count - faces.back().start;
    i += 1 + count;
  }
  return faces;
}

// The loops of one face as index lists.
std::vector<std::vector<uint32_t>> faceLoops(const int32_t* face, uint32_t size) {
  std::vector<std::vector<uint32_t>> loops;
  for (uint32_t i = 0; i < size;) {
    const uint32_t count = uint32_t(std::abs(face[i]));
    loops.emplace_back(face + i + 1, face + i + 1 + count);
    i += 1 + count;
  }
  return loops;
}

KvGeVector3d newellNormal(const std::vector<uint32_t>& loop, const KvGePoint3d* vertices) {
  KvGeVector3d n;
  for (size_t i = 0; i < loop.size(); ++i) {
    const KvGePoint3d& a = vertices[loop[i]];
    const KvGePoint3d& b = vertices[loop[(i + 1) % loop.size()]];
    n += KvGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
  }
  return n;
}

// The normal of a face's plane. A loop that crosses itself (a bow-tie) can enclose as much area turning one way as
// the other, and its Newell sum vanishes; its plane is then the one that the widest corner of the fan from the
// first point spans, turned as that corner turns.
KvGeVector3d faceNormal(const std::vector<uint32_t>& loop, const KvGePoint3d* vertices) {
  const KvGeVector3d newell = newellNormal(loop, vertices);
  if (!newell.isZeroLength() || loop.size() < 3)
    return newell;
  KvGeVector3d widest;
  const KvGePoint3d& origin = vertices[loop[0]];
  for (size_t i = 1; i + 1 < loop.size(); ++i) {
    const KvGeVector3d corner = (vertices[loop[i]] - origin).crossProduct(vertices[loop[i + 1]] - origin);
    if (corner.length() > widest.length())
      widest = corner;
  }
  return widest;
}

// Applies per-face or per-edge data to the drawable's traits for one face or edge and puts the traits back when
// done, so that every output sees the data as ordinary trait changes.
class PrimitiveTraits {
 public:
  explicit PrimitiveTraits(KvGiConveyorContext* context)
      : m_context(context), m_traits(context ? &context->subEntityTraits() : nullptr) {
    if (m_traits) {
      m_color = m_traits->trueColor();
      m_layer = m_traits->layer();
      m_lineType = m_traits->lineType();
      m_marker = m_traits->selectionMarker();
      m_transparency = m_traits->transparency();
      m_material = m_traits->material();
    }
  }
  ~PrimitiveTraits() {
    if (!m_changed)
      return;
    m_traits->setTrueColor(m_color);
    m_traits->setLayer(m_layer);
    m_traits->setLineType(m_lineType);
    m_traits->setSelectionMarker(m_marker);
    m_traits->setTransparency(m_transparency);
    m_traits->setMaterial(m_material);
    m_context->onTraitsModified();
  }

  // False when the face is invisible.
  bool applyFace(const KvGiFaceData* data, uint32_t index) {
    return applyCommon(data, index, [&](bool& changed) {
      if (data->materials())
        changed |= set([&] { m_traits->setMaterial(data->materials()[index]); });
      if (data->transparency())
        changed |= set([&] { m_traits->setTransparency(data->transparency()[index]); });
    });
  }

  // False when the edge is invisible.
  bool applyEdge(const KvGiEdgeData* data, uint32_t index) {
    return applyCommon(data, index, [&](bool& changed) {
      if (data->linetypeIds())
        changed |= set([&] { m_traits->setLineType(data->linetypeIds()[index]); });
    });
  }

 private:
  // What faces and edges share: visibility, selection markers, colours and layers; `own` sets the traits only one
  // of them carries. The context hears of a change once.
  template <class Data, class Own>
  bool applyCommon(const Data* data, uint32_t index, Own own) {
    if (!data)
      return true;
    if (data->visibility() && data->visibility()[index] == uint8_t(KvGiVisibility::kInvisible))
      return false;
    if (!m_traits)
      return true;
    bool changed = false;
    if (data->selectionMarkers())
      changed |= set([&] { m_traits->setSelectionMarker(data->selectionMarkers()[index]); });
    if (data->colors())
      changed |= set([&] { m_traits->setColor(data->colors()[index]); });
    if (data->trueColors())
      changed |= set([&] { m_traits->setTrueColor(data->trueColors()[index]); });
    if (data->layerIds())
      changed |= set([&] { m_traits->setLayer(data->layerIds()[index]); });
    own(changed);
    if (changed)
      m_context->onTraitsModified();
    return true;
  }

  template <class F>
  bool set(F f) {
    f();
    m_changed = true;
    return true;
  }

  KvGiConveyorContext* m_context;
  KvGiSubEntityTraits* m_traits;
  bool m_changed = false;
  KvCmEntityColor m_color;
  KvGiObjectId m_layer = nullptr;
  KvGiObjectId m_lineType = nullptr;
  KvGsMarker m_marker = kKvGiNoMarker;
  KvCmTransparency m_transparency;
  KvGiObjectId m_material = nullptr;
};

// Faces of more edges than this are tessellated a cell at a time; below it a tessellator copes with any crossings.
constexpr size_t kLeastDirectFillEdges = 256;

// Whether the loops of a face cross each other at least as often as they have edges, in the plane of the normal.
bool crossesTooOften(std::span<const std::vector<uint32_t>> loops, const KvGePoint3d* vertices,
                     const KvGeVector3d& normal) {
  size_t edges = 0;
  for (const std::vector<uint32_t>& loop : loops)
    edges += loop.size();
  if (edges <= kLeastDirectFillEdges || normal.isZeroLength())
    return false;
  const KvGeVector3d n = normal.normal();
  const KvGeVector3d seed = std::fabs(n.x) < 0.9 ? KvGeVector3d::kXAxis : KvGeVector3d::kYAxis;
  const KvGeVector3d u = n.crossProduct(seed).normal();
  const KvGeVector3d v = n.crossProduct(u);
  std::vector<KvGePoint2d> points;
  std::vector<uint32_t> sizes;
  points.reserve(edges);
  for (const std::vector<uint32_t>& loop : loops) {
    sizes.push_back(uint32_t(loop.size()));
    for (const uint32_t index : loop) {
      const KvGeVector3d r(vertices[index].x, vertices[index].y, vertices[index].z);
      points.emplace_back(r.dotProduct(u), r.dotProduct(v));
    }
  }
  return kvgiCountLoopCrossings(points, sizes, edges).crossings >= edges;
}

bool hasPerEdgeData(const KvGiEdgeData* data) {
  return data && (data->visibility() || data->selectionMarkers() || data->colors() || data->trueColors() ||
                  data->layerIds() || data->linetypeIds());
}

}  // namespace

void KvGiGeometrySimplifier::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                       const int32_t* faceList, const KvGiEdgeData* edgeData,
                                       const KvGiFaceData* faceData, const KvGiVertexData* vertexData) {
  if (vertexCount == 0 || !vertices || faceListSize == 0 || !faceList)
    return;
  const KvGePoint3d* savedVertices = m_vertices;
  const uint32_t savedCount = m_vertexCount;
  const KvGiVertexData* savedData = m_vertexData;
  setVertexData(vertexCount, vertices, vertexData);
  if (fillMode())
    generateShellFaces(faceListSize, faceList, edgeData, faceData);
  else
    generateShellWires(faceListSize, faceList, edgeData, faceData);
  setVertexData(savedCount, savedVertices, savedData);
}

void KvGiGeometrySimplifier::generateShellFaces(uint32_t faceListSize, const int32_t* faceList, const KvGiEdgeData*,
                                                const KvGiFaceData* faceData) {
  PrimitiveTraits traits(m_context);
  const std::vector<FaceSpan> faces = splitFaces(faceListSize, faceList, m_vertexCount);
  for (size_t f = 0; f < faces.size(); ++f) {
    if (!traits.applyFace(faceData, uint32_t(f)))
      continue;
    const int32_t* face = faceList + faces[f].start;
    KvGeVector3d normal;
    if (faceData && faceData->normals())
      normal = faceData->normals()[f];
    if (normal.isZeroLength())
      normal = faceNormal(faceLoops(face, faces[f].size).front(), m_vertices);
    if (normal.isZeroLength())
      continue;
    normal = normal.normal();
    // A hatch pattern in the traits replaces the solid fill, except where the fill is forced (images).
    if (m_forcedFill < 0 && generateShellFill(faces[f].size, face, &normal))
      continue;
    shellFaceOut(faces[f].size, face, &normal);
  }
}

void KvGiGeometrySimplifier::generateShellWires(uint32_t faceListSize, const int32_t* faceList,
                                                const KvGiEdgeData* edgeData, const KvGiFaceData* faceData) {
  PrimitiveTraits traits(m_context);
  const bool perEdge = hasPerEdgeData(edgeData);
  const std::vector<FaceSpan> faces = splitFaces(faceListSize, faceList, m_vertexCount);
  uint32_t edge = 0;
  for (size_t f = 0; f < faces.size(); ++f) {
    const bool visible =
        !(faceData && faceData->visibility() && faceData->visibility()[f] == uint8_t(KvGiVisibility::kInvisible));
    for (const std::vector<uint32_t>& loop : faceLoops(faceList + faces[f].start, faces[f].size)) {
      const uint32_t firstEdge = edge;
      edge += uint32_t(loop.size());
      if (!visible || loop.size() < 2)
        continue;
      if (!perEdge) {
        std::vector<int32_t> closed(loop.begin(), loop.end());
        closed.push_back(closed.front());
        polylineOut(uint32_t(closed.size()), closed.data());
        continue;
      }
      for (size_t k = 0; k < loop.size(); ++k) {
        if (!traits.applyEdge(edgeData, firstEdge + uint32_t(k)))
          continue;
        const int32_t segment[2] = {int32_t(loop[k]), int32_t(loop[(k + 1) % loop.size()])};
        polylineOut(2, segment);
      }
    }
  }
}

void KvGiGeometrySimplifier::generateShellSilhouette(uint32_t faceListSize, const int32_t* faceList,
                                                     const KvGiEdgeData* edgeData, const KvGiFaceData* faceData) {
  const uint8_t* visibility = edgeData ? edgeData->visibility() : nullptr;
  if (!visibility)
    return;
  const std::vector<FaceSpan> faces = splitFaces(faceListSize, faceList, m_vertexCount);
  // Which side of the view direction each face turns to (-1, 0 or 1), and the faces on each undirected edge.
  const KvGeVector3d view = silhouetteViewDirection();
  std::vector<int> sides(faces.size(), 0);
  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> edgeFaces;
  for (size_t f = 0; f < faces.size(); ++f) {
    const std::vector<std::vector<uint32_t>> loops = faceLoops(faceList + faces[f].start, faces[f].size);
    KvGeVector3d normal = faceData && faceData->normals() ? faceData->normals()[f] : KvGeVector3d();
    if (normal.isZeroLength())
      normal = faceNormal(loops.front(), m_vertices);
    const double facing = normal.dotProduct(view);
    sides[f] = facing > 0.0 ? 1 : facing < 0.0 ? -1 : 0;
    for (const std::vector<uint32_t>& loop : loops)
      for (size_t k = 0; k < loop.size(); ++k)
        edgeFaces[std::minmax(loop[k], loop[(k + 1) % loop.size()])].push_back(uint32_t(f));
  }
  const auto onOutline = [&](const std::vector<uint32_t>& around) {
    if (around.size() < 2 || view.isZeroLength())
      return true;
    for (uint32_t f : around)
      if (sides[f] != sides[around.front()])
        return true;
    return false;
  };
  // An edge that two faces share is drawn once.
  uint32_t edge = 0;
  for (const FaceSpan& face : faces)
    for (const std::vector<uint32_t>& loop : faceLoops(faceList + face.start, face.size))
      for (size_t k = 0; k < loop.size(); ++k, ++edge) {
        if (visibility[edge] != uint8_t(KvGiVisibility::kSilhouette))
          continue;
        const auto found = edgeFaces.find(std::minmax(loop[k], loop[(k + 1) % loop.size()]));
        if (found == edgeFaces.end() || !onOutline(found->second))
          continue;
        const int32_t segment[2] = {int32_t(loop[k]), int32_t(loop[(k + 1) % loop.size()])};
        polylineOut(2, segment);
        edgeFaces.erase(found);
      }
}

// The loops of a face, triangulated; triangles reach triangleOut with indices into the vertex list, which is
// extended for the duration by any vertices the tessellator added.
void KvGiGeometrySimplifier::shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal) {
  if (!faceList || !m_vertices)
    return;
  const std::vector<std::vector<uint32_t>> loops = faceLoops(faceList, faceListSize);
  for (const std::vector<uint32_t>& loop : loops)
    for (uint32_t index : loop)
      if (index >= m_vertexCount)
        return;
  if (loops.size() == 1 && loops.front().size() == 3) {
    const int32_t triangle[3] = {int32_t(loops[0][0]), int32_t(loops[0][1]), int32_t(loops[0][2])};
    triangleOut(triangle, normal);
    return;
  }
  if (fillsLoopsDirectly() && !loops.empty() &&
      crossesTooOften(loops, m_vertices, normal ? *normal : faceNormal(loops.front(), m_vertices))) {
    filledLoopsOut(loops, normal);
    return;
  }
  KvGiTessellator& tessellator = scratch().tessellator();
  tessellator.begin(normal);
  for (const std::vector<uint32_t>& loop : loops)
    tessellator.addContour(loop);
  if (!tessellator.tessellate({m_vertices, m_vertexCount}))
    return;
  // Copies, because triangleOut may tessellate again (through polygonOut) and reuse the tessellator.
  const std::vector<uint32_t> triangles(tessellator.triangles().begin(), tessellator.triangles().end());
  const std::vector<KvGePoint3d> vertices(tessellator.vertices().begin(), tessellator.vertices().end());
  const KvGePoint3d* savedVertices = m_vertices;
  const uint32_t savedCount = m_vertexCount;
  const KvGiVertexData* savedData = m_vertexData;
  const bool extended = vertices.size() > m_vertexCount;
  if (extended)
    // Added vertices have no per-vertex data.
    setVertexData(uint32_t(vertices.size()), vertices.data(), nullptr);
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const int32_t triangle[3] = {int32_t(triangles[i]), int32_t(triangles[i + 1]), int32_t(triangles[i + 2])};
    triangleOut(triangle, normal);
  }
  if (extended)
    setVertexData(savedCount, savedVertices, savedData);
}

void KvGiGeometrySimplifier::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                                      const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                      const KvGiVertexData* vertexData) {
  if (rows < 2 || columns < 2 || !vertices || uint64_t(rows) * columns > 0x7FFFFFFFu)
    return;
  const KvGePoint3d* savedVertices = m_vertices;
  const uint32_t savedCount = m_vertexCount;
  const KvGiVertexData* savedData = m_vertexData;
  setVertexData(rows * columns, vertices, vertexData);
  if (fillMode())
    generateMeshFaces(rows, columns, faceData);
  else
    generateMeshWires(rows, columns, edgeData, faceData);
  setVertexData(savedCount, savedVertices, savedData);
}

void KvGiGeometrySimplifier::generateMeshFaces(uint32_t rows, uint32_t columns, const KvGiFaceData* faceData) {
  PrimitiveTraits traits(m_context);
  uint32_t face = 0;
  for (uint32_t r = 0; r + 1 < rows; ++r) {
    for (uint32_t c = 0; c + 1 < columns; ++c, ++face) {
      if (!traits.applyFace(faceData, face))
        continue;
      const int32_t i0 = int32_t(r * columns + c);
      const int32_t quad[4] = {i0, i0 + 1, i0 + int32_t(columns), i0 + int32_t(columns) + 1};
      const KvGeVector3d* normal = faceData && faceData->normals() ? &faceData->normals()[face] : nullptr;
      meshFaceOut(quad, normal);
    }
  }
}

// Mesh edges are numbered along the rows first (row by row), then along the columns (column by column).
void KvGiGeometrySimplifier::generateMeshWires(uint32_t rows, uint32_t columns, const KvGiEdgeData* edgeData,
                                               const KvGiFaceData*) {
  PrimitiveTraits traits(m_context);
  if (!hasPerEdgeData(edgeData)) {
    std::vector<int32_t> line;
    for (uint32_t r = 0; r < rows; ++r) {
      line.clear();
      for (uint32_t c = 0; c < columns; ++c)
        line.push_back(int32_t(r * columns + c));
      polylineOut(uint32_t(line.size()), line.data());
    }
    for (uint32_t c = 0; c < columns; ++c) {
      line.clear();
      for (uint32_t r = 0; r < rows; ++r)
        line.push_back(int32_t(r * columns + c));
      polylineOut(uint32_t(line.size()), line.data());
    }
    return;
  }
  uint32_t edge = 0;
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c + 1 < columns; ++c, ++edge)
      if (traits.applyEdge(edgeData, edge)) {
        const int32_t segment[2] = {int32_t(r * columns + c), int32_t(r * columns + c + 1)};
        polylineOut(2, segment);
      }
  for (uint32_t c = 0; c < columns; ++c)
    for (uint32_t r = 0; r + 1 < rows; ++r, ++edge)
      if (traits.applyEdge(edgeData, edge)) {
        const int32_t segment[2] = {int32_t(r * columns + c), int32_t((r + 1) * columns + c)};
        polylineOut(2, segment);
      }
}

// Two triangles per quad: (i0, i1, i2) and (i3, i2, i1), both counter-clockwise when the rows run up and the
// columns to the right.
void KvGiGeometrySimplifier::meshFaceOut(const int32_t* quad, const KvGeVector3d* normal) {
  const int32_t first[3] = {quad[0], quad[1], quad[2]};
  const int32_t second[3] = {quad[3], quad[2], quad[1]};
  triangleOut(first, normal);
  triangleOut(second, normal);
}

bool KvGiGeometrySimplifier::generateShellFill(uint32_t faceListSize, const int32_t* faceList,
                                               const KvGeVector3d* normal) {
  const KvGiHatchPattern* hatch =
      m_context ? dynamic_cast<const KvGiHatchPattern*>(m_context->effectiveTraits().fill()) : nullptr;
  if (!hatch || hatch->isSolid() || !normal || !m_vertices)
    return false;
  std::vector<std::vector<KvGePoint3d>> loops;
  for (const std::vector<uint32_t>& loop : faceLoops(faceList, faceListSize)) {
    loops.emplace_back();
    for (uint32_t index : loop)
      loops.back().push_back(m_vertices[index]);
  }
  hatchLoops(loops, *normal);
  return true;
}

namespace {

// The most lines one pattern family may produce for one face; denser patterns draw solid instead, as they would
// show as solid on any screen.
constexpr double kMaxHatchLines = 10000.0;
// The most dashes one pattern line may produce; a line that would take more, or whose pattern would be finer than
// the screen shows (as a linetype's), is drawn continuous.
constexpr double kMaxHatchDashesPerLine = 10000.0;
constexpr double kMinHatchPatternPixels = 2.0;

}  // namespace

// Where the view's rectangle meets the pattern's plane, in the plane's coordinates (those of worldToPlane, the
// plane at height z): false when the context has no parallel view or the view looks along the plane.
bool viewOnPlane(const KvGiConveyorContext* context, const KvGeMatrix3d& worldToPlane, double z,
                 KvGePoint3d corners[4]) {
  const KvGiViewport* viewport = context ? context->giViewport() : nullptr;
  KvGeMatrix3d eyeToDevice, deviceToEye;
  if (!viewport || viewport->isPerspective() || !viewport->getEyeToDeviceTransform(eyeToDevice) ||
      !eyeToDevice.inverse(deviceToEye))
    return false;
  const KvGeMatrix3d deviceToPlane = worldToPlane * viewport->getEyeToWorldTransform() * deviceToEye;
  KvGePoint2d lowerLeft, upperRight;
  viewport->getViewportDcCorners(lowerLeft, upperRight);
  for (int corner = 0; corner < 4; ++corner) {
    const double x = corner & 1 ? upperRight.x : lowerLeft.x, y = corner & 2 ? upperRight.y : lowerLeft.y;
    const KvGePoint3d near = deviceToPlane * KvGePoint3d(x, y, 0.0);
    const KvGeVector3d along = deviceToPlane * KvGePoint3d(x, y, 1.0) - near;
    if (!(std::fabs(along.z) > 1e-9 * along.length()))
      return false;
    corners[corner] = near + along * ((z - near.z) / along.z);
    if (!std::isfinite(corners[corner].x) || !std::isfinite(corners[corner].y))
      return false;
  }
  return true;
}

// A face given as point loops, filled solid through the face path.
void KvGiGeometrySimplifier::solidLoopsOut(const std::vector<std::vector<KvGePoint3d>>& loops,
                                           const KvGeVector3d& normal) {
  std::vector<KvGePoint3d> points;
  std::vector<int32_t> face;
  for (const auto& loop : loops) {
    face.push_back(face.empty() ? int32_t(loop.size()) : -int32_t(loop.size()));
    for (const KvGePoint3d& p : loop) {
      face.push_back(int32_t(points.size()));
      points.push_back(p);
    }
  }
  const KvGePoint3d* savedVertices = m_vertices;
  const uint32_t savedCount = m_vertexCount;
  const KvGiVertexData* savedData = m_vertexData;
  setVertexData(uint32_t(points.size()), points.data());
  shellFaceOut(uint32_t(face.size()), face.data(), &normal);
  setVertexData(savedCount, savedVertices, savedData);
}

// Each pattern family is a set of parallel lines through its base point at its angle, repeated by its offset; the
// lines are cut by the face's loops (even-odd, so holes stay empty) and then by the dash pattern, which starts at
// the base point shifted along the line by the offset times the line's number.
void KvGiGeometrySimplifier::hatchLoops(const std::vector<std::vector<KvGePoint3d>>& loops,
                                        const KvGeVector3d& normal) {
  const KvGiHatchPattern* hatch =
      m_context ? dynamic_cast<const KvGiHatchPattern*>(m_context->effectiveTraits().fill()) : nullptr;
  if (!hatch)
    return;
  // The pattern lies in the face's plane in world units: input points go back to the world first, and the dash
  // lines come forward again. The plane's normal there is that of the outer loop's winding in the world, as a
  // simplifier that receives world points finds it; a device transform that mirrors (rows running down) would
  // otherwise mirror the pattern. A degenerate loop takes the given normal mapped back (by the transpose).
  KvGeVector3d worldNormal = normal;
  if (m_hasPatternTransform) {
    KvGeVector3d newell;
    if (!loops.empty()) {
      const std::vector<KvGePoint3d>& outer = loops.front();
      for (size_t i = 0, n = outer.size(); i < n; ++i) {
        const KvGePoint3d a = m_inputToWorld * outer[i];
        const KvGePoint3d b = m_inputToWorld * outer[(i + 1) % n];
        newell += KvGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
      }
    }
    worldNormal = newell.isZeroLength() ? m_worldToInput.transpose() * normal : newell;
    if (worldNormal.isZeroLength())
      return;
    worldNormal.normalize();
  }
  const KvGeMatrix3d toPlane = KvGeMatrix3d::worldToPlane(worldNormal) * m_inputToWorld;
  const KvGeMatrix3d toWorld = m_worldToInput * KvGeMatrix3d::planeToWorld(worldNormal);
  double z = 0.0;
  size_t pointCount = 0;
  KvGePoint3d firstPoint;
  std::vector<std::vector<KvGePoint3d>> plane;
  for (const auto& loop : loops) {
    plane.emplace_back();
    for (const KvGePoint3d& p : loop) {
      if (pointCount == 0)
        firstPoint = p;
      plane.back().push_back(toPlane * p);
      z += plane.back().back().z;
      ++pointCount;
    }
  }
  if (pointCount == 0)
    return;
  z /= double(pointCount);
  // Past the cap only the lines that cross the view count and are drawn: a pattern that is fine on the screen
  // stays a pattern however far its loop reaches beyond the view.
  KvGePoint3d view[4];
  const bool viewKnown = viewOnPlane(m_context, KvGeMatrix3d::worldToPlane(worldNormal), z, view);
  for (const KvGiHatchPatternLine& family : hatch->patternLines()) {
    const double c = std::cos(family.angle), s = std::sin(family.angle);
    // Line frame: u along the lines, w across them.
    auto toU = [&](const KvGePoint3d& p) { return (p.x - family.baseX) * c + (p.y - family.baseY) * s; };
    auto toW = [&](const KvGePoint3d& p) { return -(p.x - family.baseX) * s + (p.y - family.baseY) * c; };
    const double spacing = -family.offsetX * s + family.offsetY * c;
    const double shift = family.offsetX * c + family.offsetY * s;
    if (std::fabs(spacing) < 1e-12)
      continue;
    double wMin = 1e300, wMax = -1e300;
    for (const auto& loop : plane)
      for (const KvGePoint3d& p : loop) {
        wMin = std::min(wMin, toW(p));
        wMax = std::max(wMax, toW(p));
      }
    double kFirst = std::ceil(std::min(wMin / spacing, wMax / spacing));
    double kLast = std::floor(std::max(wMin / spacing, wMax / spacing));
    if (kLast - kFirst > kMaxHatchLines && viewKnown) {
      double viewMin = 1e300, viewMax = -1e300;
      for (const KvGePoint3d& corner : view) {
        viewMin = std::min(viewMin, toW(corner));
        viewMax = std::max(viewMax, toW(corner));
      }
      kFirst = std::max(kFirst, std::ceil(std::min(viewMin / spacing, viewMax / spacing)));
      kLast = std::min(kLast, std::floor(std::max(viewMin / spacing, viewMax / spacing)));
    }
    if (kLast - kFirst > kMaxHatchLines) {
      solidLoopsOut(loops, normal);
      return;
    }
    double period = 0.0;
    for (double dash : family.dashes)
      period += std::fabs(dash);
    // The period as the device sees it: along the lines, mapped back to the input's coordinates.
    const double pixel = 2.0 * deviation(KvGiDeviationType::kMaxDevForCurve, firstPoint);
    const double inputPeriod = (toWorld * KvGeVector3d(c * period, s * period, 0.0)).length();
    const bool patternShows =
        !family.dashes.empty() && period > 0.0 && (!(pixel > 0.0) || inputPeriod >= kMinHatchPatternPixels * pixel);
    for (double k = kFirst; k <= kLast; k += 1.0) {
      const double w = k * spacing;
      std::vector<double> crossings;
      for (const auto& loop : plane)
        for (size_t i = 0, n = loop.size(); i < n; ++i) {
          const double w0 = toW(loop[i]), w1 = toW(loop[(i + 1) % n]);
          if ((w0 > w) == (w1 > w))
            continue;
          const double t = (w - w0) / (w1 - w0);
          crossings.push_back(toU(loop[i]) + t * (toU(loop[(i + 1) % n]) - toU(loop[i])));
        }
      std::sort(crossings.begin(), crossings.end());
      const double start = k * shift;
      auto emit = [&](double u0, double u1) {
        KvGePoint3d ends[2];
        for (int e = 0; e < 2; ++e) {
          const double u = e == 0 ? u0 : u1;
          const double x = family.baseX + u * c - w * s;
          const double y = family.baseY + u * s + w * c;
          ends[e] = toWorld * KvGePoint3d(x, y, z);
        }
        polylineOut(u1 > u0 ? 2 : 1, ends);
      };
      double inside = 0.0;
      for (size_t i = 0; i + 1 < crossings.size(); i += 2)
        inside += crossings[i + 1] - crossings[i];
      const bool dashed =
          patternShows && (inside / period + 2.0) * double(family.dashes.size()) <= kMaxHatchDashesPerLine;
      for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const double a = crossings[i], b = crossings[i + 1];
        if (!dashed) {
          emit(a, b);
          continue;
        }
        // Walk the dash pattern from the period that holds a.
        double u = start + std::floor((a - start) / period) * period;
        for (size_t d = 0; u < b; d = (d + 1) % family.dashes.size()) {
          const double dash = family.dashes[d];
          const double length = std::fabs(dash);
          // Far from the base point a dash can lie below the spacing of doubles: the walk would stand still, so
          // the rest of the span goes out continuous.
          if (length > 0.0 && !(u + length > u)) {
            emit(std::max(u, a), b);
            break;
          }
          if (dash >= 0.0) {
            const double u0 = std::max(u, a), u1 = std::min(u + length, b);
            if (dash == 0.0 ? (u >= a && u <= b) : u1 > u0)
              emit(u0, dash == 0.0 ? u0 : u1);
          }
          u += length;
          if (length == 0.0 && family.dashes.size() == 1)
            break;
        }
      }
    }
  }
}
