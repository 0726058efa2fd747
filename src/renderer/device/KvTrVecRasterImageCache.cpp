// The raster-image cache of the renderer device: lookups and the requests of the vectorizer, the release and purge of
// entries, and the two resolvers. The conversion of images into textures is in KvTrVecRasterImageTexture.cpp.
#include "renderer/device/KvTrVecRasterImageCache.h"

#include <algorithm>
#include <cmath>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "pixels/win32/RasterImageScreenClip.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecRasterImageTexture.h"
#include "renderer/rendition/KvTrVisRendition.h"

namespace {

using Source = KvGiRasterImage::ImageSource;

// Serves as both the absolute and the relative limit in kvTrVecSameAdjust.
constexpr double kSameAdjust = 1e-10;

// The device mutex of the cache is held only while the device vectorizes on several threads.
auto lockCache(KvTrVecDevice& device) { return device.lockDevice(KvTrDeviceMutex::kRasterImages); }

bool isSource(const KvGiRasterImage& image, Source source) { return image.imageSource() == source; }

// Deletes a texture that the renderer core made for an image entry, on the thread whose context owns it.
void deleteGlTexture(RasterImageEntry& entry) {
  // Leaves early without touching the pixels: an entry that was processed but never got a texture
  // keeps its processed data.
  if (entry.glTexture == 0)
    return;
  kvTrVecDeleteGlTexture(entry.glTexture);
  // Back to 0, the mark for no texture, so a second call for the same entry deletes nothing.
  entry.glTexture = 0;
  if (KvGiRasterImageInternalData* data = entry.image ? entry.image->processedData() : nullptr)
    data->dropPixels();
}

// Has the signature the metafile context's callback invokes. The identifier travels inside the
// pointer argument, which can hold it because an identifier is itself the address of a token.
void releaseCachedRasterImageFn(KvDrawOrderBaseDevice& device, void* argument) {
  releaseCachedRasterImage(static_cast<KvTrVecDevice&>(device), reinterpret_cast<uintptr_t>(argument));
}

// Linear search by identifier. The smart pointer returned keeps the entry alive even if it is
// erased from the vector afterwards; an unknown identifier gives a null pointer.
template <class Entry>
KvSmartPtr<Entry> findEntry(const std::vector<KvSmartPtr<Entry>>& entries, KvTrVisId id) {
  for (const KvSmartPtr<Entry>& entry : entries)
    if (entry->id() == id)
      return entry;
  return {};
}

KvSmartPtr<KvTrVecRasterImageCacheCallback> makeRasterImageCacheCallback(KvTrVecDevice& device, KvTrVisId id) {
  KvSmartPtr<KvTrVecRasterImageCacheCallback> callback =
      KvRxObjectImpl<KvTrVecRasterImageCacheCallback>::createObject();
  callback->init(device.ensureMetafileContext(), id);
  return callback;
}

}  // namespace

bool kvTrVecSameAdjust(const KvTrVecImageAdjust& a, const KvTrVecImageAdjust& b) {
  // Each value passes on either test. 0 and 5e-11 agree absolutely; 1000000 and 1000000.00005
  // differ by 5e-5 but agree relatively, at 5e-11. 0.5 and 0.6 fail both.
  for (size_t i = 0; i < a.size(); ++i) {
    const double difference = std::fabs(a[i] - b[i]);
    if (difference <= kSameAdjust)
      continue;
    // The divisor cannot be zero here: two zeros would have passed the absolute test. A NaN fails
    // both comparisons, so it equals nothing, itself included.
    if (difference / std::max(std::fabs(a[i]), std::fabs(b[i])) <= kSameAdjust)
      continue;
    return false;
  }
  return true;
}

RasterImageCache::~RasterImageCache() = default;

KvSmartPtr<RasterTextureEntry> RasterImageCache::findTexture(KvTrVisId id) const { return findEntry(m_textures, id); }
KvSmartPtr<RasterImageEntry> RasterImageCache::findImage(KvTrVisId id) const { return findEntry(m_images, id); }

void KvTrVecRasterImageCacheCallback::init(KvDrawOrderMetafileContext* context, KvTrVisId id) {
  m_context = context;
  m_id = id;
}

// Does not release the entry itself but hands the identifier to the context's callback. A callback
// that was never initialised has no context and releases nothing.
KvTrVecRasterImageCacheCallback::~KvTrVecRasterImageCacheCallback() {
  // A metafile that outlives its device finds no callback: the device's cache went with it.
  if (m_context && m_context->callback())
    m_context->callback()->invoke(releaseCachedRasterImageFn, reinterpret_cast<void*>(static_cast<uintptr_t>(m_id)),
                                  nullptr);
}

void cacheRasterImageTexture(KvTrVecDevice& device, const KvTrVecRasterImageRequest& request,
                             KvTrVecRasterTextureResult& result,
                             KvSmartPtr<KvTrVecRasterImageCacheCallback>& callback) {
  if (!request.image)
    return;
  const auto lock = lockCache(device);
  KvSmartPtr<KvGiRasterImage> image(request.image);
  // Becomes false when the caller's memory could not be copied. The original image is then
  // converted directly, without looking for internal data, whereas cacheRasterImage gives up in
  // that case.
  bool copied = true;
  if (isSource(*image, Source::kFromBGRA32Memory)) {
    if (KvSmartPtr<KvGiRasterImage> standalone = makeStandaloneRasterImage(*image))
      image = standalone;
    else
      copied = false;
  }
  const uint32_t depth = image->colorDepth();
  // Transparency counts only if it is requested, the image's mode allows it and the depth can
  // express it. An 8-bit image with transparent colour 3 qualifies; the same image with -1 does
  // not, nor does any 24-bit image.
  const bool transparency = request.transparency &&
                            image->transparencyMode() != KvGiRasterImage::TransparencyMode::kOff &&
                            (depth == 1 || depth == 32 || (depth <= 8 && image->transparentColor() >= 0));
  // Images from any other source get a new entry for each request, so the search below is skipped
  // for them.
  const bool sharable = isSource(*image, Source::kFromDwg);
  const KvGiSubEntityTraitsData* traits = request.traits;

  RasterTextureEntry key;
  key.image = image;
  key.transparency = transparency;
  key.bitonal = depth == 1;
  key.adjust = request.adjust;
  key.unshared = !sharable;
  // Decides both which colours enter the key and which conversion runs.
  KvGiRasterImageInternalData* internal = copied ? image->processedData() : nullptr;
  if (internal) {
    // Colours are filled in only where they shape the texture. A palette or true-colour image
    // without internal data keeps zeros, so requests that differ only in entity colour share one
    // entry.
    key.foreground = traits ? kvTrVecImageColor(device, traits->trueColor()) : 0;
    key.background = device.getBackgroundColor() & 0x00FFFFFFu;
  } else if (key.bitonal) {
    key.foreground = traits ? kvTrVecImageColor(device, traits->trueColor()) : 0;
    if (!request.transparency && traits && (traits->drawFlags() & kKvTrVecSecondaryColorFlag)) {
      key.background = kvTrVecImageColor(device, traits->secondaryTrueColor());
      key.hasBackground = true;
    }
  }
  KvSmartPtr<RasterTextureEntry> found;
  if (sharable) {
    // Images are compared by address, not by content: two image objects with the same pixels get
    // separate entries.
    for (const KvSmartPtr<RasterTextureEntry>& entry : device.rasterImageCache().textures()) {
      if (entry->unshared || entry->image.get() != image.get() || entry->transparency != key.transparency ||
          entry->bitonal != key.bitonal || !kvTrVecSameAdjust(entry->adjust, key.adjust))
        continue;
      // Colours matter where they make the texture: with internal data always, for bitonal images the
      // foreground and a set background.
      if ((internal || key.bitonal) &&
          (entry->foreground != key.foreground || entry->hasBackground != key.hasBackground ||
           ((internal || key.hasBackground) && entry->background != key.background)))
        continue;
      found = entry;
      break;
    }
  }
  const uint32_t flags = sharable ? 0 : kKvTrVecConvertUnshared;
  const KvSmartPtr<RasterTextureEntry> entry = internal
                                                   ? textureFromInternalData(key, device, found, result, flags)
                                                   : convertRasterImageToTexture(key, device, found, result, flags);
  // Without an entry the callback stays as the caller passed it, so there is no later release
  // without a matching use.
  if (entry)
    callback = makeRasterImageCacheCallback(device, entry->id());
}

void cacheRasterImage(KvTrVecDevice& device, const KvTrVecRasterImageRequest& request, KvTrVecRasterImageResult& result,
                      KvSmartPtr<KvTrVecRasterImageCacheCallback>& callback) {
  if (!request.image)
    return;
  const auto lock = lockCache(device);
  KvSmartPtr<KvGiRasterImage> image(request.image);
  if (isSource(*image, Source::kFromBGRA32Memory)) {
    image = makeStandaloneRasterImage(*image);
    if (!image)
      return;
  }
  uint32_t foreground = 0;
  if (const KvGiSubEntityTraitsData* traits = request.traits) {
    // A by-layer colour is looked up in the device palette through the layer index that the
    // request brings along. Without traits the foreground stays 0.
    foreground = traits->trueColor().isByLayer() ? device.getColor(request.layerColorIndex)
                                                 : kvTrVecImageColor(device, traits->trueColor());
  }
  // A null view takes palette colour 0, like a view whose clear colour is not 1. The mask clears
  // the top byte, so that 0xFF102030 and 0x00102030 give the same key.
  const uint32_t background =
      (request.view && request.view->clearColor() == 1 ? device.getBackgroundColor() : device.getColor(0)) &
      0x00FFFFFFu;
  RasterImageCache& cache = device.rasterImageCache();
  KvSmartPtr<RasterImageEntry> entry;
  if (isSource(*image, Source::kFromDwg)) {
    for (const KvSmartPtr<RasterImageEntry>& candidate : cache.images()) {
      if (candidate->image.get() == image.get() && candidate->transparency == request.transparency &&
          candidate->foreground == foreground && candidate->background == background &&
          kvTrVecSameAdjust(candidate->adjust, request.adjust)) {
        entry = candidate;
        break;
      }
    }
  }
  // Must be read before an entry is created below, since it tells the vectorizer whether the
  // rendition still has to be sent the image.
  result.newEntry = !entry;
  // A released entry stays in the list until the purge and can still be matched. The rendition has
  // not been told to remove it, so clearing the flag is enough to use it again.
  if (entry && entry->released) {
    entry->released = false;
    cache.setPurgeMarker(nullptr);
  }
  if (!entry) {
    entry = KvRxObjectImpl<RasterImageEntry>::createObject();
    entry->image = image;
    entry->adjust = request.adjust;
    entry->transparency = request.transparency;
    // The token must exist before the first call of id(), which dereferences it. The entry owns
    // it, so no other token can have the same address while the entry lives.
    entry->token = KvRxObjectImpl<KvTrVecRasterImageToken>::createObject();
    entry->foreground = foreground;
    entry->background = background;
    cache.images().push_back(entry);
  }
  result.id = entry->id();
  KvSmartPtr<KvTrVecRasterImageResolver> resolver = KvRxObjectImpl<KvTrVecRasterImageResolver>::createObject();
  // The resolver keeps the identifier, not the entry, so it does not hold a purged entry in
  // memory. The device is a plain pointer and has to outlive the resolver's use.
  resolver->init(&device, entry->id());
  result.image.resolver = resolver;
  // One use for each request, paired with the callback made next. Three requests for the same look
  // give three uses, and the entry counts as released only when all three callbacks are gone.
  ++entry->uses;
  callback = makeRasterImageCacheCallback(device, entry->id());
}

KvTrVisTexturePtr KvTrVecRasterImageTextureResolver::resolve() {
  if (!m_device)
    return {};
  // The lookup holds the lock; the entry found stays valid while it is held here, so the conversion runs outside.
  KvSmartPtr<RasterTextureEntry> entry;
  {
    const auto lock = lockCache(*m_device);
    entry = m_device->rasterImageCache().findTexture(m_id);
  }
  if (!entry)
    return {};
  KvTrVecRasterTextureResult result;
  // The entry serves as its own key and as the found entry, so the conversion refills it instead
  // of searching for another.
  const uint32_t flags = kKvTrVecConvertAgain | (entry->unshared ? kKvTrVecConvertUnshared : 0);
  if (entry->image && entry->image->processedData())
    textureFromInternalData(*entry, *m_device, entry, result, flags);
  else
    convertRasterImageToTexture(*entry, *m_device, entry, result, flags);
  return result.texture.texture;
}

KvSmartPtr<RasterImageEntry> KvTrVecRasterImageResolver::resolve(KvTrVisId id, const KvGePoint3d& origin,
                                                                 const KvGeVector3d& u, const KvGeVector3d& v,
                                                                 const KvGsViewImpl* view) {
  if (!view || !m_device)
    return {};
  KvSmartPtr<RasterImageEntry> entry;
  {
    const auto lock = lockCache(*m_device);
    entry = m_device->rasterImageCache().findImage(id);
  }
  if (!entry || !entry->image)
    return {};
  // The placement is stored before the clip test, so it is updated even when the image turns out
  // not to be visible.
  entry->origin = origin;
  entry->u = u;
  entry->v = v;
  KvGePoint3d newOrigin;
  KvGeVector3d newU, newV;
  KvddRect source, target;
  // When nothing is to be drawn, the old rectangles and texture stay, and the same part can be
  // used again once it returns to view.
  if (kvGsRasterImageScreenClip(view, origin, u, v, entry->image.get(), newOrigin, newU, newV, source, target) !=
      KvGsRasterClipResult::kVisiblePart)
    return {};
  const std::array<int32_t, 4> visible{source.left, source.top, source.right, source.bottom};
  const std::array<int32_t, 4> copy{target.left, target.top, target.right, target.bottom};
  // With both rectangles unchanged there is nothing to process. Zooming so that the target grows
  // from 256 to 300 pixels while the source stays the same does process the image again.
  if (visible == entry->visibleRect && copy == entry->targetRect)
    return entry;
  // The texture shows the previous part. Deleting it also drops the image's processed pixels, so
  // this has to come before the new part is processed.
  deleteGlTexture(*entry);
  entry->visibleRect = visible;
  entry->targetRect = copy;
  KvGiRasterImageInternalData* internal = entry->image->processedData();
  // Declared outside the branch because the internal data taken from the copy belongs to it and is
  // used until the end of the function.
  KvSmartPtr<KvGiRasterImage> standalone;
  if (!internal && isSource(*entry->image, Source::kFromBGRA32Memory)) {
    standalone = makeStandaloneRasterImage(*entry->image);
    internal = standalone ? standalone->processedData() : nullptr;
  }
  if (!internal)
    return {};
  // High quality unless the view's context says otherwise: a context of another type keeps it, and
  // plotting forces it whatever the image quality setting.
  bool highQuality = true;
  if (const KvGiContextEx* context = KvGiContextEx::cast(view->userGiContext()))
    highQuality = context->isPlotGeneration() || context->imageQuality() == KvGiContextEx::ImageQuality::kHigh;
  processInternalDataRegion(*internal, *entry, highQuality);
  return entry;
}

KvRxObjectPtr KvTrVecRasterImageResolver::resolveImage(KvTrVisId id, const KvGePoint3d& origin, const KvGeVector3d& u,
                                                       const KvGeVector3d& v, const KvGsView* view) {
  // A view of another class casts to null, which resolve answers with null.
  return KvRxObjectPtr(resolve(id, origin, u, v, dynamic_cast<const KvGsViewImpl*>(view)).get());
}

void releaseCachedRasterImage(KvTrVecDevice& device, KvTrVisId id) {
  // The identifier does not tell which kind of entry it names, so both the textures and the images
  // are tried.
  releaseRasterTextureEntry(device, id);
  const auto lock = lockCache(device);
  RasterImageCache& cache = device.rasterImageCache();
  if (KvSmartPtr<RasterImageEntry> entry = cache.findImage(id)) {
    // The test for zero keeps the unsigned count from wrapping to 4294967295. The last use only
    // marks the entry, because its GL texture has to be deleted in the purge, on the thread that
    // owns the context.
    if (entry->uses > 0 && --entry->uses == 0)
      entry->released = true;
  }
  cache.setPurgeMarker(&device);
}

void purgeRasterImageCache(KvTrVecDevice& device) {
  RasterImageCache& cache = device.rasterImageCache();
  if (!cache.purgeMarker())
    return;
  const auto lock = lockCache(device);
  auto& images = cache.images();
  for (auto it = images.begin(); it != images.end();) {
    RasterImageEntry& entry = **it;
    if (!entry.released) {
      ++it;
      continue;
    }
    deleteGlTexture(entry);
    // deleteGlTexture drops the pixels only if there was a texture; this covers entries that were
    // processed without getting one.
    if (KvGiRasterImageInternalData* data = entry.image ? entry.image->processedData() : nullptr)
      data->dropPixels();
    // Has to precede the erase, which may destroy the entry and the token its identifier comes
    // from. A device without a rendition just loses the cache entry.
    if (KvTrVisRendition* rendition = device.rendition())
      rendition->removeRasterImage(entry.id());
    it = images.erase(it);
  }
  cache.setPurgeMarker(nullptr);
}
