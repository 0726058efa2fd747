// The elements as they lie in GPU memory: the metafile reader uploads blocks byte for byte and the shaders read
// these layouts, so none of them has padding (doubles are packed on 4-byte boundaries) and each size is pinned.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"

#pragma pack(push, 4)

// A vertex: the point and one 32-bit word (the attribute word, or an angle or parameter word).
struct GlVertex3d {
  double x, y, z;
  uint32_t word;
};
struct GlVertex2d {
  double x, y;
  uint32_t word;
};

template <class P>
struct GlVertexOf;
template <>
struct GlVertexOf<KvGePoint3d> {
  using Type = GlVertex3d;
};
template <>
struct GlVertexOf<KvGePoint2d> {
  using Type = GlVertex2d;
};
template <class P>
using GlVertex = typename GlVertexOf<P>::Type;

template <class P, int N>
struct GlEleVertices {
  GlVertex<P> v[N];
};
template <class P>
struct GlEle1Point : GlEleVertices<P, 1> {};
template <class P>
struct GlEle2Point : GlEleVertices<P, 2> {};
template <class P>
struct GlEle3Point : GlEleVertices<P, 3> {};
template <class P>
struct GlEleDyn2Point : GlEleVertices<P, 2> {};
template <class P>
struct GlEleDyn3Point : GlEleVertices<P, 3> {};

// Four control points, each followed by one double (w).
struct GlDynPoint3d {
  double x, y, z, w;
};
struct GlDynPoint2d {
  double x, y, w;
};
template <class P>
struct GlEleDyn4Point;
template <>
struct GlEleDyn4Point<KvGePoint3d> {
  GlDynPoint3d p[4];
};
template <>
struct GlEleDyn4Point<KvGePoint2d> {
  GlDynPoint2d p[4];
};

// A row: its two end points, the caller's 8-byte parameter, the attribute word (the row value of the markers) and
// twice the count it was stored with (its vertex count).
template <class P>
struct GlEleDynRow {
  P start;
  P end;
  uint8_t parameter[8];
  uint32_t attribute;
  uint32_t vertexCount;
};

template <class P, int N>
struct GlEleNPoint {
  P points[N];
};

// A glyph: the first three rows of its 4 x 4 transform column by column (m00 m10 m20 m01 ... m23), the attribute
// word and its entry in the glyph atlas.
struct TextData {
  double matrix[12];
  uint32_t attribute;
  uint32_t atlasEntry;
};

// 16 bytes an item of an image's item array; the pool keeps its own copy of the array.
struct GlImageItem {
  uint8_t bytes[16];
};
struct GlEleImageData {
  uint8_t description[80];
  GlImageItem* items;
  uint32_t itemCount;
  uint32_t callerWord;
};

struct GlEleOleData {
  uint8_t bytes[88];
};

struct GlElementAttrib {
  uint32_t flags;
  uint32_t color;
  uint32_t wordA;
  uint32_t lineWeight;
  uint32_t wordB;
};

namespace GlPool {

// Vertices of the coloured point runs, copied as the caller lays them out.
struct PointColorData {
  double x, y, z;
  uint32_t color;
};
struct PointColorNormalData {
  double x, y, z;
  uint32_t color;
  float nx, ny, nz;
};
// A vertex of the attribute mesh: the point, then the first attribute float of the vertex and the block of the
// attribute run (written by the pool), then a word of the caller's.
struct FaceAttrVertexData {
  double x, y, z;
  uint32_t attributeOffset;
  uint32_t attributeBlock;
  uint32_t word;
};
struct FloatNormalData {
  float x, y, z;
};

}  // namespace GlPool

#pragma pack(pop)

static_assert(sizeof(GlVertex3d) == 28 && sizeof(GlVertex2d) == 20);
static_assert(sizeof(GlEle1Point<KvGePoint3d>) == 28 && sizeof(GlEle1Point<KvGePoint2d>) == 20);
static_assert(sizeof(GlEle2Point<KvGePoint3d>) == 56 && sizeof(GlEle2Point<KvGePoint2d>) == 40);
static_assert(sizeof(GlEle3Point<KvGePoint3d>) == 84 && sizeof(GlEle3Point<KvGePoint2d>) == 60);
static_assert(sizeof(GlEleDyn4Point<KvGePoint3d>) == 128 && sizeof(GlEleDyn4Point<KvGePoint2d>) == 96);
static_assert(sizeof(GlEleDynRow<KvGePoint3d>) == 64 && sizeof(GlEleDynRow<KvGePoint2d>) == 48);
static_assert(sizeof(GlEleNPoint<KvGePoint3d, 128>) == 3072 && sizeof(GlEleNPoint<KvGePoint2d, 128>) == 2048);
static_assert(sizeof(GlEleNPoint<KvGePoint3d, 4>) == 96 && sizeof(GlEleNPoint<KvGePoint2d, 4>) == 64);
static_assert(sizeof(TextData) == 104);
static_assert(sizeof(GlEleImageData) == 96 && sizeof(GlEleOleData) == 88 && sizeof(GlElementAttrib) == 20);
static_assert(sizeof(GlPool::PointColorData) == 28 && sizeof(GlPool::PointColorNormalData) == 40);
static_assert(sizeof(GlPool::FaceAttrVertexData) == 36 && sizeof(GlPool::FloatNormalData) == 12);
