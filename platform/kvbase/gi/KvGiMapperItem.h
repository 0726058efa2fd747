// How the current material's textures lie on the geometry being drawn: one mapper entry per texture channel, each
// laying its channel by a KvGiMapper. An entry maps either the vertex data's mapping coordinates (through the
// mapper's transform) or the positions of one face's vertices (projected after the transform). Texture coordinates
// are (u, v) in texture space, one pair per vertex index.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/traits/KvGiMapper.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxObject.h"

class KvGiMapperItemEntry {
 public:
  struct TexCoord {
    double u = 0.0;
    double v = 0.0;
  };
  // How a face's vertices are listed for face mapping: a face list with counts (holes negative), or plain indices.
  enum class FaceListMode : uint32_t { kFaceList = 0, kIndices = 2 };

  KvGiMapperItemEntry() = default;
  explicit KvGiMapperItemEntry(const KvGiMapper& mapper) : m_mapper(mapper) {}
  const KvGiMapper& mapper() const { return m_mapper; }

  // Vertex mapping: out[i] from the mapping coordinates of vertex i.
  void mapCoords(std::span<const KvGiVertexData::TexCoord> mapping, std::span<TexCoord> out) const;
  // Face mapping: out[i] for every vertex i that the face lists, from its position; planar along z, box onto the
  // side the face turns most towards, cylinder and sphere around the z axis (u the angle over a full turn).
  void mapCoords(std::span<const KvGePoint3d> vertices, std::span<TexCoord> out, std::span<const int32_t> face,
                 FaceListMode mode, const KvGeVector3d& normal, const KvGeVector3d* vertexNormals,
                 KvGiOrientation orientation) const;

 private:
  KvGiMapper m_mapper;
};

class KvGiMapperItem : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiMapperItem);

  // The material's own mapper of each channel (entry c for channel c).
  void setMappers(std::span<const KvGiMapper> mappers);
  // The entity's mapper lays every channel; null gives each channel the material's mapper back.
  void setEntityMapper(const KvGiMapper* mapper);
  // The entry of a channel; null for a channel the item has no mapper for.
  const KvGiMapperItemEntry* channelEntry(uint32_t channel) const;
  size_t numChannels() const { return m_entries.size(); }

 private:
  std::vector<KvGiMapper> m_mappers;
  std::vector<KvGiMapperItemEntry> m_entries;
};
