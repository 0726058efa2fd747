/*
 * Computes texture coordinates for a material's channels and holds the entries that do it.
 * setMappers stores the material's mappers and builds one entry from each; setEntityMapper
 * rebuilds the entries from that stored list, so the list alone decides how many channels there
 * are. Both mapCoords overloads send their input through the entry's transform, and the one that
 * takes positions then projects the result. A pointer from channelEntry holds only until the next
 * rebuild.
 */
#include "kvbase/gi/KvGiMapperItem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace {

KvRxObject* newMapperItem() { return new KvRxObjectImpl<KvGiMapperItem>(); }

// The matrix is stored row by row with the translation in elements 3, 7 and 11. The last row is
// not read, so there is no perspective divide.
KvGePoint3d transformed(const std::array<double, 16>& m, double x, double y, double z) {
  return {m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
          m[8] * x + m[9] * y + m[10] * z + m[11]};
}

// Calls fn(vertex index) for every vertex a face lists.
template <class Fn>
void forEachFaceVertex(std::span<const int32_t> face, KvGiMapperItemEntry::FaceListMode mode, Fn fn) {
  if (mode == KvGiMapperItemEntry::FaceListMode::kIndices) {
    for (int32_t index : face)
      fn(index);
    return;
  }
  for (size_t i = 0; i < face.size();) {
    // Widened to 64 bits first, because the absolute value of the smallest int32_t does not fit in
    // 32. In {4, 0, 1, 2, 3, -3, 5, 6, 7} the counts are read at 0 and 5, and the hole's vertices
    // are listed like the others.
    const size_t count = size_t(std::abs(int64_t(face[i])));
    // The second test stops at the end of a list that is shorter than its count says.
    for (size_t k = 1; k <= count && i + k < face.size(); ++k)
      fn(face[i + k]);
    i += 1 + count;
  }
}

}  // namespace

KVRX_DEFINE_MEMBERS(KvGiMapperItem, KvRxObject, newMapperItem)

void KvGiMapperItemEntry::mapCoords(std::span<const KvGiVertexData::TexCoord> mapping, std::span<TexCoord> out) const {
  const size_t count = std::min(mapping.size(), out.size());
  for (size_t i = 0; i < count; ++i) {
    const KvGePoint3d p = transformed(m_mapper.transform(), mapping[i].u, mapping[i].v, mapping[i].w);
    out[i] = {p.x, p.y};
  }
}

void KvGiMapperItemEntry::mapCoords(std::span<const KvGePoint3d> vertices, std::span<TexCoord> out,
                                    std::span<const int32_t> face, FaceListMode mode, const KvGeVector3d& normal,
                                    const KvGeVector3d*, KvGiOrientation) const {
  const std::array<double, 16>& m = m_mapper.transform();
  const KvGePoint3d origin = transformed(m, 0, 0, 0);
  const KvGePoint3d tip = transformed(m, normal.x, normal.y, normal.z);
  // Taking off the transformed origin removes the translation, which must not turn a direction.
  const KvGeVector3d n = tip - origin;
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  forEachFaceVertex(face, mode, [&](int32_t index) {
    // Such an index is skipped, and elements of out that the face does not list keep their old
    // values.
    if (index < 0 || size_t(index) >= vertices.size() || size_t(index) >= out.size())
      return;
    const KvGePoint3d& v = vertices[size_t(index)];
    const KvGePoint3d p = transformed(m, v.x, v.y, v.z);
    TexCoord uv{p.x, p.y};
    switch (m_mapper.projection()) {
      case KvGiMapper::Projection::kBox:
        // Ties go to x, then y: a normal of (0, -2, 1) gives (x, z), (0, 0, 1) keeps (x, y), and a
        // zero normal gives (y, z).
        if (ax >= ay && ax >= az)
          uv = {p.y, p.z};
        else if (ay >= az)
          uv = {p.x, p.z};
        break;
      case KvGiMapper::Projection::kCylinder:
        // The angle runs from -pi to pi and is moved to 0 to 1: the point (0, 1, 5) gives u = 0.25
        // + 0.5 = 0.75 and v = 5.
        uv = {std::atan2(p.y, p.x) / (2.0 * std::numbers::pi) + 0.5, p.z};
        break;
      case KvGiMapper::Projection::kSphere: {
        const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // v runs from 0 at the +z pole to 1 at the -z pole. The clamp keeps rounding from pushing
        // the ratio outside what acos accepts, and a point at the centre gets v = 0 instead of a
        // division by zero.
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

void KvGiMapperItem::setMappers(std::span<const KvGiMapper> mappers) {
  m_mappers.assign(mappers.begin(), mappers.end());
  // Builds the entries from the new list and drops an entity mapper set before, so the entity's
  // mapper has to be set again after this call.
  setEntityMapper(nullptr);
}

void KvGiMapperItem::setEntityMapper(const KvGiMapper* mapper) {
  m_entries.clear();
  for (const KvGiMapper& own : m_mappers)
    m_entries.emplace_back(mapper ? *mapper : own);
}

const KvGiMapperItemEntry* KvGiMapperItem::channelEntry(uint32_t channel) const {
  return channel < m_entries.size() ? &m_entries[channel] : nullptr;
}
