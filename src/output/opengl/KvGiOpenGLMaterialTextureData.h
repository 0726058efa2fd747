// The texture of a material on the fixed-function OpenGL back end: a diffuse map as 32-bit pixels at a size GL
// accepts, or an opacity map turned into the 32 x 32 polygon stipple through which translucent faces are drawn.
// No texture object is kept: applying the data uploads the pixels to the bound texture again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "output/opengl/KvGiMaterialGeometry.h"
#include "registration/KvGsClassCache.h"

class KvGiOpenGLGeometry;
struct KvGiImageBGRA32;

class KvGiOpenGLMaterialTextureData : public KvGiMaterialTextureData {
 public:
  KVGS_DECLARE_MEMBERS(KvGiOpenGLMaterialTextureData);
  static KvRxObject* pseudoConstructor();

  // The base library's form: the device is the OpenGL geometry, the image a 32-bit BGRA image.
  void setTextureData(void* device, const KvGiRasterImage* image) override;
  // Takes the image at the size the geometry's GL allows: its texture-size limit, and powers of two unless it
  // supports non-power-of-two textures (nearest-neighbour resampling); BGRA order kept when GL reads BGRA.
  void setTextureData(KvGiOpenGLGeometry& geometry, const KvGiImageBGRA32& image);
  // The pixels back in BGRA order, with their size.
  void textureData(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) const;
  bool haveData() const override { return !m_pixels.empty(); }
  // Replaces the pixels by the stipple: the texture seen as 8 x 8 cells, each bit of the pattern set where its
  // cell's alpha beats the ordered-dither threshold of its place, so that coverage follows alpha (0 none, 255 all).
  void convertToOpacityPattern();
  // Every pixel's alpha becomes blend x 255, rounded half up.
  void adjustAlphaComponent(double blend);
  // Uploads the texture, or sets the stipple.
  void applyTexture() const;

  uint32_t width() const { return m_width; }
  uint32_t height() const { return m_height; }
  bool isBgraFormat() const { return m_bgraFormat; }
  const std::vector<uint32_t>& pixels() const { return m_pixels; }
  const std::vector<uint8_t>& stipplePattern() const { return m_stipplePattern; }

 private:
  std::vector<uint32_t> m_pixels;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  bool m_bgraFormat = false;
  std::vector<uint8_t> m_stipplePattern;
};

// The OpenGL back end's record of a material: the glMaterial colours, which of them GL takes from the record and
// which from the current colour, the opacity and how the texture is laid on.
class KvOpenGLMaterialDataContainer : public KvGiMaterialClientData {
 public:
  std::array<float, 4> ambient{0.0f, 0.0f, 0.0f, 1.0f};
  std::array<float, 4> diffuse{0.0f, 0.0f, 0.0f, 1.0f};
  std::array<float, 4> specular{0.0f, 0.0f, 0.0f, 1.0f};
  float shininess = 0.0f;
  std::array<float, 4> emission{0.0f, 0.0f, 0.0f, 1.0f};
  bool diffuseSet = false;
  bool ambientSet = false;
  bool specularSet = false;
  // The glColorMaterial parameter; 0 for no colour material.
  uint32_t colorMaterialFace = 0;
  double opacity = 1.0;
  // 0 without a texture, 1 for an opacity pattern, the diffuse map's blend factor otherwise.
  double textureBlend = 0.0;
  KvGiMapper::Tiling uTiling = KvGiMapper::Tiling::kTile;
  KvGiMapper::Tiling vTiling = KvGiMapper::Tiling::kTile;
};
