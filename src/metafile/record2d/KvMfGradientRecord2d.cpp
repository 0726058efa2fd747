/*
 * Packs, checks and plays triangles shaded by their vertex colours, all held in one buffer block.
 * Filling the block from arrays and reading it from a stream lead to the same layout, and the
 * accessors find the colours and triangles from the vertex count in its header, so the header must
 * be in place before they are used. Playing maps the vertices to pixels, joins them with their
 * colours and hands them to the output with the index triples. The variant with extents first
 * tests whether it has shrunk too far for that.
 */
#include "metafile/record2d/KvMfGradientRecord2d.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "metafile/base/KvMfTransformSet2d.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "util/KvVector.h"

namespace {

constexpr int32_t kHeaderBytes = 8;

}  // namespace

bool KvMfGradientRecord2d::set(int32_t vertexCount, const KvGePoint3d* vertices, const KvMfGradientColor* colors,
                               int32_t triangleCount, const KvddGradientTriangle* triangles) {
  // With 3 vertices and 1 triangle this is 8 + 96 + 12 = 116 bytes: points at 8, colours at 80,
  // the triangle at 104.
  const int32_t bytes = kHeaderBytes + 32 * vertexCount + 12 * triangleCount;
  if (!resizeBytes(bytes))
    return false;
  auto* block = static_cast<uint8_t*>(buffer());
  std::memcpy(block, &vertexCount, 4);
  std::memcpy(block + 4, &triangleCount, 4);
  std::memcpy(block + kHeaderBytes, vertices, 24 * size_t(vertexCount));
  std::memcpy(block + kHeaderBytes + 24 * vertexCount, colors, 8 * size_t(vertexCount));
  std::memcpy(block + kHeaderBytes + 32 * vertexCount, triangles, 12 * size_t(triangleCount));
  return true;
}

bool KvMfGradientRecord2d::readFrom(KvMfByteStream& stream) {
  std::vector<uint8_t> block;
  if (!kvMfReadBlock(stream, block, 1) || block.size() < size_t(kHeaderBytes))
    return false;
  int32_t vertices = 0;
  int32_t triangles = 0;
  std::memcpy(&vertices, block.data(), 4);
  std::memcpy(&triangles, block.data() + 4, 4);
  // The signs are tested first, so that a negative count cannot turn into a huge size_t; then the
  // block must have exactly the size its counts call for.
  if (vertices < 0 || triangles < 0 ||
      block.size() != size_t(kHeaderBytes) + 32 * size_t(vertices) + 12 * size_t(triangles))
    return false;
  const uint8_t* indices = block.data() + kHeaderBytes + 32 * size_t(vertices);
  for (size_t i = 0; i < 3 * size_t(triangles); ++i) {
    uint32_t index = 0;
    std::memcpy(&index, indices + 4 * i, 4);
    // Compared unsigned, so an index stored as a negative number is refused too. play() passes the
    // triples on without a test of its own.
    if (index >= uint32_t(vertices))
      return false;
  }
  // Adopted only after every test, so a refused block does not replace what the record holds.
  return adoptBlock(block);
}

bool KvMfGradientRecordOpt2d::readFrom(KvMfByteStream& stream) {
  if (!KvMfGradientRecord2d::readFrom(stream))
    return false;
  // Fresh extents, so that nothing of an earlier read stays in them.
  extents = KvMfExtents2d();
  kvMfExtentsOfPoints(extents, vertexCount(), vertices());
  return true;
}

int32_t KvMfGradientRecord2d::vertexCount() const {
  int32_t count = 0;
  // A record not yet filled counts 0 vertices, and play() then returns before it touches the
  // arrays.
  if (buffer() && byteCount() >= kHeaderBytes)
    std::memcpy(&count, buffer(), 4);
  return count;
}

int32_t KvMfGradientRecord2d::triangleCount() const {
  int32_t count = 0;
  if (buffer() && byteCount() >= kHeaderBytes)
    std::memcpy(&count, static_cast<const uint8_t*>(buffer()) + 4, 4);
  return count;
}

const KvGePoint3d* KvMfGradientRecord2d::vertices() const {
  return reinterpret_cast<const KvGePoint3d*>(static_cast<const uint8_t*>(buffer()) + kHeaderBytes);
}

const KvMfGradientColor* KvMfGradientRecord2d::colors() const {
  return reinterpret_cast<const KvMfGradientColor*>(static_cast<const uint8_t*>(buffer()) + kHeaderBytes +
                                                    24 * vertexCount());
}

const KvddGradientTriangle* KvMfGradientRecord2d::triangles() const {
  return reinterpret_cast<const KvddGradientTriangle*>(static_cast<const uint8_t*>(buffer()) + kHeaderBytes +
                                                       32 * vertexCount());
}

void KvMfGradientRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  KvddPixelOutput2d* output = player.output();
  const int32_t count = vertexCount();
  if (!output || !player.transforms() || count < 1 || triangleCount() < 1)
    return;
  constexpr int32_t kStackVertices = 256;
  KvddGradientVertex stackVertices[kStackVertices];
  KvVector<KvddGradientVertex> heapVertices;
  KvddGradientVertex* out = stackVertices;
  // Up to 256 vertices stay on the stack; 257 take a heap array of 512, and 600 one of 600.
  if (count > kStackVertices) {
    heapVertices.resize(std::max(count, 512));
    out = heapVertices.data();
  }
  const auto& transform = player.transforms()->active();
  const KvGePoint3d* points = vertices();
  const KvMfGradientColor* shades = colors();
  for (int32_t i = 0; i < count; ++i) {
    const KvddPoint pixel = transform.toPixelInt(points[i]);
    out[i] = {pixel.x, pixel.y, shades[i].red, shades[i].green, shades[i].blue, shades[i].alpha};
  }
  output->gradientFill(std::span<const KvddGradientVertex>(out, size_t(count)),
                       std::span(triangles(), size_t(triangleCount())));
}

void KvMfGradientRecordOpt2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  // The extents must already cover the vertices: readFrom() computes them, while set() leaves them
  // as they are.
  if (kvMfCollapsedToPixels(extents, player, kvMfCollapseLevel(vertexCount())))
    return;
  KvMfGradientRecord2d::play(player);
}
