// Small value types shared by every graphics-interface header: selection markers, arc and fill kinds, regeneration
// types, line weights, and the opaque database handle that traits and drawables refer to.
#pragma once

#include <cstdint>

// A database object's handle as the graphics interface sees it. The database library defines the class; the
// interface only stores and compares the pointers (null means no object, e.g. the continuous line type).
class KvDbStub;
using KvGiObjectId = KvDbStub*;

// A sub-entity selection marker. Markers of 1 and above name a sub-entity of the drawable being drawn.
using KvGsMarker = intptr_t;
constexpr KvGsMarker kKvGiNoMarker = -1;
constexpr KvGsMarker kKvGiNullMarker = 0;

// How an arc is closed when it is filled or drawn.
enum class KvGiArcType : int32_t {
  kSimple = 0,  // the curve alone
  kSector = 1,  // closed through the centre
  kChord = 2,   // closed by the chord between its ends
};

// The fill switch of the sub-entity traits.
enum class KvGiFillType : int32_t {
  kFillAlways = 1,
  kFillNever = 2,
};

// What a regeneration produces the geometry for.
enum class KvGiRegenType : int32_t {
  kInvalid = 0,
  kStandardDisplay = 2,
  kHideOrShade = 3,
  kRender = 4,
  kForExplode = 5,
  kBoundingBox = 7,
};

// Line weights in hundredths of a millimetre; the negative values defer to the layer, the block or the default.
enum class KvGiLineWeight : int32_t {
  kByLayer = -1,
  kByBlock = -2,
  kByDefault = -3,
  k000 = 0,
  k005 = 5,
  k009 = 9,
  k013 = 13,
  k015 = 15,
  k018 = 18,
  k020 = 20,
  k025 = 25,
  k030 = 30,
  k035 = 35,
  k040 = 40,
  k050 = 50,
  k053 = 53,
  k060 = 60,
  k070 = 70,
  k080 = 80,
  k090 = 90,
  k100 = 100,
  k106 = 106,
  k120 = 120,
  k140 = 140,
  k158 = 158,
  k200 = 200,
  k211 = 211,
};

// Which way the vertices of a shell face run when seen against its normal.
enum class KvGiOrientation : int32_t {
  kCounterClockwise = 0,
  kClockwise = 1,
  kNoOrientation = 2,
};

// Per-edge and per-face visibility.
enum class KvGiVisibility : uint8_t {
  kInvisible = 0,
  kVisible = 1,
  kSilhouette = 2,
};

// What a deviation is measured for; curves are broken so that no chord strays further than the deviation.
enum class KvGiDeviationType : int32_t {
  kMaxDevForCircle = 0,
  kMaxDevForCurve = 1,
  kMaxDevForBoundary = 2,
  kMaxDevForIsoline = 3,
  kMaxDevForFacet = 4,
};
constexpr int kKvGiDeviationTypeCount = 5;
