// The 8-byte element handle that every add of the element storage answers and every remove takes back, the
// primitive codes it carries and the dirty bits that pools raise for the renderer's uploads.
#pragma once

#include <cstdint>

// Little-endian, 8 bytes: {u32 index, u8 code, u8 flags, u8 block, u8 0}. Multi pools put the element's slot in
// `index` and its block in `block`; every other pool puts the place of the element's record (or the element itself)
// in its single buffer in `index`, and block 0. Bytes 6-7 read as one 16-bit word are the markers' block number,
// except for element attributes, where they carry the two line-weight bits.
struct KvTrElementHandle {
  uint32_t index = 0;
  uint8_t code = 0;
  uint8_t flags = 0;
  uint8_t block = 0;
  uint8_t high = 0;

  uint16_t blockWord() const { return static_cast<uint16_t>(block | (high << 8)); }
  friend bool operator==(const KvTrElementHandle&, const KvTrElementHandle&) = default;
};
static_assert(sizeof(KvTrElementHandle) == 8);

// The flag nibble that adds take from their caller; the storage never sets the bits above it.
constexpr uint8_t kKvTrHandleFlagNibble = 0x0F;

// 0xFFFFFFFF means none in every 32-bit element, block, mark and index field of the pools and markers.
constexpr uint32_t kKvTrNone = 0xFFFFFFFFu;

// The primitive code byte of a handle. The release routine of packed geometry dispatches on it: codes 2 to 69 name
// a remove (except the gaps and second halves below), everything else releases nothing.
enum class KvTrPrimitiveCode : uint8_t {
  kPoint3dA = 2,
  kLine3dA = 3,
  kPoint3dB = 4,
  kLine3dB = 5,
  kPolyPoint3d = 6,
  kPolyPoint3dVariant = 7,  // + variant bit
  kAnyPoint3d = 9,
  kAnyPoint3dVariant = 10,  // + variant bit
  kClosedAnyPoint3d = 11,
  kQuadPoint3dA = 12,
  kPoint2dA = 13,
  kLine2dA = 14,
  kPoint2dB = 15,
  kLine2dB = 16,
  kPolyPoint2d = 17,
  kPolyPoint2dVariant = 18,  // + variant bit
  kAnyPoint2d = 20,
  kAnyPoint2dVariant = 21,  // + variant bit
  kQuadPoint2dA = 23,
  kTriangle3dA = 25,
  kTriangle3dB = 26,
  kXlineOrRay3d = 27,
  kEllipse3d = 28,
  kEllipticArc3d = 29,
  kCurveSegment3d = 30,
  kSegmentWithParam3d = 31,
  kRow3d = 32,
  kCurvePiece3d = 37,
  kQuadPoint3dB = 38,
  kIndexedMeshPairFirst = 41,
  kIndexedMeshPairSecond = 42,
  kAttribMesh = 43,
  kNormalMeshPairFirst = 46,
  kNormalMeshPairSecond = 47,
  kPointColorRun = 51,
  kPointColorNormalRun = 52,
  kTriangle2dA = 53,
  kTriangle2dB = 54,
  kXlineOrRay2d = 55,
  kEllipse2d = 56,
  kEllipticArc2d = 57,
  kCurveSegment2d = 58,
  kSegmentWithParam2d = 59,
  kRow2d = 60,
  kCurvePiece2d = 65,
  kQuadPoint2dB = 66,
  kImage = 67,
  kTtfText = 68,
  kOleFrame = 69,
  kElementAttrib = 151,
  kLayerAttrib = 152,
  kMaterialAttrib = 153,
};

constexpr uint8_t kvTrCode(KvTrPrimitiveCode code) { return static_cast<uint8_t>(code); }

// What a block or buffer's dirty word records since the renderer last uploaded it. The renderer exchanges the word
// to 0 before it uploads, so that a change made during the upload raises the word again for the next one.
enum KvTrDirtyBit : uint32_t {
  kKvTrDirtyAdded = 1,
  kKvTrDirtyRemoved = 2,
  kKvTrDirtyChanged = 4,
  kKvTrDirtyNewMemory = 16,
  kKvTrDirtyReallocated = 32,
};
