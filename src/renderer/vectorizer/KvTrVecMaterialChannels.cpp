#include "renderer/vectorizer/KvTrVecMaterialChannels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/traits/KvGiMapper.h"
#include "renderer/vectorizer/KvTrVecShellInput.h"
#include "renderer/vectorizer/KvTrVecVectorizerFlags.h"

namespace {

// Below this the texture coordinates or the frame of a triangle degenerate.
constexpr double kDegenerateTolerance = 1e-10;

bool channelActive(uint32_t channel, uint32_t flagsA, uint32_t flagsB) {
  return ((channel == 0 ? flagsA : flagsB) & kKvTrVecChannelBits[channel]) != 0;
}

bool anyChannelActive(uint32_t flagsA, uint32_t flagsB) {
  return (flagsA & KvTrVecFlagA::kChannel0) || (flagsB & KvTrVecFlagB::kChannels1To9);
}

KvGePoint3d transformed(const std::array<double, 16>& m, double x, double y, double z) {
  return {m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
          m[8] * x + m[9] * y + m[10] * z + m[11]};
}

// Calls fn(vertex index) for every vertex a face lists.
template <class Fn>
void forEachFaceVertex(std::span<const int32_t> face, KvTrVecFaceListMode mode, Fn fn) {
  if (mode == KvTrVecFaceListMode::kIndices) {
    for (int32_t index : face)
      fn(index);
    return;
  }
  for (size_t i = 0; i < face.size();) {
    const size_t count = size_t(std::abs(int64_t(face[i])));
    for (size_t k = 1; k <= count && i + k < face.size(); ++k)
      fn(face[i + k]);
    i += 1 + count;
  }
}

}  // namespace

KvTrVecMapperChannelEntry::KvTrVecMapperChannelEntry(const KvGiMapper& mapper)
    : m_transform(mapper.transform()), m_projection(int32_t(mapper.projection())) {}

void KvTrVecMapperChannelEntry::mapVertices(std::span<const KvGiVertexData::TexCoord> mapping,
                                            std::span<KvTrVecTexCoord> out) const {
  const size_t count = std::min(mapping.size(), out.size());
  for (size_t i = 0; i < count; ++i) {
    const KvGePoint3d p = transformed(m_transform, mapping[i].u, mapping[i].v, mapping[i].w);
    out[i] = {p.x, p.y};
  }
}

// Positions are taken into texture space by the mapper's transform and projected there: planar along z, box onto
// the side the face turns most towards, cylinder and sphere around the z axis (u the angle over a full turn).
void KvTrVecMapperChannelEntry::mapFace(std::span<const KvGePoint3d> vertices, std::span<KvTrVecTexCoord> out,
                                        std::span<const int32_t> face, KvTrVecFaceListMode mode,
                                        const KvGeVector3d& normal, const KvGeVector3d*, KvGiOrientation) const {
  const auto projection = KvGiMapper::Projection(m_projection);
  const KvGePoint3d origin = transformed(m_transform, 0, 0, 0);
  const KvGePoint3d tip = transformed(m_transform, normal.x, normal.y, normal.z);
  const KvGeVector3d n = tip - origin;
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  forEachFaceVertex(face, mode, [&](int32_t index) {
    if (index < 0 || size_t(index) >= vertices.size() || size_t(index) >= out.size())
      return;
    const KvGePoint3d& v = vertices[size_t(index)];
    const KvGePoint3d p = transformed(m_transform, v.x, v.y, v.z);
    KvTrVecTexCoord uv{p.x, p.y};
    switch (projection) {
      case KvGiMapper::Projection::kBox:
        if (ax >= ay && ax >= az)
          uv = {p.y, p.z};
        else if (ay >= az)
          uv = {p.x, p.z};
        break;
      case KvGiMapper::Projection::kCylinder:
        uv = {std::atan2(p.y, p.x) / (2.0 * std::numbers::pi) + 0.5, p.z};
        break;
      case KvGiMapper::Projection::kSphere: {
        const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        uv = {std::atan2(p.y, p.x) / (2.0 * std::numbers::pi) + 0.5,
              r > 0.0 ? std::acos(std::clamp(p.z / r, -1.0, 1.0)) / std::numbers::pi : 0.0};
        break;
      }
      default:
        break;
    }
    out[size_t(index)] = uv;
  });
}

KvTrVecMaterialChannels::KvTrVecMaterialChannels() = default;

uint32_t KvTrVecMaterialChannels::queryMaterialChannels(int renderMode, uint32_t flagsA,
                                                        const KvTrVecMaterialChannelQuery* material) {
  if (renderMode < 3 || (flagsA & KvTrVecFlagA::kNoShading) || !material)
    return 0;
  const std::string_view codes =
      (flagsA & KvTrVecFlagA::kExtendedMaterials) ? kKvTrVecChannelCodes : kKvTrVecChannelCodes.substr(0, 2);
  const uint32_t known = (1u << (codes.size() / 2)) - 1;
  return material->queryChannels(codes, 0) & known;
}

const KvTrVecChannelMapperEntry* KvTrVecMaterialChannels::channelMapperEntry(uint32_t channel,
                                                                             const KvTrVecChannelMapper* mapper) {
  if (channel >= kKvTrVecChannelCount || !mapper)
    return nullptr;
  return mapper->channelEntry(channel);
}

void KvTrVecMaterialChannels::ensureSize(uint32_t channel, uint32_t vertexCount) {
  if (m_coords[channel].size() < vertexCount)
    m_coords[channel].resize(vertexCount);
}

void KvTrVecMaterialChannels::mapVertexTextureCoords(const KvTrVecShellInput& input, const KvTrVecChannelMapper* mapper,
                                                     const KvTrVecRasterRows* raster) {
  const uint32_t vertexCount = uint32_t(input.vertices.size());
  if (input.flagsA & KvTrVecFlagA::kRasterTexture) {
    if (!raster)
      return;
    ensureSize(0, vertexCount);
    const auto& a = raster->u;
    const auto& b = raster->v;
    for (uint32_t i = 0; i < vertexCount; ++i) {
      const KvGePoint3d& p = input.vertices[i];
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
    if (!(input.flagsA & KvTrVecFlagA::kMappingCoords) || !mapping)
      continue;
    if (const KvTrVecChannelMapperEntry* entry = channelMapperEntry(c, mapper))
      entry->mapVertices({mapping, vertexCount}, std::span(m_coords[c]).first(vertexCount));
  }
}

void KvTrVecMaterialChannels::mapFaceTextureCoords(const KvTrVecShellInput& input, const KvTrVecChannelMapper* mapper,
                                                   std::span<const int32_t> face, KvTrVecFaceListMode mode,
                                                   const KvGeVector3d& normal) {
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
    if (const KvTrVecChannelMapperEntry* entry = channelMapperEntry(c, mapper))
      entry->mapFace(input.vertices, m_coords[c], face, mode, normal, vertexNormals, orientation);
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
      const KvGiOrientation orientation = data->orientationFlag();
      if (orientation == KvGiOrientation::kClockwise ||
          (orientation == KvGiOrientation::kCounterClockwise && normals[k].dotProduct(normal) < 0.0))
        normals[k] = -normals[k];
    }
  }
  KvGeVector3d tangents[3], binormals[3];
  kvTrVecMakePerpendicularFrame(positions, coords, normals, tangents, binormals);
  const uint32_t first = base(channel);
  for (int k = 0; k < 3; ++k) {
    m_tangents[first + k] = tangents[k];
    m_tangents[first + 3 + k] = binormals[k];
  }
}

KvGeVector3d kvTrVecTextureSpaceAxes(const KvGePoint3d positions[3], const KvTrVecTexCoord coords[3]) {
  const KvGeVector3d fallback(0.0, 1.0, 0.0);
  const double ds1 = coords[0].u - coords[2].u, dt1 = coords[0].v - coords[2].v;
  const double ds2 = coords[1].u - coords[2].u, dt2 = coords[1].v - coords[2].v;
  const KvGeVector3d e1 = positions[0] - positions[2], e2 = positions[1] - positions[2];
  const double d = ds1 * dt2 - ds2 * dt1;
  if (std::fabs(d) <= kDegenerateTolerance)
    return fallback;
  const KvGeVector3d t = (e1 * dt2 - e2 * dt1) / d;
  const KvGeVector3d b = (e2 * ds1 - e1 * ds2) / d;
  const KvGeVector3d n = t.crossProduct(b);
  const double det = t.dotProduct(b.crossProduct(n));
  if (std::fabs(det) <= kDegenerateTolerance)
    return fallback;
  const KvGeVector3d axis = KvGeVector3d(n.crossProduct(b).y, n.crossProduct(t).y, b.crossProduct(t).y) / det;
  return axis.normal();
}

void kvTrVecOrthonormalizeFrame(KvGeVector3d& tangent, KvGeVector3d& binormal, const KvGeVector3d& normal) {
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
  tangent = normal.perpVector();
  binormal = normal.crossProduct(tangent).normal();
}

void kvTrVecMakePerpendicularFrame(const KvGePoint3d positions[3], const KvTrVecTexCoord coords[3],
                                   const KvGeVector3d normals[3], KvGeVector3d tangents[3], KvGeVector3d binormals[3]) {
  const KvGeVector3d axis = kvTrVecTextureSpaceAxes(positions, coords);
  for (int k = 0; k < 3; ++k) {
    binormals[k] = axis;
    kvTrVecOrthonormalizeFrame(tangents[k], binormals[k], normals[k]);
  }
}
