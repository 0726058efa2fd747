// The texture of format 7: every pixel is a one-byte index into a palette, itself a texture of any other format
// whose row 0 holds the colours, one per column. Reads look the colour up; writes store the index of the exactly
// matching or else the nearest palette colour, found through a lookup built at the start of every edit, so every
// run of writes must be bracketed by beginEdit and endEdit.
#pragma once

#include <map>
#include <vector>

#include "renderer/rendition/KvTrVisTexture.h"

class KvTrVisPaletteTexture : public KvTrVisTextureBase {
 public:
  ~KvTrVisPaletteTexture() override;

  uint32_t dataLayout() const override { return kLinear; }
  // Those of the palette; without one, an integer format with a maximum of 0.
  bool isFloatFormat() const override;
  TextureColor maxColor() const override;
  uint32_t format() const override { return static_cast<uint32_t>(KvTrVisFormat::kPalette); }
  uint32_t bytesPerPixel() const override { return 1; }

  // An index at or past the palette's width (or a missing palette) reads as all components 0.
  void getColor(uint32_t x, uint32_t y, TextureColor& color) const override;
  void getColors(uint32_t firstRow, uint32_t rowCount, std::span<TextureColor> colors) const override;
  // Throw KvError (Kvix::eNotOpenForWrite) outside an edit. A colour without an index (an empty palette) leaves
  // its pixel unchanged, and setColors stops there.
  void setColor(uint32_t x, uint32_t y, const TextureColor& color) override;
  void setColors(uint32_t firstRow, uint32_t rowCount, std::span<const TextureColor> colors) override;

  // Ends a running edit first; holds one reference to the palette (null detaches).
  void setPalette(KvTrVisTexture* palette) override;
  KvTrVisTexture* palette() override { return m_palette.get(); }
  const KvTrVisTexture* palette() const override { return m_palette.get(); }

  void beginEdit() override;
  void endEdit() override;
  bool isEditing() const { return m_editing; }

  // The palette index for a colour; false when there is none (empty palette). Throws outside an edit.
  bool findPaletteIndex(const TextureColor& color, uint8_t& index) const;

 private:
  // A palette colour as the lookup keeps it: the record, whether it holds floats, and the first column that holds
  // it. Keys are equal only when all four components are; the weighted luminance orders them for the search.
  struct Key {
    TextureColor color;
    bool isFloat;
    uint8_t firstIndex;
  };
  struct KeyLess {
    bool operator()(const Key& a, const Key& b) const;
  };
  static float luminance(const TextureColor& color, bool isFloat);
  uint8_t nearestByDistance(const TextureColor& color) const;

  KvTrVisTexturePtr m_palette;
  // Key -> the last column that produced it.
  std::map<Key, uint8_t, KeyLess> m_lookup;
  std::vector<Key> m_sortedKeys;
  bool m_editing = false;
};
