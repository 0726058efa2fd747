// TrueType text of the two-dimensional metafile. A text record keeps what device text needs (position, direction
// and up vectors, the text's width and height, and a glyph block of a font description, per-character advances and
// the UTF-16 characters) together with the text's glyph outlines as chained poly records; at playback it decides
// by the text's pixel height and placement whether the device draws it with a font, from its outlines (filled or
// not), or as a small box. A record whose character count is kKvMfOutlineOnlyText only carries outlines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pixels/render/KvddPixelOutput2d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"

class KvGiFont;
struct KvGiTtfShape;

// The character count of a text record that carries only glyph outlines.
inline constexpr int32_t kKvMfOutlineOnlyText = -999999;

// A glyph outline chained to a text record; it draws as contour polylines (play) or as filled contours.
class KvMfTtfOutlineRecord2d : public KvMfGeoRecord2d {
 public:
  virtual void playFilled(KvMfGeoRecordPlayerOpt2d& player) const = 0;
};

// Contours in world points. Block: uint32 point count P, int32 contour count C, P points, C int32 contour sizes.
class KvMfTtfPolyRecord2d final : public KvMfTtfOutlineRecord2d, public KvMfGeoPointsBuffer {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kTtfPoly; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  void playFilled(KvMfGeoRecordPlayerOpt2d& player) const override;

  // Packs the block; false when it cannot be allocated.
  bool set(const std::vector<KvGePoint3d>& points, const std::vector<int32_t>& contourSizes);
  uint32_t pointCount() const;
  int32_t contourCount() const;
  const KvGePoint3d* contourPoints() const;
  const int32_t* contourSizes() const;
};

// A glyph shape that the text engine keeps, placed by a matrix. The shape is referenced, not copied: the engine
// keeps its shapes for the life of the process. Playing expands the contours into a scratch of the playing thread.
class KvMfTtfInfoRecord2d final : public KvMfTtfOutlineRecord2d {
 public:
  KvMfTtfInfoRecord2d(const KvGiTtfShape& shape, const KvGeMatrix3d& placement)
      : m_shape(&shape), m_placement(placement) {}
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kTtfInfo; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  void playFilled(KvMfGeoRecordPlayerOpt2d& player) const override;

  const KvGiTtfShape& shape() const { return *m_shape; }
  const KvGeMatrix3d& placement() const { return m_placement; }

 private:
  const KvGiTtfShape* m_shape;
  KvGeMatrix3d m_placement;
};

class KvMfTtfTextRecord2d final : public KvMfGeoRecord2d {
 public:
  KvMfTtfTextRecord2d() = default;
  KvMfTtfTextRecord2d(const KvMfTtfTextRecord2d&) = delete;
  KvMfTtfTextRecord2d& operator=(const KvMfTtfTextRecord2d&) = delete;
  ~KvMfTtfTextRecord2d() override;

  KvMfRecordType2d type() const override { return KvMfRecordType2d::kTtfText; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;

  // Takes ownership of the outline and chains it after the others.
  void appendOutline(std::unique_ptr<KvMfTtfOutlineRecord2d> outline);
  const KvMfTtfOutlineRecord2d* firstOutline() const { return m_firstOutline; }
  // The glyph block: the font description (its height, escapement and orientation are set at playback), one
  // advance per character (world units along the direction) and the characters. False when it cannot be allocated.
  bool setGlyphBlock(const KvddLogFont& font, const double* advances, const char16_t* characters, uint32_t count);
  bool hasGlyphBlock() const { return !m_glyphBlock.empty(); }
  const KvddLogFont* glyphFont() const;
  // The block is packed: the advances are not aligned, so they are read one by one.
  double glyphAdvance(uint32_t index) const;
  const char16_t* glyphCharacters() const;

  KvGePoint3d position;
  double width = 0.0;   // world units along the direction: the whole text
  double height = 0.0;  // world units along the up vector
  KvGeVector3d direction;
  KvGeVector3d up;
  int32_t characterCount = kKvMfOutlineOnlyText;
  bool deviceTextAllowed = false;
  const KvGiFont* font = nullptr;  // the style's font; not owned
  bool oblique = false;

 private:
  void playOutlines(KvMfGeoRecordPlayerOpt2d& player, bool filled) const;
  void playPlaceholder(KvMfGeoRecordPlayerOpt2d& player, int32_t escapement, int32_t pixelWidth,
                       int32_t pixelHeight) const;
  bool playDeviceText(KvMfGeoRecordPlayerOpt2d& player, int32_t escapement, int32_t pixelHeight) const;

  // Pixel direction and up of the last device-text playback.
  mutable KvddPointD m_pixelDirection{};
  mutable KvddPointD m_pixelUp{};
  // The glyph block; mutable because playback writes the font's height and angles into it.
  mutable std::vector<uint8_t> m_glyphBlock;
  KvMfTtfOutlineRecord2d* m_firstOutline = nullptr;
  KvMfTtfOutlineRecord2d* m_lastOutline = nullptr;
};
