/*
 * Works out which of a material's texture channels a shell uses, fills their per-vertex
 * coordinates and builds tangent frames from them. Coordinates come from one of two passes:
 * mapVertexTextureCoords handles the whole shell for raster images and supplied mapping
 * coordinates, while mapFaceTextureCoords projects face by face when the shell has no mapping
 * coordinates. Both write into the per-channel buffers that computeChannelTangents reads, so a
 * triangle's coordinates must be mapped before its tangents are computed. Buffers and tangent
 * scratch are reused from shell to shell, so results hold until the next call overwrites them.
 */
#include "renderer/vectorizer/KvTrVecMaterialChannels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/KvGiMaterialItem.h"
#include "renderer/vectorizer/KvTrVecShellInput.h"
#include "renderer/vectorizer/KvTrVecVectorizerFlags.h"

namespace {

// Below this the texture coordinates or the frame of a triangle degenerate.
constexpr double kDegenerateTolerance = 1e-10;

// Channel 0 has its bit in flagsA and channels 1 to 9 have theirs in flagsB, so the word to test
// depends on the channel.
bool channelActive(uint32_t channel, uint32_t flagsA, uint32_t flagsB) {
  return ((channel == 0 ? flagsA : flagsB) & kKvTrVecChannelBits[channel]) != 0;
}

bool anyChannelActive(uint32_t flagsA, uint32_t flagsB) {
  return (flagsA & KvTrVecFlagA::kChannel0) || (flagsB & KvTrVecFlagB::kChannels1To9);
}

}  // namespace

KvTrVecMaterialChannels::KvTrVecMaterialChannels() = default;

uint32_t KvTrVecMaterialChannels::queryMaterialChannels(int renderMode, uint32_t flagsA,
                                                        const KvGiMaterialItem* material) {
  if (renderMode < 3 || (flagsA & KvTrVecFlagA::kNoShading) || !material)
    return 0;
  const std::string_view codes =
      (flagsA & KvTrVecFlagA::kExtendedMaterials) ? kKvTrVecChannelCodes : kKvTrVecChannelCodes.substr(0, 2);
  // One bit per two-letter code: the full 20 letters give (1 << 10) - 1 = 0x3FF, and "df" alone
  // gives 1. The mask drops any bit the material reports beyond the codes asked for.
  const uint32_t known = (1u << (codes.size() / 2)) - 1;
  return material->queryChannels(codes, 0) & known;
}

const KvGiMapperItemEntry* KvTrVecMaterialChannels::channelMapperEntry(uint32_t channel, const KvGiMapperItem* mapper) {
  if (channel >= kKvTrVecChannelCount || !mapper)
    return nullptr;
  return mapper->channelEntry(channel);
}

// Grows but never shrinks, so after a larger shell the buffer is longer than the current vertex
// count and its tail holds old values. Code that needs the exact length has to cut the span
// itself.
void KvTrVecMaterialChannels::ensureSize(uint32_t channel, uint32_t vertexCount) {
  if (m_coords[channel].size() < vertexCount)
    m_coords[channel].resize(vertexCount);
}

void KvTrVecMaterialChannels::mapVertexTextureCoords(const KvTrVecShellInput& input, const KvGiMapperItem* mapper,
                                                     const KvTrVecRasterRows* raster) {
  const uint32_t vertexCount = uint32_t(input.vertices.size());
  // A raster image takes over channel 0 and ends the pass, so no other channel is sized or mapped
  // here.
  if (input.flagsA & KvTrVecFlagA::kRasterTexture) {
    if (!raster)
      return;
    ensureSize(0, vertexCount);
    const auto& a = raster->u;
    const auto& b = raster->v;
    for (uint32_t i = 0; i < vertexCount; ++i) {
      const KvGePoint3d& p = input.vertices[i];
      // v is flipped while u is not: with the default rows the point (0.25, 0.25, 0) gives u =
      // 0.25 and v = 1 - 0.25 = 0.75.
      m_coords[0][i] = {p.x * a[0] + p.y * a[1] + p.z * a[2] + a[3],
                        1.0 - (p.x * b[0] + p.y * b[1] + p.z * b[2] + b[3])};
    }
    return;
  }
  if (!anyChannelActive(input.flagsA, input.flagsB))
    return;
  const KvGiVertexData::TexCoord* mapping = input.vertexData ? input.vertexData->mappingCoords() : nullptr;
  for (uint32_t c = 0; c < kKvTrVecChannelCount; ++c) {
    if (!channelActive(c, input.flagsA, input.flagsB))
      continue;
    ensureSize(c, vertexCount);
    // The buffer is sized even when there is nothing to map yet, because mapFaceTextureCoords
    // fills it later when the mapping flag is clear.
    if (!(input.flagsA & KvTrVecFlagA::kMappingCoords) || !mapping)
      continue;
    if (const KvGiMapperItemEntry* entry = channelMapperEntry(c, mapper))
      entry->mapCoords({mapping, vertexCount}, std::span(m_coords[c]).first(vertexCount));
  }
}

void KvTrVecMaterialChannels::mapFaceTextureCoords(const KvTrVecShellInput& input, const KvGiMapperItem* mapper,
                                                   std::span<const int32_t> face, KvTrVecFaceListMode mode,
                                                   const KvGeVector3d& normal) {
  // Shells flagged with mapping coordinates belong to the whole-shell pass; projecting their faces
  // here would overwrite what it stored.
  if (input.flagsA & KvTrVecFlagA::kMappingCoords)
    return;
  const uint32_t vertexCount = uint32_t(input.vertices.size());
  const KvGeVector3d* vertexNormals = input.vertexData ? input.vertexData->normals() : nullptr;
  const KvGiOrientation orientation =
      input.vertexData ? input.vertexData->orientationFlag() : KvGiOrientation::kNoOrientation;
  for (uint32_t c = 0; c < kKvTrVecChannelCount; ++c) {
    if (!channelActive(c, input.flagsA, input.flagsB))
      continue;
    ensureSize(c, vertexCount);
    if (const KvGiMapperItemEntry* entry = channelMapperEntry(c, mapper))
      entry->mapCoords(input.vertices, m_coords[c], face, mode, normal, vertexNormals, orientation);
  }
}

void KvTrVecMaterialChannels::computeChannelTangents(const KvTrVecShellInput& input, const int32_t indices[3],
                                                     const KvGeVector3d& normal, uint32_t channel) {
  KvGePoint3d positions[3];
  KvTrVecTexCoord coords[3];
  KvGeVector3d normals[3];
  const KvGiVertexData* data = input.vertexData;
  const bool vertexNormals = (input.flagsA & KvTrVecFlagA::kVertexNormals) && data && data->normals();
  for (int k = 0; k < 3; ++k) {
    const size_t index = size_t(indices[k]);
    positions[k] = index < input.vertices.size() ? input.vertices[index] : KvGePoint3d();
    coords[k] = index < m_coords[channel].size() ? m_coords[channel][index] : KvTrVecTexCoord();
    normals[k] = normal;
    if (vertexNormals) {
      normals[k] = data->normals()[index];
      // Clockwise data flips the vertex normal unconditionally, counter-clockwise data only where
      // it points away from the face normal. With a face normal of (0, 0, 1), a counter-clockwise
      // (0, 0.6, -0.8) has dot product -0.8 and becomes (0, -0.6, 0.8).
      const KvGiOrientation orientation = data->orientationFlag();
      if (orientation == KvGiOrientation::kClockwise ||
          (orientation == KvGiOrientation::kCounterClockwise && normals[k].dotProduct(normal) < 0.0))
        normals[k] = -normals[k];
    }
  }
  KvGeVector3d tangents[3], binormals[3];
  makePerpendicularFrame(positions, coords, normals, tangents, binormals);
  // Each of the two channels owns six slots, three tangents and then three binormals. Corner 1's
  // binormal for channel 6 lands in 6 + 3 + 1 = 10, which is where binormal() looks for it.
  const uint32_t first = base(channel);
  for (int k = 0; k < 3; ++k) {
    m_tangents[first + k] = tangents[k];
    m_tangents[first + 3 + k] = binormals[k];
  }
}

KvGeVector3d KvTrVecMaterialChannels::textureSpaceAxes(const KvGePoint3d positions[3],
                                                       const KvTrVecTexCoord coords[3]) {
  const KvGeVector3d fallback(0.0, 1.0, 0.0);
  const double ds1 = coords[0].u - coords[2].u, dt1 = coords[0].v - coords[2].v;
  const double ds2 = coords[1].u - coords[2].u, dt2 = coords[1].v - coords[2].v;
  const KvGeVector3d e1 = positions[0] - positions[2], e2 = positions[1] - positions[2];
  // The determinant of the texture-space edges, zero when the three coordinates coincide or lie on
  // one line. t and b solve e1 = ds1 * t + dt1 * b and e2 = ds2 * t + dt2 * b, which needs a
  // division by d.
  const double d = ds1 * dt2 - ds2 * dt1;
  if (std::fabs(d) <= kDegenerateTolerance)
    return fallback;
  const KvGeVector3d t = (e1 * dt2 - e2 * dt1) / d;
  const KvGeVector3d b = (e2 * ds1 - e1 * ds2) / d;
  const KvGeVector3d n = t.crossProduct(b);
  // Equals the squared length of n, so it approaches zero when t and b are parallel or vanish, as
  // for a triangle whose corners lie on one line.
  const double det = t.dotProduct(b.crossProduct(n));
  if (std::fabs(det) <= kDegenerateTolerance)
    return fallback;
  const KvGeVector3d axis = KvGeVector3d(n.crossProduct(b).y, n.crossProduct(t).y, b.crossProduct(t).y) / det;
  return axis.normal();
}

// The incoming tangent is not read, only replaced. A binormal of (0, 1, 0) with normal (0, 0, 1)
// gives tangent (1, 0, 0) and leaves the binormal at (0, 1, 0).
void KvTrVecMaterialChannels::orthonormalizeFrame(KvGeVector3d& tangent, KvGeVector3d& binormal,
                                                  const KvGeVector3d& normal) {
  KvGeVector3d t = binormal.crossProduct(normal);
  if (!t.isZeroLength()) {
    t = t.normal();
    const KvGeVector3d b = normal.crossProduct(t);
    if (!b.isZeroLength()) {
      tangent = t;
      binormal = b.normal();
      return;
    }
  }
  // Reached when the binormal is parallel to the normal or has no length: any direction
  // perpendicular to the normal then serves as the tangent.
  tangent = normal.perpVector();
  binormal = normal.crossProduct(tangent).normal();
}

void KvTrVecMaterialChannels::makePerpendicularFrame(const KvGePoint3d positions[3], const KvTrVecTexCoord coords[3],
                                                     const KvGeVector3d normals[3], KvGeVector3d tangents[3],
                                                     KvGeVector3d binormals[3]) {
  // One axis is shared by the three corners; the frames differ only through each corner's own
  // normal.
  const KvGeVector3d axis = textureSpaceAxes(positions, coords);
  for (int k = 0; k < 3; ++k) {
    binormals[k] = axis;
    orthonormalizeFrame(tangents[k], binormals[k], normals[k]);
  }
}
