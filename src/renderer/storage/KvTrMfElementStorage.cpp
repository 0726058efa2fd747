// Construction, clearing and destruction of the element storage, its runtime class, and the code table that ties
// primitive codes to pools.
#include "renderer/storage/KvTrMfElementStorage.h"

#include "kvbase/rx/basics/KvSmartPtr.h"

// Maps a primitive code to the pool that holds it and uses that map to send a mixed array of
// handles to the matching remove calls. The map is a 256-entry table built at compile time, so a
// lookup is a single index and depends on no start-up order. Bulk release works through the
// element interface, so it serves whatever implements that interface, not just this storage.
// Clearing and destruction share one path, which frees the mark buffers first and the pool memory
// second.
KVGS_DEFINE_MEMBERS(KvTrMfElementStorage)

KvRxObject* KvTrMfElementStorage::pseudoConstructor() { return new KvRxObjectImpl<KvTrMfElementStorage>(); }

// Thirteen pools take explicit numbers, the same for a 3D pool and its 2D twin; the others are
// default constructed. The list follows the declaration order, which decides the order of
// construction whatever is written here.
KvTrElementPools::KvTrElementPools()
    : point3d(2048, 2),
      point2d(2048, 2),
      line3d(65536, 1),
      line2d(65536, 1),
      triangle3d(16384, 2),
      triangle2d(16384, 2),
      dyn2Point3d(4096, 2),
      dyn2Point2d(4096, 2),
      dyn3Point3d(2048, 2),
      dyn3Point2d(2048, 2),
      dyn4Point3d(2048, 2),
      dyn4Point2d(2048, 2),
      text(4096, 2) {}

// The pointers refer to the members themselves, so they hold only while this object lives. The
// array size must match the list: with a size too large, the spare entries would be null and
// releaseAll would dereference them.
std::array<GlPool::MarkerBase*, 28> KvTrElementPools::markers() {
  return {&point3d,          &point2d,     &line3d,      &line2d,      &triangle3d,  &triangle2d, &dyn2Point3d,
          &dyn2Point2d,      &dyn3Point3d, &dyn3Point2d, &dyn4Point3d, &dyn4Point2d, &row3d,      &row2d,
          &polyPoint3d,      &polyPoint2d, &quadPoint3d, &quadPoint2d, &anyPoint3d,  &anyPoint2d, &pointColor,
          &pointColorNormal, &indexedMesh, &attribMesh,  &normalMesh,  &image,       &text,       &ole};
}

void KvTrElementPools::releaseAll() {
  // Mark buffers go in a pass of their own, before the pool memory that the calls below free.
  for (GlPool::MarkerBase* marker : markers())
    GlPool::kvTrMfReleaseMarkBuffers(*marker);
  point3d.release();
  point2d.release();
  line3d.release();
  line2d.release();
  triangle3d.release();
  triangle2d.release();
  dyn2Point3d.release();
  dyn2Point2d.release();
  dyn3Point3d.release();
  dyn3Point2d.release();
  dyn4Point3d.release();
  dyn4Point2d.release();
  row3d.release();
  row2d.release();
  anyPoint3d.release();
  anyPoint2d.release();
  polyPoint3d.release();
  polyPoint2d.release();
  quadPoint3d.release();
  quadPoint2d.release();
  indexedMesh.release();
  attribMesh.release();
  normalMesh.release();
  // This pool and ole are released through their buffer member. The loop above did not touch this
  // one, as it has no marker.
  elementAttrib.buffer.release();
  image.release();
  text.release();
  ole.buffer.release();
  pointColor.release();
  pointColorNormal.release();
}

KvTrMfElementStorage::KvTrMfElementStorage() = default;

// Goes to the pools directly, because a virtual clearAll called from here would not reach an
// override in a derived class. The pools are still alive in this body and are destroyed right
// after it.
KvTrMfElementStorage::~KvTrMfElementStorage() { m_pools.releaseAll(); }

void KvTrMfElementStorage::clearAll() { m_pools.releaseAll(); }

namespace {

struct CodeRow {
  KvTrPoolId pool;
  // Places left out of a row are filled with 0, so code 0 can never be given to a pool. The row of
  // kAnyPoint3d uses all six places and has no closing 0.
  std::array<uint8_t, 6> codes;  // ends at the first 0
};

constexpr auto makeCodeTable() {
  using enum KvTrPoolId;
  // The 2D codes mirror the 3D ones by a fixed shift: 2 to 12 become 13 to 23 (plus 11), and 25 to
  // 38 become 53 to 66 (plus 28). Line codes 3 and 5 thus give 14 and 16, and quad code 38 gives
  // 66. Code 50 has no 2D twin.
  const CodeRow rows[] = {
      {kPoint3d, {2, 4}},
      {kPoint2d, {13, 15}},
      {kLine3d, {3, 5}},
      {kLine2d, {14, 16}},
      {kTriangle3d, {25, 26}},
      {kTriangle2d, {53, 54}},
      {kDyn2Point3d, {27, 31}},
      {kDyn2Point2d, {55, 59}},
      {kDyn3Point3d, {28, 29}},
      {kDyn3Point2d, {56, 57}},
      {kDyn4Point3d, {30, 37}},
      {kDyn4Point2d, {58, 65}},
      {kRow3d, {32}},
      {kRow2d, {60}},
      {kPolyPoint3d, {6, 7, 8, 33, 35}},
      {kPolyPoint2d, {17, 18, 19, 61, 63}},
      {kQuadPoint3d, {12, 38}},
      {kQuadPoint2d, {23, 66}},
      {kAnyPoint3d, {9, 10, 11, 34, 36, 50}},
      {kAnyPoint2d, {20, 21, 22, 62, 64}},
      {kPointColor, {51}},
      {kPointColorNormal, {52}},
      {kIndexedMesh, {39, 40, 41, 42, 48}},
      {kAttribMesh, {43}},
      {kNormalMesh, {44, 45, 46, 47}},
      {kImage, {67}},
      {kText, {68}},
      {kOle, {69}},
      {kElementAttrib, {151}},
  };
  // Value initialisation sets every entry to kNone, which relies on kNone being the enumerator
  // with value 0. If a code stood in two rows, the later row would win.
  std::array<KvTrPoolId, 256> table{};
  for (const CodeRow& row : rows)
    for (uint8_t code : row.codes)
      if (code)
        table[code] = row.pool;
  return table;
}

constexpr std::array<KvTrPoolId, 256> kPoolOfCode = makeCodeTable();

}  // namespace

KvTrPoolId kvTrPoolOfCode(uint8_t code) { return kPoolOfCode[code]; }

void kvTrMfRemoveElements(KvTrMetafileElements& e, std::span<const KvTrElementHandle> handles) {
  using C = KvTrPrimitiveCode;
  for (size_t i = 0; i < handles.size(); ++i) {
    const KvTrElementHandle& h = handles[i];
    const uint8_t code = h.code;
    // This test drops 151 before the lookup. Codes 24 and 49 pass it and end in the kNone case.
    if (code < 2 || code > 69)
      continue;
    switch (kvTrPoolOfCode(code)) {
      case KvTrPoolId::kPoint3d:
        e.removePoint3dA(h);
        break;
      case KvTrPoolId::kPoint2d:
        e.removePoint2dA(h);
        break;
      case KvTrPoolId::kLine3d:
        e.removeLine3dA(h);
        break;
      case KvTrPoolId::kLine2d:
        e.removeLine2dA(h);
        break;
      case KvTrPoolId::kTriangle3d:
        e.removeTriangle3dA(h);
        break;
      case KvTrPoolId::kTriangle2d:
        e.removeTriangle2dA(h);
        break;
      case KvTrPoolId::kDyn2Point3d:
        e.removeXlineOrRay3d(h);
        break;
      case KvTrPoolId::kDyn2Point2d:
        e.removeXlineOrRay2d(h);
        break;
      case KvTrPoolId::kDyn3Point3d:
        // Ellipses and elliptic arcs share one pool, so the pool id alone can't pick the remove
        // and the code has to decide.
        code == kvTrCode(C::kEllipse3d) ? e.removeEllipse3d(h) : e.removeEllipticArc3d(h);
        break;
      case KvTrPoolId::kDyn3Point2d:
        code == kvTrCode(C::kEllipse2d) ? e.removeEllipse2d(h) : e.removeEllipticArc2d(h);
        break;
      case KvTrPoolId::kDyn4Point3d:
        e.removeCurveSegment3d(h);
        break;
      case KvTrPoolId::kDyn4Point2d:
        e.removeCurveSegment2d(h);
        break;
      case KvTrPoolId::kRow3d:
        e.removeRow3d(h);
        break;
      case KvTrPoolId::kRow2d:
        e.removeRow2d(h);
        break;
      case KvTrPoolId::kPolyPoint3d:
        e.removePolyPoint3dCoded(code, h);
        break;
      case KvTrPoolId::kPolyPoint2d:
        e.removePolyPoint2dCoded(code, h);
        break;
      case KvTrPoolId::kQuadPoint3d:
        e.removeQuadPoint3dA(h);
        break;
      case KvTrPoolId::kQuadPoint2d:
        e.removeQuadPoint2dA(h);
        break;
      case KvTrPoolId::kAnyPoint3d:
        e.removeAnyPoint3dCoded(code, h);
        break;
      case KvTrPoolId::kAnyPoint2d:
        e.removeAnyPoint2dCoded(code, h);
        break;
      case KvTrPoolId::kPointColor:
        e.removePointColorRun(h);
        break;
      case KvTrPoolId::kPointColorNormal:
        e.removePointColorNormalRun(h);
        break;
      case KvTrPoolId::kIndexedMesh:
        // For handles coded 39, 41, 42, 44 the first goes alone, the second takes the third with
        // it, and the extra step of i moves on to 44. The following handle is taken whatever its
        // code is. A first half at the end of the array has no partner and is passed over.
        if (code == kvTrCode(C::kIndexedMeshPairFirst)) {
          if (i + 1 < handles.size()) {
            e.removeIndexedMeshPair(h, handles[i + 1], code, handles[i + 1].code);
            ++i;
          }
        } else if (code != kvTrCode(C::kIndexedMeshPairSecond)) {
          e.removeIndexedMesh(code, h);
        }
        break;
      case KvTrPoolId::kAttribMesh:
        e.removeAttribMesh(h);
        break;
      case KvTrPoolId::kNormalMesh:
        if (code == kvTrCode(C::kNormalMeshPairFirst)) {
          if (i + 1 < handles.size()) {
            e.removeNormalMeshPair(h, handles[i + 1], code, handles[i + 1].code);
            ++i;
          }
        } else if (code != kvTrCode(C::kNormalMeshPairSecond)) {
          // Reached by codes 44 and 45; a second half met on its own is passed over, since the
          // pair call covers both halves.
          e.removeNormalMesh(code, h);
        }
        break;
      case KvTrPoolId::kImage:
        e.removeImage(h);
        break;
      case KvTrPoolId::kText:
        e.removeTtfText(h);
        break;
      case KvTrPoolId::kOle:
        e.removeOleFrame(h);
        break;
      case KvTrPoolId::kElementAttrib:
      case KvTrPoolId::kNone:
        break;
    }
  }
}
