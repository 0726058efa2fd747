/*
 * Counts the edges, faces and vertices of shells and meshes, and copies their attribute arrays
 * into vectors the data objects own. The counts matter because the sources give bare pointers
 * without lengths: a caller counts first and passes the result as n. Each constructor then sends
 * one array at a time through copyArray and gives the answered pointer to the base class setter,
 * so the getters lead into the object's own vectors.
 */
#include "metafile/records3d/KvMfPrimitiveData3d.h"

#include <cstdlib>

namespace {

// Copies count values into storage and answers the copy, or null (storage left empty) without a source.
template <class T>
const T* copyArray(std::vector<T>& storage, const T* source, uint32_t count) {
  // The null answer reaches the setter too, so an array that was not given stays "not given" in
  // the copy.
  if (!source || count == 0)
    return nullptr;
  storage.assign(source, source + count);
  // This address holds only while the vector is left unchanged.
  return storage.data();
}

}  // namespace

KvMfFaceListCounts kvmfCountFaceList(uint32_t faceListSize, const int32_t* faceList) {
  KvMfFaceListCounts counts;
  if (!faceList)
    return counts;
  // For {4,0,1,2,3,-3,4,5,6} the index goes 0, 5, 9: one face, 4 + 3 = 7 edges. A zero count still
  // advances by one.
  for (uint32_t i = 0; i < faceListSize;) {
    const int32_t count = faceList[i];
    if (count > 0)
      ++counts.faces;
    const uint32_t loop = static_cast<uint32_t>(std::abs(count));
    counts.edges += loop;
    i += loop + 1;
  }
  return counts;
}

KvMfMeshCounts kvmfCountMesh(uint32_t rows, uint32_t columns) {
  KvMfMeshCounts counts;
  // Without this return, rows - 1 would wrap to a huge unsigned number. A 3 x 4 mesh gives 2*4 +
  // 3*3 = 17 edges, 6 faces and 12 vertices.
  if (rows == 0 || columns == 0)
    return counts;
  counts.edges = (rows - 1) * columns + (columns - 1) * rows;
  counts.faces = (rows - 1) * (columns - 1);
  counts.vertices = rows * columns;
  return counts;
}

KvMfEdgeData::KvMfEdgeData(const KvGiEdgeData& source, uint32_t n) {
  setColors(copyArray(m_colors, source.colors(), n));
  setTrueColors(copyArray(m_trueColors, source.trueColors(), n));
  setLayers(copyArray(m_layers, source.layerIds(), n));
  setLinetypes(copyArray(m_linetypes, source.linetypeIds(), n));
  setSelectionMarkers(copyArray(m_markers, source.selectionMarkers(), n));
  setVisibility(copyArray(m_visibility, source.visibility(), n));
  if (visibility()) {
    // The flag starts as true and is lowered only when visibilities exist; one other value raises
    // it again.
    m_hasVisibleEdges = false;
    for (uint8_t v : m_visibility)
      if (v != static_cast<uint8_t>(KvGiVisibility::kInvisible) &&
          v != static_cast<uint8_t>(KvGiVisibility::kSilhouette))
        m_hasVisibleEdges = true;
  }
}

// Here n counts outer loops only, so a hole has no entry of its own in these arrays.
KvMfFaceData::KvMfFaceData(const KvGiFaceData& source, uint32_t n) {
  setColors(copyArray(m_colors, source.colors(), n));
  setTrueColors(copyArray(m_trueColors, source.trueColors(), n));
  setLayers(copyArray(m_layers, source.layerIds(), n));
  setMaterials(copyArray(m_materials, source.materials(), n));
  setSelectionMarkers(copyArray(m_markers, source.selectionMarkers(), n));
  setVisibility(copyArray(m_visibility, source.visibility(), n));
  setNormals(copyArray(m_normals, source.normals(), n));
  setMappers(copyArray(m_mappers, source.mappers(), n));
  setTransparency(copyArray(m_transparencies, source.transparency(), n));
}

KvMfVertexData::KvMfVertexData(const KvGiVertexData& source, uint32_t n) {
  setOrientationFlag(source.orientationFlag());
  setNormals(copyArray(m_normals, source.normals(), n));
  setTrueColors(copyArray(m_trueColors, source.trueColors(), n));
  setMappingCoords(copyArray(m_texCoords, source.mappingCoords(), n));
}
