// The texture channels of a shaded shell: which of the material's ten channels the renderer can use, each channel's
// texture coordinates per vertex (from the vertex data's mapping coordinates through the material's mapper, from the
// mapper's projection of each face, or from a raster image's placement), and the tangent frames of the two channels
// that perturb normals (2 "bm" and 6 "nm").
//
// Channels are numbered 0 to 9; channel c is named by the letters 2c and 2c + 1 of kKvTrVecChannelCodes. Texture
// coordinates are (u, v) in texture space, one pair per vertex index of the shell.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/KvGiMapperItem.h"
#include "kvbase/gi/KvGiPrimitiveData.h"

class KvGiMaterialItem;
struct KvTrVecShellInput;

inline constexpr std::string_view kKvTrVecChannelCodes = "dfocbmscrfesnmrhcorl";
inline constexpr uint32_t kKvTrVecChannelCount = 10;
// The channels whose corners carry a tangent frame.
inline constexpr uint32_t kKvTrVecBumpChannel = 2;
inline constexpr uint32_t kKvTrVecNormalMapChannel = 6;

using KvTrVecTexCoord = KvGiMapperItemEntry::TexCoord;
using KvTrVecFaceListMode = KvGiMapperItemEntry::FaceListMode;

// The rows of a raster image's texture transform: u = P . (a1, a2, a3) + a4, v = 1 - (P . (b1, b2, b3) + b4).
struct KvTrVecRasterRows {
  std::array<double, 4> u = {1.0, 0.0, 0.0, 0.0};
  std::array<double, 4> v = {0.0, 1.0, 0.0, 0.0};
};

class KvTrVecMaterialChannels {
 public:
  KvTrVecMaterialChannels();

  // The mask of active channels for a shell in the given render mode: none below render mode 3, without shading,
  // or without a material; otherwise the material's answer for all ten codes (extended materials) or for "df".
  static uint32_t queryMaterialChannels(int renderMode, uint32_t flagsA, const KvGiMaterialItem* material);
  // The mapper item's entry for a channel; null outside 0-9 or without a mapper item.
  static const KvGiMapperItemEntry* channelMapperEntry(uint32_t channel, const KvGiMapperItem* mapper);

  // Fills the active channels' coordinates for the whole shell where that can be done before its faces are walked:
  // a raster image's placement for channel 0, or the vertex data's mapping coordinates through each channel's entry.
  void mapVertexTextureCoords(const KvTrVecShellInput& input, const KvGiMapperItem* mapper,
                              const KvTrVecRasterRows* raster);
  // Fills the active channels' coordinates of one face's vertices from their positions.
  void mapFaceTextureCoords(const KvTrVecShellInput& input, const KvGiMapperItem* mapper, std::span<const int32_t> face,
                            KvTrVecFaceListMode mode, const KvGeVector3d& normal);

  // The coordinates of channel c (at least as many as the shell's vertices once mapped).
  std::span<const KvTrVecTexCoord> coords(uint32_t channel) const { return m_coords[channel]; }
  std::span<KvTrVecTexCoord> coords(uint32_t channel) { return m_coords[channel]; }
  void ensureSize(uint32_t channel, uint32_t vertexCount);

  // Computes the tangent frames of one triangle for channel 2 or 6 into the tangent scratch.
  void computeChannelTangents(const KvTrVecShellInput& input, const int32_t indices[3], const KvGeVector3d& normal,
                              uint32_t channel);
  // The axis from which a triangle's tangent frames are built: from its positions and texture coordinates, or
  // (0, 1, 0) when the coordinates or the frame degenerate.
  static KvGeVector3d textureSpaceAxes(const KvGePoint3d positions[3], const KvTrVecTexCoord coords[3]);
  // Rebuilds a tangent and binormal around a normal, starting from the binormal.
  static void orthonormalizeFrame(KvGeVector3d& tangent, KvGeVector3d& binormal, const KvGeVector3d& normal);
  // One tangent and binormal per corner.
  static void makePerpendicularFrame(const KvGePoint3d positions[3], const KvTrVecTexCoord coords[3],
                                     const KvGeVector3d normals[3], KvGeVector3d tangents[3],
                                     KvGeVector3d binormals[3]);

  // Corner k's tangent and binormal of the last computation for the channel.
  const KvGeVector3d& tangent(uint32_t channel, uint32_t corner) const { return m_tangents[base(channel) + corner]; }
  const KvGeVector3d& binormal(uint32_t channel, uint32_t corner) const {
    return m_tangents[base(channel) + 3 + corner];
  }

 private:
  static uint32_t base(uint32_t channel) { return channel == kKvTrVecNormalMapChannel ? 6 : 0; }

  std::array<std::vector<KvTrVecTexCoord>, kKvTrVecChannelCount> m_coords;
  std::array<KvGeVector3d, 12> m_tangents;
};
