// The renderer vectorizer's side of shells, meshes and raster images: the shading decision around the platform's
// shell and mesh, the fill type's mirror, and what the shell path asks of the vectorizer's state.
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"
#include "kvbase/rx/basics/KvScopeExit.h"

bool KvTrVecVectorizer::shell(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                              const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                              const KvGiVertexData* vertexData) {
  beginShellRequest(effectiveTraits().drawFlags(), faceData, vertexData);
  KvScopeExit end([this] { endShellRequest(); });
  KvDrawOrderBaseVectorizer::shell(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData);
  return false;
}

bool KvTrVecVectorizer::mesh(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                             const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                             const KvGiVertexData* vertexData) {
  beginShellRequest(effectiveTraits().drawFlags(), faceData, vertexData);
  KvScopeExit end([this] { endShellRequest(); });
  KvDrawOrderBaseVectorizer::mesh(rows, columns, vertices, edgeData, faceData, vertexData);
  return false;
}

void KvTrVecVectorizer::setFillType(KvGiFillType fillType) {
  KvDrawOrderBaseVectorizer::setFillType(fillType);
  noteFillType(fillType == KvGiFillType::kFillAlways);
}

void KvTrVecVectorizer::setTraitsNormalsSource(uint16_t source) {
  if (source == 0)
    m_source.traits.clearNormalsSource();
  else
    m_source.traits.setNormalsSource(source);
}

// The shell path counts the groups of boolean flags from 1.
void KvTrVecVectorizer::setTraitsBooleanFlag(uint32_t group, uint32_t flag, bool on) {
  m_source.traits.setFlag(int(group) - 1, int(flag), on);
}

KvTrVecShellVisualStyle KvTrVecVectorizer::shellVisualStyle() const {
  return {m_visualStyle.definition != nullptr, m_visualStyle.edgeMode, m_visualStyle.flatShading};
}

// Placed images need the device's image cache, which converts each image once per device; without it the image is
// drawn as textured faces.
void KvTrVecVectorizer::placeRasterImage(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                         const KvGiRasterImage& image, const KvGePoint2d* boundary,
                                         uint32_t boundaryCount, bool transparent, double brightness,
                                         double contrast, double fade) {
  const uint32_t saved = m_flagsA;
  KvScopeExit restore([&] { m_flagsA = (m_flagsA & ~kAImageAsFaces) | (saved & kAImageAsFaces); });
  m_flagsA |= kAImageAsFaces;
  KvGiGeometrySimplifier::rasterImageProc(origin, u, v, &image, boundary, boundaryCount, transparent, brightness,
                                          contrast, fade);
}

uint64_t KvTrVecVectorizer::cacheRasterTexture(const KvGiRasterImage&, bool, double, double, double) { return 0; }
