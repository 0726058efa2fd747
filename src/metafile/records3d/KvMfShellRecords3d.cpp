/*
 * Records shells, meshes and glyph outlines, and plays them back either in full or in a cheaper
 * form chosen by their size on screen. The constructors copy the input and work out the extents
 * once; play hands the copies to whatever geometry it is given. playShortcut measures the extents
 * in pixels and answers true when the record is finished with, drawn or skipped, and false when it
 * still has to be played normally. Meshes and glyph outlines go through kvmfTinyExtentsRule, while
 * shells follow their own sequence, because their edge, face and vertex attributes help decide the
 * form.
 */
#include "metafile/records3d/KvMfShellRecords3d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "metafile/play3d/KvMfGeoRecordPlayer3d.h"
#include "metafile/play3d/KvMfPlayContext3d.h"

namespace {

// Primitives under this many pixels are skipped while the device draws fast.
constexpr int64_t kSkipArea = 10;
// At most this many pixels wide and high, a primitive is drawn as its diagonal.
constexpr int32_t kTinySide = 2;
// Below this pen width the tiny-shell diagonal is drawn as it is.
constexpr int32_t kWidePen = 2;
// Shells and meshes from these vertex counts on may be drawn as points.
constexpr uint32_t kShellPointsMinimum = 20;
constexpr uint32_t kMeshPointsMinimum = 30;

// The draw operators that bracket the simplified forms (the output geometries decide what they mean).
constexpr int32_t kTinyLineBegin = 3;
constexpr int32_t kTinyLineEnd = 4;
constexpr int32_t kSimplifiedBegin = 23;
constexpr int32_t kSimplifiedEnd = 24;
// The values kSimplifiedBegin carries: the shell drawn as it is in fast display, a tiny shell with visible edges,
// and one whose edges are all invisible or silhouettes.
constexpr int32_t kSimplifiedFastShell = 8;
constexpr int32_t kSimplifiedTinyEdges = 7;
constexpr int32_t kSimplifiedTinyNoEdges = 3;

void drawOperator(KvGiConveyorGeometry& geometry, int32_t operation, int32_t* data = nullptr) {
  geometry.drawOperatorProc(static_cast<KvGiDrawOperator>(operation), data);
}

// A missing or empty list leaves the target empty, which faceListData later turns back into a null
// pointer.
void copyFaceList(KvVector<int32_t>& target, uint32_t size, const int32_t* faceList) {
  if (!faceList || size == 0)
    return;
  target.resize(size);
  std::memcpy(target.data(), faceList, sizeof(int32_t) * size);
}

const int32_t* faceListData(const KvVector<int32_t>& faceList) {
  return faceList.isEmpty() ? nullptr : faceList.data();
}

// A null source gives a null object, so play passes null for data that was never recorded.
// Otherwise count must match the arrays in source, since that many elements are read from each.
template <class Data, class Source>
std::unique_ptr<Data> copyData(const Source* source, uint32_t count) {
  return source ? std::make_unique<Data>(*source, count) : nullptr;
}

bool fastDisplay(const KvMfGeoRecordPlayer3d& player) { return player.isRealtimeDisplay() || player.isFastDisplay(); }

// Draws the diagonal of the extents into the player's entry geometry.
void drawDiagonal(const KvGeExtents3d& extents, KvMfGeoRecordPlayer3d& player) {
  // The diagonal goes to the entry geometry, not to the geometry a normal play receives. Without
  // one nothing is drawn.
  KvGiConveyorGeometry* entry = player.entryGeometry();
  if (!entry)
    return;
  const KvGePoint3d diagonal[2] = {extents.minPoint(), extents.maxPoint()};
  entry->polylineProc(2, diagonal, nullptr, nullptr, kKvGiNoMarker);
}

// Draws the vertices as one-pixel points.
void drawVertices(KvGiConveyorGeometry& geometry, uint32_t count, const KvGePoint3d* vertices) {
  constexpr int32_t kPointSize = 1;
  geometry.polypointProc(count, vertices, nullptr, nullptr, nullptr, nullptr, nullptr, kPointSize);
}

}  // namespace

KvMfPixelSize kvmfPixelSize(const KvGeExtents3d& extents, const KvMfGeoRecordPlayer3d& player) {
  // All eight corners: seen along its diagonal, a box's two extreme corners fall on one pixel.
  const KvGeMatrix3d& toDevice = player.modelToDevice();
  const KvGePoint3d& lo = extents.minPoint();
  const KvGePoint3d& hi = extents.maxPoint();
  KvGePoint3d min = toDevice * lo;
  KvGePoint3d max = min;
  // The bits of corner choose the coordinates: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
  // (hi.x, lo.y, hi.z). Corner 0 is lo, which min and max start from.
  for (int corner = 1; corner < 8; ++corner) {
    const KvGePoint3d p =
        toDevice * KvGePoint3d(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
  }
  // Pixels are whole; coordinates beyond 32 bits saturate instead of wrapping.
  auto pixel = [](double value) {
    // Only a NaN differs from itself. std::clamp would let it through, and converting it to an
    // integer is undefined.
    if (!(value == value))
      return int64_t{0};
    return static_cast<int64_t>(std::clamp(value, -2147483648.0, 2147483647.0));
  };
  KvMfPixelSize size;
  // The difference is taken in 64 bits because two saturated ends lie 4294967295 apart, more than
  // 32 bits hold; the result is then capped at INT32_MAX. Both ends are truncated first, so 10.9
  // to 13.1 measures 3 pixels.
  size.width = static_cast<int32_t>(std::min<int64_t>(std::llabs(pixel(max.x) - pixel(min.x)), INT32_MAX));
  size.height = static_cast<int32_t>(std::min<int64_t>(std::llabs(pixel(max.y) - pixel(min.y)), INT32_MAX));
  return size;
}

bool kvmfTinyExtentsRule(const KvGeExtents3d& extents, KvMfGeoRecordPlayer3d& player) {
  KvGiConveyorContext* context = player.targetDrawContext();
  if (!context || !kvmfViewOf(context))
    return false;
  const KvMfPixelSize size = kvmfPixelSize(extents, player);
  // This test comes before the diagonal, so in fast display a 2 x 2 primitive, with area 4, is
  // skipped rather than drawn.
  if (fastDisplay(player) && size.area() < kSkipArea)
    return true;
  // Both sides have to be small: 2 x 2 goes on to the diagonal, while 3 x 1 is played normally
  // although its area is less.
  if (size.width > kTinySide || size.height > kTinySide)
    return false;
  // A wide pen would draw the diagonal as a blob: it is drawn thin.
  if (player.targetPenWidth() >= kWidePen) {
    KvGiSubEntityTraits& traits = context->subEntityTraits();
    // The line weight is put back afterwards so that the following records keep their pen. Each
    // change is followed by onTraitsModified, which tells the context that its traits are
    // different now.
    const KvGiLineWeight saved = traits.lineWeight();
    traits.setLineWeight(KvGiLineWeight::k000);
    context->onTraitsModified();
    drawDiagonal(extents, player);
    traits.setLineWeight(saved);
    context->onTraitsModified();
  } else {
    drawDiagonal(extents, player);
  }
  return true;
}

KvMfShellRecord3d::KvMfShellRecord3d(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                     const int32_t* faceList, const KvGiEdgeData* edgeData,
                                     const KvGiFaceData* faceData, const KvGiVertexData* vertexData,
                                     KvGsMarker selectionMarker)
    : KvMfGeometryRecord3d(vertexCount, vertices), m_selectionMarker(selectionMarker) {
  copyFaceList(m_faceList, faceListSize, faceList);
  // The counts give the lengths of the attribute arrays: one edge entry for each vertex of each
  // loop, holes included, but one face entry for each positive loop only.
  const KvMfFaceListCounts counts = kvmfCountFaceList(faceListSize, faceList);
  m_edgeData = copyData<KvMfEdgeData>(edgeData, counts.edges);
  m_faceData = copyData<KvMfFaceData>(faceData, counts.faces);
  m_vertexData = copyData<KvMfVertexData>(vertexData, vertexCount);
  m_extents = kvmfExtentsOf(span());
}

bool KvMfShellRecord3d::play(KvGiConveyorGeometry& geometry, KvGiConveyorContext*) {
  geometry.shellProc(pointCount(), points(), static_cast<uint32_t>(m_faceList.size()), faceListData(m_faceList),
                     m_edgeData.get(), m_faceData.get(), m_vertexData.get());
  return true;
}

// Plays the whole shell between two draw operators. The first carries kind by the address of the
// parameter, so that pointer is good only during this call.
void KvMfShellRecord3d::playBracketed(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context, int32_t kind) {
  drawOperator(geometry, kSimplifiedBegin, &kind);
  play(geometry, context);
  drawOperator(geometry, kSimplifiedEnd);
}

bool KvMfShellRecord3d::playTiny(KvMfGeoRecordPlayer3d& player, int32_t width, int32_t height) {
  // The diagonal could not show colours that vary by vertex, so such a shell is not simplified
  // here.
  if (m_vertexData && m_vertexData->trueColors())
    return false;
  if (width > kTinySide || height > kTinySide)
    return false;
  KvGiConveyorGeometry* entry = player.entryGeometry();
  if (!entry)
    return false;
  KvGiConveyorContext* context = player.targetDrawContext();
  const bool edgeTraits = m_edgeData && (m_edgeData->colors() || m_edgeData->trueColors() || m_edgeData->layerIds());
  const bool faceTraits = m_faceData && (m_faceData->colors() || m_faceData->trueColors() ||
                                         m_faceData->transparency() || m_faceData->layerIds());
  // The bare diagonal needs a thin pen, a context, and no colours, layers or transparencies of
  // single edges or faces. Otherwise the complete shell is played in brackets, and the kind tells
  // whether it has visible edges.
  if (player.targetPenWidth() < kWidePen && !edgeTraits && !faceTraits && context) {
    drawOperator(*entry, kTinyLineBegin);
    drawDiagonal(m_extents, player);
    drawOperator(*entry, kTinyLineEnd);
    return true;
  }
  // A shell without edge data counts as having visible edges.
  const bool edges = !m_edgeData || m_edgeData->hasVisibleEdges();
  playBracketed(*entry, context, edges ? kSimplifiedTinyEdges : kSimplifiedTinyNoEdges);
  return true;
}

bool KvMfShellRecord3d::playShortcut(KvMfGeoRecordPlayer3d& player) {
  KvGiConveyorContext* context = player.targetDrawContext();
  if (!context)
    return false;
  const KvMfPixelSize size = kvmfPixelSize(m_extents, player);
  // Real-time display passes over the tiny form, so a 2 x 2 shell is skipped below by its area. In
  // the other fast display playTiny comes first and may draw that same shell. Outside both, the
  // tiny form is the only shortcut.
  if (!player.isRealtimeDisplay()) {
    if (playTiny(player, size.width, size.height))
      return true;
    if (!player.isFastDisplay())
      return false;
  }
  if (size.area() < kSkipArea)
    return true;
  if (pointCount() < kShellPointsMinimum)
    return false;
  KvGiConveyorGeometry* entry = player.entryGeometry();
  if (!entry)
    return false;
  // Points replace the shell once it has more vertices than pixels: 500 vertices on 20 x 20 = 400
  // pixels become points, while on 30 x 20 = 600 pixels the shell is played whole in brackets.
  if (pointCount() <= size.area())
    playBracketed(*entry, context, kSimplifiedFastShell);
  else
    drawVertices(*entry, pointCount(), points());
  return true;
}

KvMfMeshRecord3d::KvMfMeshRecord3d(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                                   const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                   const KvGiVertexData* vertexData)
    : KvMfGeometryRecord3d(kvmfCountMesh(rows, columns).vertices, vertices), m_rows(rows), m_columns(columns) {
  const KvMfMeshCounts counts = kvmfCountMesh(rows, columns);
  m_edgeData = copyData<KvMfEdgeData>(edgeData, counts.edges);
  m_faceData = copyData<KvMfFaceData>(faceData, counts.faces);
  m_vertexData = copyData<KvMfVertexData>(vertexData, counts.vertices);
  m_extents = kvmfExtentsOf(span());
}

bool KvMfMeshRecord3d::play(KvGiConveyorGeometry& geometry, KvGiConveyorContext*) {
  geometry.meshProc(m_rows, m_columns, points(), m_edgeData.get(), m_faceData.get(), m_vertexData.get());
  return true;
}

bool KvMfMeshRecord3d::playShortcut(KvMfGeoRecordPlayer3d& player) {
  if (kvmfTinyExtentsRule(m_extents, player))
    return true;
  // From here only a dense mesh in fast display can still be shortened. Unlike a shell it has no
  // bracketed form: 100 vertices on 10 x 10 pixels are not more than the area, so the mesh is
  // played normally.
  if (!fastDisplay(player) || pointCount() < kMeshPointsMinimum)
    return false;
  const KvMfPixelSize size = kvmfPixelSize(m_extents, player);
  KvGiConveyorGeometry* entry = player.entryGeometry();
  if (!entry || pointCount() <= size.area())
    return false;
  drawVertices(*entry, pointCount(), points());
  return true;
}

KvMfTtfRecord3d::KvMfTtfRecord3d(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                 const int32_t* faceList, const uint8_t* curveTypes, const KvGiFaceData* faceData)
    : KvMfGeometryRecord3d(vertexCount, vertices) {
  // There is one curve type for each vertex, so vertexCount is also the length of this array.
  // Without types the vector stays empty and play passes null.
  if (curveTypes && vertices)
    m_curveTypes.assign(curveTypes, curveTypes + vertexCount);
  copyFaceList(m_faceList, faceListSize, faceList);
  m_faceData = copyData<KvMfFaceData>(faceData, kvmfCountFaceList(faceListSize, faceList).faces);
  m_extents = kvmfExtentsOf(span());
}

bool KvMfTtfRecord3d::play(KvGiConveyorGeometry& geometry, KvGiConveyorContext*) {
  geometry.ttfPolyDrawProc(pointCount(), points(), static_cast<uint32_t>(m_faceList.size()), faceListData(m_faceList),
                           m_curveTypes.empty() ? nullptr : m_curveTypes.data(), m_faceData.get());
  return true;
}

// A glyph outline has no form as points; past the shared rule it is played normally, however dense
// it is.
bool KvMfTtfRecord3d::playShortcut(KvMfGeoRecordPlayer3d& player) { return kvmfTinyExtentsRule(m_extents, player); }
