// The renderer device's cache of raster images. Each distinct look of an image (the image, its transparency, its
// colours and three adjustment values) is turned into what the rendition needs once and shared by every metafile
// that shows it:
// - a texture entry yields a renderer texture (palette, true-colour or bitonal images converted on the CPU) that a
//   KvTrVecRasterImageTextureResolver can make again on request;
// - an image entry keeps the image for drawing at screen resolution: the renderer core asks a
//   KvTrVecRasterImageResolver at draw time for the entry with the visible part processed.
// Every request hands back a KvTrVecRasterImageCacheCallback that the metafile showing the image keeps; when the
// metafile goes, the callback releases one use. Texture entries that no metafile uses leave the rendition at once,
// image entries at the device's next purge (a request before then revives them).
//
// Entries are counted objects of stable address: the identifier the rendition knows an entry by is the address of
// its identity token, and a resolver answers the entry itself, which stays valid for as long as the caller holds it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/device/KvDrawOrderBaseMetafile.h"
#include "renderer/rendition/KvTrVisRenditionTypes.h"

class KvCmEntityColor;
class KvGiSubEntityTraitsData;
class KvGsViewImpl;
class KvMemoryStream;
class KvTrVecDevice;

// The identity of an entry: its address is the identifier of the texture or raster image in the rendition.
class KvTrVecRasterImageToken : public KvRxObject {
 public:
  KvTrVisId id() const { return reinterpret_cast<uintptr_t>(this); }
};

// The three adjustment values of a look (brightness, contrast, fade), handed on unchanged to the conversion.
using KvTrVecImageAdjust = std::array<double, 3>;
// Tolerant equality: within 1e-10, absolutely or relative to the larger magnitude.
bool kvTrVecSameAdjust(const KvTrVecImageAdjust& a, const KvTrVecImageAdjust& b);

class RasterTextureEntry : public KvRxObject {
 public:
  KvSmartPtr<KvGiRasterImage> image;
  bool transparency = false;
  bool bitonal = false;
  uint32_t foreground = 0;  // 0x00BBGGRR
  bool hasBackground = false;
  uint32_t background = 0;  // 0x00BBGGRR
  KvTrVecImageAdjust adjust{};
  // Images whose source is not 0 are never shared: a new entry is made for each request.
  bool unshared = false;
  KvSmartPtr<KvTrVecRasterImageToken> token;
  std::atomic<uint32_t> uses{0};

  KvTrVisId id() const { return token->id(); }
};

class RasterImageEntry : public KvRxObject {
 public:
  KvSmartPtr<KvGiRasterImage> image;
  // The placement of the last resolve; zero before the first.
  KvGePoint3d origin;
  KvGeVector3d u;
  KvGeVector3d v;
  KvTrVecImageAdjust adjust{};
  bool transparency = false;
  // The GL texture in which the renderer core holds the processed image; 0 when none. Deleted by the purge and
  // by a resolve whose rectangles changed, on the thread whose GL context owns it.
  uint32_t glTexture = 0;
  KvSmartPtr<KvTrVecRasterImageToken> token;
  std::atomic<uint32_t> uses{0};
  // The visible part in the image's pixels and the size of its screen-resolution copy, at the last resolve.
  std::array<int32_t, 4> visibleRect{};
  std::array<int32_t, 4> targetRect{};
  uint32_t foreground = 0;  // 0x00BBGGRR
  uint32_t background = 0;
  bool released = false;

  KvTrVisId id() const { return token->id(); }
};

// What a request hands the vectorizer back.
struct KvTrVecRasterTextureResult {
  bool newEntry = false;
  KvTrVisId id = ~KvTrVisId{0};
  KvTrVisTextureDef texture;
};
struct KvTrVecRasterImageResult {
  bool newEntry = false;
  KvTrVisId id = ~KvTrVisId{0};
  KvTrVisRasterImageDef image;
};

// What the vectorizer asks with: the image, whether it is to be drawn with its transparency, the adjustment values,
// the effective traits of the image (colour, secondary colour, flags), the colour of the effective layer (for an
// image by layer) and the view it draws in.
struct KvTrVecRasterImageRequest {
  const KvGiRasterImage* image = nullptr;
  bool transparency = false;
  KvTrVecImageAdjust adjust{};
  const KvGiSubEntityTraitsData* traits = nullptr;
  uint32_t layerColorIndex = 0;
  const KvGsViewImpl* view = nullptr;
};

class RasterImageCache {
 public:
  RasterImageCache() = default;
  RasterImageCache(const RasterImageCache&) = delete;
  RasterImageCache& operator=(const RasterImageCache&) = delete;
  ~RasterImageCache();

  std::vector<KvSmartPtr<RasterTextureEntry>>& textures() { return m_textures; }
  std::vector<KvSmartPtr<RasterImageEntry>>& images() { return m_images; }
  KvTrVecDevice* purgeMarker() const { return m_purgeMarker; }
  void setPurgeMarker(KvTrVecDevice* device) { m_purgeMarker = device; }

  KvSmartPtr<RasterTextureEntry> findTexture(KvTrVisId id) const;
  KvSmartPtr<RasterImageEntry> findImage(KvTrVisId id) const;

 private:
  std::vector<KvSmartPtr<RasterTextureEntry>> m_textures;
  std::vector<KvSmartPtr<RasterImageEntry>> m_images;
  KvTrVecDevice* m_purgeMarker = nullptr;
};

// Kept by the metafile that shows an image; its destruction releases one use of the entry through the device's
// metafile context (later, on the device's update thread).
class KvTrVecRasterImageCacheCallback : public KvDrawOrderBaseMetafile {
 public:
  KvTrVecRasterImageCacheCallback() = default;
  ~KvTrVecRasterImageCacheCallback() override;
  void init(KvDrawOrderMetafileContext* context, KvTrVisId id);
  KvTrVisId id() const { return m_id; }

 private:
  KvSmartPtr<KvDrawOrderMetafileContext> m_context;
  KvTrVisId m_id = 0;
};

class KvTrVecRasterImageTextureResolver : public KvTrVisTextureResolver {
 public:
  void init(KvTrVecDevice* device, KvTrVisId id) {
    m_device = device;
    m_id = id;
  }
  // The texture made again for the entry, or null when the identifier is no longer cached.
  KvTrVisTexturePtr resolve();
  KvTrVisTexturePtr& resolveTexture(KvTrVisTexturePtr& texture) override { return texture = resolve(); }

 private:
  KvTrVecDevice* m_device = nullptr;
  KvTrVisId m_id = 0;
};

class KvTrVecRasterImageResolver : public KvTrVisImageResolver {
 public:
  void init(KvTrVecDevice* device, KvTrVisId id) {
    m_device = device;
    m_id = id;
  }
  // The entry with its visible part processed for the placement and view; null for a null view, an identifier that
  // is no longer cached, or an image that is not visible.
  KvSmartPtr<RasterImageEntry> resolve(KvTrVisId id, const KvGePoint3d& origin, const KvGeVector3d& u,
                                       const KvGeVector3d& v, const KvGsViewImpl* view);
  KvRxObjectPtr resolveImage(KvTrVisId id, const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                             const KvGsView* view) override;

 private:
  KvTrVecDevice* m_device = nullptr;
  KvTrVisId m_id = 0;
};

// A texture for an image drawn as the texture of a fill; the vectorizer sends a new entry with addTexture.
void cacheRasterImageTexture(KvTrVecDevice& device, const KvTrVecRasterImageRequest& request,
                             KvTrVecRasterTextureResult& result, KvSmartPtr<KvTrVecRasterImageCacheCallback>& callback);
// An image placed in the drawing; the vectorizer sends a new entry with addRasterImage. An image of source 11 that
// cannot be copied leaves the result empty (id all ones) and caches nothing.
void cacheRasterImage(KvTrVecDevice& device, const KvTrVecRasterImageRequest& request, KvTrVecRasterImageResult& result,
                      KvSmartPtr<KvTrVecRasterImageCacheCallback>& callback);
// Releases one use of the entries of an identifier.
void releaseCachedRasterImage(KvTrVecDevice& device, KvTrVisId id);
// Removes the released image entries from the rendition; called after every update and when the device goes.
void purgeRasterImageCache(KvTrVecDevice& device);
// A standalone copy of an image over its caller's memory: through the host raster module when it loads, else the
// base library's own copy; null when neither can copy it.
KvSmartPtr<KvGiRasterImage> makeStandaloneRasterImage(const KvGiRasterImage& image);
// The image as a 32-bit BMP file (54-byte headers, then its rows as the image keeps them).
void writeRasterImageBmp32(const KvGiRasterImage& image, KvMemoryStream& out);
