#include "renderer/vectorizer/KvTrVecMaterialTextureData.h"

#include <vector>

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

KvTrVisId textureId(const KvTrVecMaterialTextureData* data) { return reinterpret_cast<KvTrVisId>(data); }

// The rendition's texture options and size limit, asked once and kept in the device's copy of its information.
void renditionLimits(KvTrVecDevice& device, uint32_t& options, uint32_t& maxSize) {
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

// Makes the texture again from the texture data's kept image. The texture data outlives its entry in the rendition
// (it takes the texture out when it goes), so the resolver does not count it.
class MaterialTextureResolver : public KvTrVisTextureResolver {
 public:
  void init(const KvTrVecMaterialTextureData* data, KvTrVecDevice* device) {
    m_data = data;
    m_device = device;
  }
  KvTrVisTexturePtr& resolveTexture(KvTrVisTexturePtr& texture) override {
    texture = m_device && m_data ? m_data->convert(*m_device).texture : KvTrVisTexturePtr();
    return texture;
  }

 private:
  const KvTrVecMaterialTextureData* m_data = nullptr;
  KvTrVecDevice* m_device = nullptr;
};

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
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  image.scanLines(pixels.data(), 0, height);
  KvTrVisTexturePtr texture = createTextureFromData(kFormatBgra8, width, height, kRowAlignment, pixels.data(), false);
  if (!(options & (kKvTrVecKeepBgraOrder | kKvTrVecKeepBgrOrder)))
    texture = convertTextureFormat(kFormatRgba8, texture.get());
  const bool powerOfTwo = (options & (kKvTrVecAnyWidth | kKvTrVecAnyHeight)) != (kKvTrVecAnyWidth | kKvTrVecAnyHeight);
  if (kindFlags & kKvTrVecSixFaceTexture) {
    uint32_t faceWidth = 0, faceHeight = 0;
    if (computeFittedTextureSize(faceWidth, faceHeight, width / kFaceColumns, height / kFaceRows, powerOfTwo,
                                 maxTextureSize))
      texture = resizeTexture(faceWidth * kFaceColumns, faceHeight * kFaceRows, texture.get());
  } else {
    texture = fitTextureToLimits(powerOfTwo, texture.get(), maxTextureSize);
  }
  uint32_t flags = kKvTrVecMaterialTexture | kindFlags;
  if ((kindFlags & kKvTrVecSixFaceTexture) && !(options & kKvTrVecReadsSixFaces))
    flags |= kKvTrVecSixFaceUnpacked;
  return {texture, flags};
}

KVGS_DEFINE_MEMBERS(KvTrVecMaterialTextureData)

KvRxObject* KvTrVecMaterialTextureData::pseudoConstructor() { return new KvRxObjectImpl<KvTrVecMaterialTextureData>(); }

KvTrVecMaterialTextureData::~KvTrVecMaterialTextureData() { textureDataUnlinked(); }

void KvTrVecMaterialTextureData::setTextureData(void* device, const KvGiRasterImage* image) {
  m_image = image ? KvGiRasterImageBGRA32Copy::createObject(image) : nullptr;
  auto* trDevice = static_cast<KvTrVecDevice*>(device);
  if (!trDevice || !m_image || !trDevice->rendition())
    return;
  m_context = trDevice->ensureMetafileContext();
  const KvTrVecConvertedTexture converted = convert(*trDevice);
  if (!converted.texture)
    return;
  m_texture = converted.texture;
  m_textureFlags = converted.flags;
  auto resolver = KvRxObjectImpl<MaterialTextureResolver>::createObject();
  resolver->init(this, trDevice);
  KvTrVisTextureDef def;
  def.flags = uint16_t(converted.flags);
  def.texture = converted.texture;
  def.resolver = resolver;
  trDevice->rendition()->addTexture(textureId(this), def);
}

KvTrVecConvertedTexture KvTrVecMaterialTextureData::convert(KvTrVecDevice& device) const {
  if (!m_image)
    return {};
  uint32_t options = 0, maxSize = 0;
  renditionLimits(device, options, maxSize);
  return kvTrVecConvertMaterialTexture(*m_image, m_kindFlags, options, maxSize);
}

void KvTrVecMaterialTextureData::textureDataUnlinked() {
  if (!m_context)
    return;
  if (m_texture)
    if (KvDrawOrderBaseDeviceMCCallback* callback = m_context->callback())
      callback->invoke(&removeTexture, reinterpret_cast<void*>(textureId(this)), nullptr);
  m_context = nullptr;
  m_texture = nullptr;
}
