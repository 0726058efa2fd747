// Materials on the fixed-function OpenGL back end: the record built from a material's colours, gloss and opacity,
// its diffuse texture or opacity stipple, and their application through glMaterial, glColorMaterial and the
// texture environment.
#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "output/opengl/KvGiOpenGLGeometry.h"
#include "output/opengl/KvGiOpenGLMaterialTextureData.h"
#include "kvbase/rx/KvRxClass.h"

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif

namespace {

constexpr GLint kFallbackTextureLimit = 1024;
// GL accepts a shininess from 0 to 128, so a gloss between 0 and 1 spans the whole range: gloss
// 0.5 gives 64.
constexpr float kShininessScale = 128.0f;
// The shininess of a textured material: its highlights would wash the texture out.
constexpr float kTexturedShininess = 1.0f;

// Ordered-dither thresholds of an 8 x 8 cell, 0 to 63.
constexpr uint8_t kDither[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

// Keeps alpha and green in place and exchanges the two outer colour bytes: 0x80112233 becomes
// 0x80332211. It is its own inverse, so setTextureData and textureData can both use it, one for
// each direction.
uint32_t swapRedBlue(uint32_t pixel) {
  return (pixel & 0xFF00FF00u) | ((pixel & 0xFFu) << 16) | ((pixel >> 16) & 0xFFu);
}

// Without free sizes, doubles from 1 until the source is covered or the limit is reached: 300
// gives 512 under a limit of 1024, and 256 under a limit of 256. A limit that is itself a power of
// two is never exceeded.
uint32_t targetSide(uint32_t source, uint32_t limit, bool anySize) {
  if (anySize)
    return std::max<uint32_t>(1, std::min(source, limit));
  uint32_t side = 1;
  while (side < source && side < limit)
    side *= 2;
  return side;
}

// Cropping and clamping share GL_CLAMP; every other tiling repeats the texture.
GLint wrapMode(KvGiMapper::Tiling tiling) {
  switch (tiling) {
    case KvGiMapper::Tiling::kCrop:
    case KvGiMapper::Tiling::kClamp:
      return GL_CLAMP;
    default:
      return GL_REPEAT;
  }
}

}  // namespace

// Texture data.

KVGS_DEFINE_MEMBERS(KvGiOpenGLMaterialTextureData)

KvRxObject* KvGiOpenGLMaterialTextureData::pseudoConstructor() {
  return new KvRxObjectImpl<KvGiOpenGLMaterialTextureData>();
}

// The pointer is cast without a check, so the device must really be a KvGiOpenGLGeometry. A null
// argument or an image of another depth returns before anything is touched, leaving the earlier
// texture data in place.
void KvGiOpenGLMaterialTextureData::setTextureData(void* device, const KvGiRasterImage* image) {
  auto* geometry = static_cast<KvGiOpenGLGeometry*>(device);
  if (!geometry || !image || image->colorDepth() != 32)
    return;
  KvGiImageBGRA32 copy;
  copy.width = image->pixelWidth();
  copy.height = image->pixelHeight();
  // Widened before multiplying, so that large sides do not overflow 32 bits.
  copy.pixels.resize(size_t(copy.width) * copy.height);
  // Images over BGRA memory keep their rows top first; the others bottom first.
  const bool topFirst = dynamic_cast<const KvGiRasterImageBGRA32*>(image) != nullptr;
  for (uint32_t row = 0; row < copy.height; ++row) {
    // Reverses bottom-first rows, so the copy is top first either way: in an image of height 4,
    // row 0 lands in row 3.
    const uint32_t target = topFirst ? row : copy.height - 1 - row;
    image->scanLines(reinterpret_cast<uint8_t*>(copy.pixels.data() + size_t(target) * copy.width), row, 1);
  }
  setTextureData(*geometry, copy);
}

// Earlier pixels and stipple are dropped first, so an empty image, or one with fewer pixels than
// its size promises, leaves the object without data and haveData() false. Callers test that
// instead of a return value.
void KvGiOpenGLMaterialTextureData::setTextureData(KvGiOpenGLGeometry& geometry, const KvGiImageBGRA32& image) {
  m_pixels.clear();
  m_width = m_height = 0;
  m_stipplePattern.clear();
  if (!image.width || !image.height || image.pixels.size() < size_t(image.width) * image.height)
    return;
  const auto limit = uint32_t(std::max(1, geometry.textureSizeLimit()));
  const bool anySize = geometry.isExtensionSupported(KvGiOpenGLExtension::kTextureNonPowerOfTwo);
  const uint32_t tw = targetSide(image.width, limit, anySize), th = targetSide(image.height, limit, anySize);
  m_bgraFormat = geometry.isExtensionSupported(KvGiOpenGLExtension::kBgra);
  m_pixels.resize(size_t(tw) * th);
  for (uint32_t j = 0; j < th; ++j) {
    // Maps the first row to the first and the last to the last, rounding down between them: 3
    // source rows stretched to 4 are read as 0, 0, 1, 2. A single target row takes row 0, which
    // also avoids dividing by zero. The product is formed in 64 bits so that it cannot overflow.
    const uint32_t sj = th > 1 ? uint32_t(uint64_t(j) * (image.height - 1) / (th - 1)) : 0;
    for (uint32_t i = 0; i < tw; ++i) {
      const uint32_t si = tw > 1 ? uint32_t(uint64_t(i) * (image.width - 1) / (tw - 1)) : 0;
      const uint32_t pixel = image.pixels[size_t(sj) * image.width + si];
      m_pixels[size_t(j) * tw + i] = m_bgraFormat ? pixel : swapRedBlue(pixel);
    }
  }
  m_width = tw;
  m_height = th;
}

void KvGiOpenGLMaterialTextureData::textureData(std::vector<uint32_t>& pixels, uint32_t& width,
                                                uint32_t& height) const {
  pixels.clear();
  width = m_width;
  height = m_height;
  pixels.reserve(m_pixels.size());
  for (uint32_t pixel : m_pixels)
    pixels.push_back(m_bgraFormat ? pixel : swapRedBlue(pixel));
}

void KvGiOpenGLMaterialTextureData::convertToOpacityPattern() {
  // 32 rows of 4 bytes, the size glPolygonStipple reads.
  m_stipplePattern.assign(128, 0);
  for (int r = 0; r < 32; ++r) {
    const int cellRow = r % 8;
    uint8_t bits = 0;
    for (int k = 0; k < 8; ++k) {
      uint32_t alpha = 0;
      if (m_width && m_height) {
        // Picks one sample for each of the 8 x 8 places, whatever the texture's size: at width 16,
        // k = 3 reads column 6; at width 4 it reads column 1.
        const uint32_t x = uint32_t(uint64_t(k) * m_width / 8), y = uint32_t(uint64_t(cellRow) * m_height / 8);
        alpha = m_pixels[size_t(y) * m_width + x] >> 24;
      }
      // Alpha 255 covers every place of the cell, alpha 0 none.
      if (alpha > uint32_t(kDither[cellRow][k]) * 4)
        bits |= uint8_t(1u << k);
    }
    // The 8-bit row is repeated across the 32 columns, as r % 8 repeats the cell down the rows.
    for (int b = 0; b < 4; ++b)
      m_stipplePattern[size_t(r) * 4 + size_t(b)] = bits;
  }
  // From here haveData() is false although the object still has something to apply, so test it
  // before converting. The non-empty stipple is what marks the object as an opacity pattern.
  m_pixels.clear();
  m_width = m_height = 0;
}

void KvGiOpenGLMaterialTextureData::adjustAlphaComponent(double blend) {
  const double scaled = blend * 255.0;
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5)
    whole += 1.0;
  // Clamped while still a double, since converting a negative value to an unsigned integer is
  // undefined. A blend of 0.5 gives 127.5 and so alpha 128. Alpha is the top byte in both pixel
  // orders, so the format need not be looked at.
  const auto alpha = uint32_t(std::clamp(whole, 0.0, 255.0));
  for (uint32_t& pixel : m_pixels)
    pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
}

void KvGiOpenGLMaterialTextureData::applyTexture() const {
  // A stipple takes precedence over pixels. Both paths need the GL context to be current.
  if (!m_stipplePattern.empty()) {
    glDisable(GL_POLYGON_STIPPLE);
    glPolygonStipple(m_stipplePattern.data());
    glEnable(GL_POLYGON_STIPPLE);
    return;
  }
  if (m_pixels.empty())
    return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(m_width), GLsizei(m_height), 0, m_bgraFormat ? GL_BGRA_EXT : GL_RGBA,
               GL_UNSIGNED_BYTE, m_pixels.data());
}

// The geometry's material operations.

int32_t KvGiOpenGLGeometry::textureSizeLimit() {
  // Starts at 0 so that a query that writes nothing ends in the fallback limit.
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  return limit > 0 ? limit : kFallbackTextureLimit;
}

std::array<float, 4> KvGiOpenGLGeometry::materialColor(const KvGiMaterialColor& color) const {
  // A true colour or a colour index of the palette; any other method shows black.
  const KvddColor rgb = toGLColor(color.color());
  const auto factor = float(color.factor());
  // Red is the lowest byte. The factor dims each channel but not alpha: a channel of 255 with
  // factor 0.5 gives 0.5.
  return {float((rgb & 0xFF) / 255.0) * factor, float(((rgb >> 8) & 0xFF) / 255.0) * factor,
          float(((rgb >> 16) & 0xFF) / 255.0) * factor, 1.0f};
}

KvGiMaterialItemPtr KvGiOpenGLGeometry::createMaterialItem(KvGiObjectId material,
                                                           const KvGiMaterialTraitsData& traits) {
  auto item = std::make_shared<KvGiMaterialItem>();
  item->materialId = material;
  // An item without a material carries no record; applyMaterialItem answers it with the plain
  // material.
  if (!material)
    return item;
  auto record = std::make_unique<KvOpenGLMaterialDataContainer>();
  record->ambient = materialColor(traits.ambient);
  record->diffuse = materialColor(traits.diffuse);
  record->specular = materialColor(traits.specular);
  // Glossier surfaces have tighter highlights: a higher GL shininess.
  record->shininess = float(traits.gloss) * kShininessScale;
  record->opacity = traits.opacity;

  using Method = KvGiMaterialColor::Method;
  const bool diffuseOwn = traits.diffuse.method() == Method::kOverride;
  const bool ambientOwn = traits.ambient.method() == Method::kOverride;
  const bool specularOwn = traits.specular.method() == Method::kOverride;
  record->diffuseSet = diffuseOwn;
  record->ambientSet = ambientOwn;
  record->specularSet = specularOwn;
  // glColorMaterial lets only one parameter setting follow the current colour, so the branches
  // rank the inherited components: ambient and diffuse together, then diffuse, specular, ambient.
  // Components not followed are marked as set and sent from the record even when inherited. With
  // only diffuse inherited, GL_DIFFUSE follows the colour while ambient and specular come from the
  // record.
  if (!diffuseOwn && !ambientOwn) {
    record->colorMaterialFace = GL_AMBIENT_AND_DIFFUSE;
    record->specularSet = true;
  } else if (!diffuseOwn) {
    record->colorMaterialFace = GL_DIFFUSE;
    record->ambientSet = record->specularSet = true;
  } else if (!specularOwn) {
    record->colorMaterialFace = GL_SPECULAR;
    record->diffuseSet = record->ambientSet = true;
  } else if (!ambientOwn) {
    record->colorMaterialFace = GL_AMBIENT;
    record->diffuseSet = record->specularSet = true;
  } else {
    record->colorMaterialFace = 0;
  }

  KvSmartPtr<KvGiOpenGLMaterialTextureData> texture = newMaterialTextureData();
  if (!texture) {
  } else if (traits.opacity < 1.0 || (traits.channelFlags & KvGiMaterialTraitsData::kUseOpacity)) {
    // The opacity pattern: the opacity map's brightness times the opacity, or the opacity alone.
    KvGiImageBGRA32 coverage;
    const uint32_t scaledOpacity = uint32_t(std::lround(traits.opacity * 255.0));
    if (traits.opacityMap.hasImage()) {
      // The alpha is rewritten in a copy, not in the map's own image.
      coverage = *traits.opacityMap.image();
      for (uint32_t& pixel : coverage.pixels) {
        // The weights add up to 1000, so white stays 255. A grey of 100 at opacity 0.5 (scaled to
        // 128) gives alpha 50, which sets 13 of the 64 stipple places.
        const uint32_t luminance =
            (((pixel >> 16) & 0xFF) * 299 + ((pixel >> 8) & 0xFF) * 587 + (pixel & 0xFF) * 114) / 1000;
        pixel = (pixel & 0x00FFFFFFu) | ((luminance * scaledOpacity / 255) << 24);
      }
    } else {
      // A uniform image matching the dither cell: opacity 0.25 becomes alpha 64, which sets 16 of
      // 64 places, exactly a quarter.
      coverage.width = coverage.height = 8;
      coverage.pixels.assign(64, scaledOpacity << 24);
    }
    texture->setTextureData(*this, coverage);
    if (texture->haveData()) {
      record->textureBlend = 1.0;
      texture->convertToOpacityPattern();
      item->texture = texture.get();
    }
  } else if ((traits.channelFlags & KvGiMaterialTraitsData::kUseDiffuse) && traits.diffuseMap.hasImage()) {
    texture->setTextureData(*this, *traits.diffuseMap.image());
    if (texture->haveData()) {
      const double blend = traits.diffuseMap.blendFactor();
      record->textureBlend = blend;
      const KvGiMapper& mapper = mapperRenderItem().diffuseMapper();
      record->uTiling = mapper.uTiling();
      record->vTiling = mapper.vTiling();
      // At full blend the material turns white and stops following the current colour, so
      // GL_MODULATE shows the texture's own colours under the lighting. Below 1 the blend goes
      // into the texture's alpha, by which GL_DECAL mixes the texture over the surface colour:
      // 0.25 becomes alpha 64.
      if (blend >= 1.0) {
        record->ambient = record->diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        record->ambientSet = record->diffuseSet = true;
        record->colorMaterialFace = 0;
      } else {
        texture->adjustAlphaComponent(blend);
      }
      record->shininess = kTexturedShininess;
      item->texture = texture.get();
    }
  }
  item->clientData = std::move(record);
  return item;
}

void KvGiOpenGLGeometry::resetMaterial() { applyMaterialItem(nullptr); }

void KvGiOpenGLGeometry::applyMaterialItem(KvGiMaterialItemPtr item) {
  // Shared by the null item and the item without a usable record. While highlighted, the polygon
  // stipple is left as it is.
  auto plainMaterial = [this] {
    applyDefaultMaterial();
    if (!isHighlighted())
      glDisable(GL_POLYGON_STIPPLE);
    m_materialStippleOn = false;
  };
  if (!item) {
    // With no current item there is nothing to undo, so repeated resets cost no GL calls.
    if (!m_currentMaterialItem)
      return;
    m_currentMaterialItem = nullptr;
    plainMaterial();
    return;
  }
  const auto* record = dynamic_cast<const KvOpenGLMaterialDataContainer*>(item->clientData.get());
  if (!item->materialId || !record) {
    plainMaterial();
    return;
  }
  m_materialStippleOn = false;
  if (record->colorMaterialFace) {
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, record->colorMaterialFace);
  } else {
    // Has to come before the glMaterial calls: while colour material is on, GL ignores values sent
    // for the parameter that follows the current colour.
    glDisable(GL_COLOR_MATERIAL);
  }
  if (record->ambientSet)
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, record->ambient.data());
  if (record->diffuseSet)
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, record->diffuse.data());
  if (record->specularSet)
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, record->specular.data());
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, record->shininess);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, record->emission.data());

  const auto* texture = dynamic_cast<const KvGiOpenGLMaterialTextureData*>(item->texture.get());
  if (!texture && item->texture)
    return;
  if (!texture || record->textureBlend <= 0.0) {
    glDisable(GL_TEXTURE_2D);
    if (!isHighlighted())
      glDisable(GL_POLYGON_STIPPLE);
    return;
  }
  // A diffuse map, or an opacity pattern (below 1, or from an opacity map at any opacity).
  if (texture->stipplePattern().empty()) {
    m_litStateDirty = true;
    glEnable(GL_TEXTURE_2D);
    texture->applyTexture();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, record->textureBlend >= 1.0 ? GL_MODULATE : GL_DECAL);
    glDisable(GL_ALPHA_TEST);
    // Only level 0 is uploaded, and GL's default minification filter expects mipmaps; without a
    // plain filter here the texture would be incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    // GL_CLAMP with linear filtering mixes the border colour into the edges, so it is set to
    // transparent black.
    const GLfloat clearBorder[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, clearBorder);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode(record->uTiling));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode(record->vTiling));
  } else {
    glDisable(GL_TEXTURE_2D);
    texture->applyTexture();
    m_materialStippleOn = true;
  }
}

// Looked up at each use: the module registers the class at load and removes it at unload.
KvRxClass* KvGiOpenGLGeometry::materialTextureDataClass() {
  return kvrxFindKvRxClass(L"KvGiOpenGLMaterialTextureData");
}

// The texture data made through its runtime class, as the module registered it; made directly where no module
// registered it with its constructor.
KvSmartPtr<KvGiOpenGLMaterialTextureData> KvGiOpenGLGeometry::newMaterialTextureData() {
  // An unregistered class and a create() that yields null both lead to pseudoConstructor(). An
  // object of another C++ type gives a null result, which createMaterialItem takes as a material
  // without texture.
  KvRxClass* cls = materialTextureDataClass();
  KvRxObject* made = cls ? cls->create() : nullptr;
  KvRxObjectPtr object(made ? made : KvGiOpenGLMaterialTextureData::pseudoConstructor(), kKvRxObjAttach);
  // By the C++ type: the runtime class's descriptor is there only while the module has it registered.
  return KvSmartPtr<KvGiOpenGLMaterialTextureData>(dynamic_cast<KvGiOpenGLMaterialTextureData*>(object.get()));
}

// True only for a diffuse map that is really blended in; a stipple, a blend of 0 or a missing
// record gives false.
bool KvGiOpenGLGeometry::hasDiffuseTexture() const {
  const KvGiMaterialItemPtr& item = currentMaterialItem();
  const auto* record = item ? dynamic_cast<const KvOpenGLMaterialDataContainer*>(item->clientData.get()) : nullptr;
  const auto* texture = item ? dynamic_cast<const KvGiOpenGLMaterialTextureData*>(item->texture.get()) : nullptr;
  return record && texture && texture->stipplePattern().empty() && record->textureBlend > 0.0;
}

bool KvGiOpenGLGeometry::usesTextures(int32_t mode) const {
  // Relies on the numeric order of the render modes: kHiddenLine and those below it draw no
  // textures.
  if (mode <= int32_t(KvGiRenderMode::kHiddenLine))
    return false;
  // A visual style can switch textures off, except while a raster image is being drawn.
  if (visualStyle() && !m_drawingRasterImage && !areTexturesShown())
    return false;
  return hasDiffuseTexture() && !m_materialStippleOn;
}
