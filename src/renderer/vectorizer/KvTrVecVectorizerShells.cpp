// The renderer vectorizer's side of shells, meshes and raster images: the shading decision around the platform's
// shell and mesh, the fill type's mirror, and what the shell path asks of the vectorizer's state.
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecRasterImageCache.h"
#include "renderer/rendition/KvTrVisRendition.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"
#include "kvbase/rx/basics/KvScopeExit.h"

// The eye looks along its z axis; only the side each face turns to matters, not the direction's sign.
KvGeVector3d KvTrVecVectorizer::silhouetteViewDirection() const {
  if (!view())
    return {};
  KvGeVector3d direction = KvGeVector3d::kZAxis;
  direction.transformBy(getEyeToModelTransform());
  return direction;
}

bool KvTrVecVectorizer::shell(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                              const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                              const KvGiVertexData* vertexData) {
  beginShellRequest(effectiveTraits().drawFlags(), faceData, vertexData);
  KvScopeExit end([this] { endShellRequest(); });
  KvDrawOrderBaseVectorizer::shell(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData);
  return false;
}

bool KvTrVecVectorizer::mesh(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                             const KvGiFaceData* faceData, const KvGiVertexData* vertexData) {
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

namespace {

// Brightness, contrast and fade of an image request.
KvTrVecRasterImageRequest imageRequest(const KvGiRasterImage& image, bool transparent, double brightness,
                                       double contrast, double fade, const KvGiSubEntityTraitsData& traits,
                                       const KvGsViewImpl* view) {
  KvTrVecRasterImageRequest request;
  request.image = &image;
  request.transparency = transparent;
  request.adjust = {brightness, contrast, fade};
  request.traits = &traits;
  request.view = view;
  return request;
}

}  // namespace

// A placed image is converted once per device: a new cache entry goes to the rendition, the metafile keeps the
// entry's use alive, and the packager stores the image by its identifier. Without a cache answer nothing is drawn.
void KvTrVecVectorizer::placeRasterImage(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                         const KvGiRasterImage& image, const KvGePoint2d* boundary,
                                         uint32_t boundaryCount, bool transparent, double brightness, double contrast,
                                         double fade) {
  KvTrVecDevice* device = m_device;
  if (!device)
    return;
  KvTrVecRasterImageResult result;
  KvSmartPtr<KvTrVecRasterImageCacheCallback> callback;
  cacheRasterImage(*device, imageRequest(image, transparent, brightness, contrast, fade, effectiveTraits(), m_view),
                   result, callback);
  if (!callback)
    return;
  if (result.newEntry && device->rendition())
    device->rendition()->addRasterImage(result.id, result.image);
  attachToMetafile(callback.get());
  m_packager->addRasterImage(result.id, origin, u, v, {boundary, boundary ? boundaryCount : 0});
}

uint64_t KvTrVecVectorizer::cacheRasterTexture(const KvGiRasterImage& image, bool transparent, double brightness,
                                               double contrast, double fade) {
  KvTrVecDevice* device = m_device;
  if (!device)
    return 0;
  KvTrVecRasterTextureResult result;
  KvSmartPtr<KvTrVecRasterImageCacheCallback> callback;
  cacheRasterImageTexture(*device,
                          imageRequest(image, transparent, brightness, contrast, fade, effectiveTraits(), m_view),
                          result, callback);
  if (result.newEntry && device->rendition())
    device->rendition()->addTexture(result.id, result.texture);
  attachToMetafile(callback.get());
  return result.id;
}
