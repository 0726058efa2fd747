// Per-edge, per-face and per-vertex data of shells and meshes. Each array is optional (null when absent) and, when
// given, holds one entry per edge, face or vertex. The holders point at the caller's arrays and own nothing.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTypes.h"

// Declarations are enough here because only pointers are stored. Code that indexes one of these
// arrays needs the full type, since stepping to the next entry depends on its size.
class KvCmEntityColor;
class KvCmTransparency;
class KvGeVector3d;
class KvGiMapper;

// The setters store the pointer and nothing else, so an array has to stay alive and in place for
// as long as the holder is read. No length is stored either: the reader takes it from the shell or
// mesh that the data goes with, and a shorter array would be read past its end.
class KvGiEdgeData {
 public:
  const uint16_t* colors() const { return m_colors; }
  // Independent of colors(): setting one does not clear the other, so both can be present and the
  // reader has to choose.
  const KvCmEntityColor* trueColors() const { return m_trueColors; }
  const KvGiObjectId* layerIds() const { return m_layers; }
  const KvGiObjectId* linetypeIds() const { return m_linetypes; }
  const KvGsMarker* selectionMarkers() const { return m_markers; }
  const uint8_t* visibility() const { return m_visibility; }
  // Passing null to a setter takes the array away again.
  void setColors(const uint16_t* colors) { m_colors = colors; }
  void setTrueColors(const KvCmEntityColor* colors) { m_trueColors = colors; }
  void setLayers(const KvGiObjectId* layers) { m_layers = layers; }
  void setLinetypes(const KvGiObjectId* linetypes) { m_linetypes = linetypes; }
  void setSelectionMarkers(const KvGsMarker* markers) { m_markers = markers; }
  void setVisibility(const uint8_t* visibility) { m_visibility = visibility; }

 private:
  const uint16_t* m_colors = nullptr;
  const KvCmEntityColor* m_trueColors = nullptr;
  const KvGiObjectId* m_layers = nullptr;
  const KvGiObjectId* m_linetypes = nullptr;
  const KvGsMarker* m_markers = nullptr;
  const uint8_t* m_visibility = nullptr;
};

// Follows the same rules as the edge data, with entry i of each array belonging to face i.
class KvGiFaceData {
 public:
  const uint16_t* colors() const { return m_colors; }
  const KvCmEntityColor* trueColors() const { return m_trueColors; }
  const KvGiObjectId* layerIds() const { return m_layers; }
  const KvGsMarker* selectionMarkers() const { return m_markers; }
  const KvGeVector3d* normals() const { return m_normals; }
  const uint8_t* visibility() const { return m_visibility; }
  // Materials and mappers are separate arrays, and either can be given without the other, so test
  // each for null on its own.
  const KvGiObjectId* materials() const { return m_materials; }
  // Points at mapper objects lying one after another, not at an array of pointers.
  const KvGiMapper* mappers() const { return m_mappers; }
  const KvCmTransparency* transparency() const { return m_transparencies; }
  void setColors(const uint16_t* colors) { m_colors = colors; }
  void setTrueColors(const KvCmEntityColor* colors) { m_trueColors = colors; }
  void setLayers(const KvGiObjectId* layers) { m_layers = layers; }
  void setSelectionMarkers(const KvGsMarker* markers) { m_markers = markers; }
  void setNormals(const KvGeVector3d* normals) { m_normals = normals; }
  void setVisibility(const uint8_t* visibility) { m_visibility = visibility; }
  void setMaterials(const KvGiObjectId* materials) { m_materials = materials; }
  void setMappers(const KvGiMapper* mappers) { m_mappers = mappers; }
  void setTransparency(const KvCmTransparency* transparencies) { m_transparencies = transparencies; }

 private:
  const uint16_t* m_colors = nullptr;
  const KvCmEntityColor* m_trueColors = nullptr;
  const KvGiObjectId* m_layers = nullptr;
  const KvGsMarker* m_markers = nullptr;
  const KvGeVector3d* m_normals = nullptr;
  const uint8_t* m_visibility = nullptr;
  const KvGiObjectId* m_materials = nullptr;
  const KvGiMapper* m_mappers = nullptr;
  const KvCmTransparency* m_transparencies = nullptr;
};

// Unlike edges and faces, vertices have no array of uint16_t colours; their colours come only as
// KvCmEntityColor.
class KvGiVertexData {
 public:
  // Texture coordinates of a vertex (u, v, w).
  struct TexCoord {
    double u = 0.0;
    double v = 0.0;
    // KvGiMapperItemEntry::mapCoords transforms (u, v, w) as a point and keeps x and y, so w
    // counts only where the mapper's transform mixes it in. Under an identity transform (0.25,
    // 0.5, 3) gives (0.25, 0.5).
    double w = 0.0;
  };

  const KvGeVector3d* normals() const { return m_normals; }
  KvGiOrientation orientationFlag() const { return m_orientation; }
  const KvCmEntityColor* trueColors() const { return m_trueColors; }
  // Comes without a length, while mapCoords takes a span, so the caller has to pair the pointer
  // with the vertex count, after a test for null.
  const TexCoord* mappingCoords() const { return m_texCoords; }
  void setNormals(const KvGeVector3d* normals) { m_normals = normals; }
  void setOrientationFlag(KvGiOrientation orientation) { m_orientation = orientation; }
  void setTrueColors(const KvCmEntityColor* colors) { m_trueColors = colors; }
  void setMappingCoords(const TexCoord* coords) { m_texCoords = coords; }

 private:
  const KvGeVector3d* m_normals = nullptr;
  // One value for all the vertices and not an array, so it is always present; kNoOrientation
  // stands until a caller sets another.
  KvGiOrientation m_orientation = KvGiOrientation::kNoOrientation;
  const KvCmEntityColor* m_trueColors = nullptr;
  const TexCoord* m_texCoords = nullptr;
};
