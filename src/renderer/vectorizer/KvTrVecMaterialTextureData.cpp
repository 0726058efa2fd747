/*
 * Converts raster images into rendition textures and keeps each registered for as long as its data
 * object is linked. setTextureData converts the image under the rendition's limits and registers
 * the result with a resolver, and textureDataUnlinked takes it out again through the device
 * callback. The resolver can produce the texture anew: it reloads the source with an extractor
 * class, which goes through the same extractTexture and so gets the same conversion.
 */
#include "renderer/vectorizer/KvTrVecMaterialTextureData.h"

#include <vector>

#include "kvbase/gi/KvGiMaterialItem.h"
#include "renderer/device/KvDrawOrderMetafileContext.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/rendition/KvTrVisRendition.h"
#include "renderer/rendition/KvTrVisTextureUtils.h"

namespace {

constexpr uint32_t kFormatRgba8 = 4;
constexpr uint32_t kFormatBgra8 = 6;
constexpr uint32_t kRowAlignment = 4;
// A six-face image holds its faces in two columns and three rows.
constexpr uint32_t kFaceColumns = 2;
constexpr uint32_t kFaceRows = 3;

// The object's address serves as the id, so it is unique only while the object lives.
KvTrVisId textureId(const KvTrVecMaterialTextureData* data) { return reinterpret_cast<KvTrVisId>(data); }

// The rendition's texture options and size limit, asked once and kept in the device's copy of its information.
void renditionLimits(KvTrVecDevice& device, uint32_t& options, uint32_t& maxSize) {
  // Nonzero flags mark the copy as filled. With no rendition it stays as it is, and a limit of 0
  // becomes 2048 below.
  KvTrVecRenditionInfoCopy& copy = device.renditionInfoCopy();
  if (!copy.flags && device.rendition()) {
    KvTrVisRenditionInfo info;
    device.rendition()->renditionInfo(info);
    copy.flags = info.flags;
    copy.settings0 = info.options;
    copy.settings1 = info.maxTextureSize;
    copy.settings2 = info.rowAlignment;
  }
  options = copy.settings0;
  maxSize = copy.settings1 ? copy.settings1 : 2048;
}

KvRxObject* newExtractor() { return new KvRxObjectImpl<KvTrVecMaterialTextureDataExtractor>(); }

// The argument is the id itself, not a pointer to read through: the data object may already be in
// its destructor.
void removeTexture(KvDrawOrderBaseDevice& device, void* id) {
  if (auto* renderer = dynamic_cast<KvTrVecDevice*>(&device); renderer && renderer->rendition())
    renderer->rendition()->removeTexture(reinterpret_cast<KvTrVisId>(id));
}

}  // namespace

KvTrVecConvertedTexture kvTrVecConvertMaterialTexture(const KvGiRasterImage& image, uint32_t kindFlags,
                                                      uint32_t options, uint32_t maxTextureSize) {
  const uint32_t width = image.pixelWidth();
  const uint32_t height = image.pixelHeight();
  if (!width || !height)
    return {};
  // Four bytes per pixel, so 640 x 480 takes 1,228,800 bytes. Rows are always a multiple of four
  // bytes long and need no padding for the row alignment. Widening to size_t first keeps the
  // product from overflowing 32 bits.
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  image.scanLines(pixels.data(), 0, height);
  KvTrVisTexturePtr texture = createTextureFromData(kFormatBgra8, width, height, kRowAlignment, pixels.data(), false);
  // Either of the two keep-order bits leaves the pixels in BGRA order.
  if (!(options & (kKvTrVecKeepBgraOrder | kKvTrVecKeepBgrOrder)))
    texture = convertTextureFormat(kFormatRgba8, texture.get());
  // Powers of two are dropped only when both bits are set; a rendition that takes any width but
  // not any height still gets them for both.
  const bool powerOfTwo = (options & (kKvTrVecAnyWidth | kKvTrVecAnyHeight)) != (kKvTrVecAnyWidth | kKvTrVecAnyHeight);
  if (kindFlags & kKvTrVecSixFaceTexture) {
    uint32_t faceWidth = 0, faceHeight = 0;
    // The single face is fitted, not the whole image, so that face borders stay on whole pixels. A
    // 512 x 768 image has 256 x 256 faces; if these were fitted to 128 x 128, the image would
    // become 256 x 384. When no fitted size is answered, the image keeps its size.
    if (computeFittedTextureSize(faceWidth, faceHeight, width / kFaceColumns, height / kFaceRows, powerOfTwo,
                                 maxTextureSize))
      texture = resizeTexture(faceWidth * kFaceColumns, faceHeight * kFaceRows, texture.get());
  } else {
    texture = fitTextureToLimits(powerOfTwo, texture.get(), maxTextureSize);
  }
  uint32_t flags = kKvTrVecMaterialTexture | kindFlags;
  // Tells that the faces still lie together in one image, for a rendition that does not read that
  // layout itself.
  if ((kindFlags & kKvTrVecSixFaceTexture) && !(options & kKvTrVecReadsSixFaces))
    flags |= kKvTrVecSixFaceUnpacked;
  return {texture, flags};
}

KVGS_DEFINE_MEMBERS(KvTrVecMaterialTextureData)

KvRxObject* KvTrVecMaterialTextureData::pseudoConstructor() { return new KvRxObjectImpl<KvTrVecMaterialTextureData>(); }

KvTrVecMaterialTextureData::~KvTrVecMaterialTextureData() { textureDataUnlinked(); }

KvTrVecConvertedTexture KvTrVecMaterialTextureData::extractTexture(KvTrVecDevice& device, const KvGiRasterImage& image,
                                                                   uint32_t kindFlags) {
  uint32_t options = 0, maxSize = 0;
  renditionLimits(device, options, maxSize);
  return kvTrVecConvertMaterialTexture(image, kindFlags, options, maxSize);
}

// The device pointer is cast unchecked, so callers must pass a KvTrVecDevice. Without a device,
// image or rendition nothing changes, and texture() stays null on a new object, which is how the
// material loader detects failure.
void KvTrVecMaterialTextureData::setTextureData(void* device, const KvGiRasterImage* image) {
  auto* trDevice = static_cast<KvTrVecDevice*>(device);
  if (!trDevice || !image || !trDevice->rendition())
    return;
  // The context is kept because the removal later needs its callback.
  m_context = trDevice->ensureMetafileContext();
  const KvTrVecConvertedTexture converted = extractTexture(*trDevice, *image, m_kindFlags);
  if (!converted.texture)
    return;
  m_texture = converted.texture;
  m_textureFlags = converted.flags;
  auto resolver = KvRxObjectImpl<KvTrVecMaterialTextureResolver>::createObject();
  resolver->init(this, trDevice);
  KvTrVisTextureDef def;
  // Only the low 16 bits of the flags reach the definition.
  def.flags = uint16_t(converted.flags);
  def.texture = converted.texture;
  def.resolver = resolver;
  trDevice->rendition()->addTexture(textureId(this), def);
}

// Reports 0 x 0 even when a texture is held.
void KvTrVecMaterialTextureData::textureSize(uint32_t& width, uint32_t& height) const {
  width = 0;
  height = 0;
}

// Any class other than the reflection descriptor, null included, gives the generic kind. It
// affects only later setTextureData calls.
void KvTrVecMaterialTextureData::setKindClass(const KvRxClass* kind) {
  m_kindFlags =
      dynamic_cast<const KvTrVecMaterialTextureDataForReflection::Desc*>(kind) ? uint32_t(kKvTrVecSixFaceTexture) : 0u;
}

// A second call returns at once because the context is cleared, so an explicit unlink followed by
// the destructor removes the texture only once.
void KvTrVecMaterialTextureData::textureDataUnlinked() {
  if (!m_context)
    return;
  if (m_texture)
    if (KvDrawOrderBaseDeviceMCCallback* callback = m_context->callback())
      callback->invoke(&removeTexture, reinterpret_cast<void*>(textureId(this)), nullptr);
  m_context = nullptr;
  m_texture = nullptr;
}

// The kinds' descriptors stand below the generic kind, whose constructor makes their objects.
KvTrVecMaterialTextureDataForOpacity::Desc::Desc()
    : KvRxClass(L"KvTrVecMaterialTextureDataForOpacity", KvTrVecMaterialTextureData::desc(), nullptr, L"") {}

KvTrVecMaterialTextureDataForReflection::Desc::Desc()
    : KvRxClass(L"KvTrVecMaterialTextureDataForReflection", KvTrVecMaterialTextureData::desc(), nullptr, L"") {}

// The descriptor carries the device and kind flags, since the extractor is created by class and
// gets its parameters through setKindClass.
KvTrVecMaterialTextureDataExtractor::Desc::Desc(KvTrVecDevice* device, uint32_t kindFlags)
    : KvRxClass(L"KvTrVecMaterialTextureDataExtractor", KvGiMaterialTextureData::desc(), newExtractor, L""),
      m_device(device),
      m_kindFlags(kindFlags) {}

// With a descriptor of another class m_desc becomes null, and setTextureData then leaves an empty
// result.
void KvTrVecMaterialTextureDataExtractor::setKindClass(const KvRxClass* kind) {
  m_desc = dynamic_cast<const Desc*>(kind);
}

// The earlier result is cleared first, so a failed extraction never shows an old texture. The
// device comes from the descriptor, not from the first argument.
void KvTrVecMaterialTextureDataExtractor::setTextureData(void*, const KvGiRasterImage* image) {
  m_converted = {};
  if (m_desc && m_desc->device() && image)
    m_converted = KvTrVecMaterialTextureData::extractTexture(*m_desc->device(), *image, m_desc->kindFlags());
}

void KvTrVecMaterialTextureResolver::init(const KvTrVecMaterialTextureData* data, KvTrVecDevice* device) {
  m_data = data;
  m_device = device;
}

// The caller's pointer is cleared first, so every failure returns null with flags 0.
KvTrVisTexturePtr& KvTrVecMaterialTextureResolver::resolveTexture(KvTrVisTexturePtr& texture) {
  texture = nullptr;
  m_flags = 0;
  if (!m_data || !m_device)
    return texture;
  auto entry = KvRxObjectImpl<KvGiMaterialTextureEntry>::createObject();
  // The descriptor is local and the extractor keeps its address, so the result has to be taken
  // before this function returns.
  const KvTrVecMaterialTextureDataExtractor::Desc extractor(m_device, m_data->kindFlags());
  if (entry->load({KvGiMaterialTextureEntry::kLoadImage, m_device}, &extractor, nullptr, m_data->textureSource()))
    if (auto* extracted = dynamic_cast<KvTrVecMaterialTextureDataExtractor*>(entry->textureData())) {
      texture = extracted->converted().texture;
      m_flags = extracted->converted().flags;
    }
  return texture;
}
