// The fonts the text engine draws with: TrueType files read through stb_truetype and stroke fonts in the Hershey
// format, both from the fonts folder beside the binaries. Glyphs are measured in text units: 1 is the text height
// (the height of a capital letter), the baseline is y = 0 and x runs from the glyph's pen position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvbase/ge/KvGePoint2d.h"

class KvGiTextStyle;

// One glyph's outline. TrueType glyphs are closed contours whose points are on-curve points or quadratic control
// points (types); stroke glyphs are open polylines of on-curve points.
struct KvGiGlyphOutline {
  enum PointType : uint8_t { kOnCurve = 0, kQuadraticControl = 1 };
  std::vector<KvGePoint2d> points;
  std::vector<uint8_t> types;
  std::vector<uint32_t> contourSizes;
  bool closed = false;
};

class KvGiFont {
 public:
  enum class Kind { kTrueType, kStroke };

  virtual ~KvGiFont();
  virtual Kind kind() const = 0;
  // The distance from this character's pen position to the next one's, with kerning against the next character.
  virtual double advance(char32_t c, char32_t next) const = 0;
  virtual bool hasGlyph(char32_t c) const = 0;
  // Decodes the glyph's outline from the font file into glyph.
  virtual void outline(char32_t c, KvGiGlyphOutline& glyph) const = 0;
  // The glyph's outline, decoded on first use and kept with the font. Once a glyph is kept, reading it takes no
  // lock and allocates nothing, so that regeneration workers drawing text do not wait on each other.
  const KvGiGlyphOutline& glyph(char32_t c) const;
  // The highest and lowest glyph extents of the font (above and below the baseline), in text units.
  virtual double ascent() const = 0;
  virtual double descent() const = 0;
  // The height of the font's em square in text units (text units are the height of a capital letter), which is
  // the height a device font is asked for to draw the glyphs at their outlines' size.
  virtual double emHeight() const { return 1.0; }
  // The font's family name as a device font engine knows it ("DejaVu Sans"); empty when the font has none.
  virtual std::wstring familyName() const { return {}; }

  // The font a loaded style resolves to (loaded once per file and kept for the process), or the standard stroke
  // font when the style's file cannot be read; null only when no font file can be found at all.
  static const KvGiFont* forStyle(const KvGiTextStyle& style);
  // A font by file path, or null when it cannot be read.
  static const KvGiFont* fromFile(const std::string& path);

 protected:
  KvGiFont();

 private:
  struct GlyphCache;
  std::unique_ptr<GlyphCache> m_glyphs;
};

// The folder of the font files: "fonts" beside the binaries.
std::string kvgiFontsFolder();
// The file the style's names resolve to in the fonts folder, and whether it is a TrueType font.
std::string kvgiResolveFontFile(const std::wstring& fontName, const std::wstring& typeface, bool& trueType);
