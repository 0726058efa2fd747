// TrueType and stroke fonts, and the cache that keeps each font file loaded once.
#include "kvbase/gi/text/KvGiFont.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>

#include "kvbase/gi/text/KvGiGlyphTable.h"
#include "kvbase/gi/text/KvGiTextStyle.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include "stb/stb_truetype.h"

namespace {

// The last resort of `forStyle` and of `kvgiResolveFontFile`, so a style whose own font cannot be
// loaded is still drawn if this file is in the fonts folder.
constexpr char kStandardStrokeFont[] = "rowmans.jhf";
constexpr char kStandardTrueTypeFont[] = "DejaVuSans.ttf";

// A file that cannot be opened and an empty one both give an empty vector; the two loaders take
// that as failure.
std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return {};
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TrueTypeFont final : public KvGiFont {
 public:
  static std::unique_ptr<TrueTypeFont> load(const std::string& path) {
    auto font = std::unique_ptr<TrueTypeFont>(new TrueTypeFont);
    font->m_data = readFile(path);
    if (font->m_data.empty())
      return nullptr;
    // Index 0 picks the first font of a .ttc collection and the sole font of a plain .ttf; a
    // negative offset means the data is no font.
    const int offset = stbtt_GetFontOffsetForIndex(font->m_data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->m_info, font->m_data.data(), offset))
      return nullptr;
    // Text height is the height of a capital letter; fonts without an H use the ascent.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font->m_info, &ascent, &descent, &gap);
    const double capHeight = stbtt_GetCodepointBox(&font->m_info, 'H', &x0, &y0, &x1, &y1) && y1 > 0 ? y1 : ascent;
    if (!(capHeight > 0))
      return nullptr;
    // From here on measures are in text heights. With the top of H at 1500 font units, an ascent
    // of 1800 becomes 1.2 and a descent of -450 becomes 0.3.
    font->m_scale = 1.0 / capHeight;
    font->m_ascent = ascent * font->m_scale;
    // stb_truetype reports the descent as a negative number below the baseline; the sign is turned
    // so that `descent()` is a positive depth.
    font->m_descent = -descent * font->m_scale;
    // The scale for an em of one pixel is 1 / unitsPerEm, so the division below gives unitsPerEm /
    // capHeight: 2000 units and capitals of 1500 make an em of 1.333 text heights.
    const float emScale = stbtt_ScaleForMappingEmToPixels(&font->m_info, 1.0f);
    font->m_em = emScale > 0.0f ? font->m_scale / double(emScale) : 1.0;
    return font;
  }

  Kind kind() const override { return Kind::kTrueType; }

  double advance(char32_t c, char32_t next) const override {
    int advanceWidth = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&m_info, int(c), &advanceWidth, &bearing);
    // A `next` of 0 marks the end of the text, where there is no pair to kern. Kerning is in font
    // units like the advance, so both are summed before scaling.
    const int kern = next ? stbtt_GetCodepointKernAdvance(&m_info, int(c), int(next)) : 0;
    return (advanceWidth + kern) * m_scale;
  }

  // Glyph index 0 is the font's "missing character" glyph, hence not a real match.
  bool hasGlyph(char32_t c) const override { return stbtt_FindGlyphIndex(&m_info, int(c)) != 0; }

  void outline(char32_t c, KvGiGlyphOutline& glyph) const override {
    glyph = {};
    glyph.closed = true;
    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetCodepointShape(&m_info, int(c), &vertices);
    for (int i = 0; i < count; ++i) {
      const stbtt_vertex& v = vertices[i];
      if (v.type == STBTT_vmove) {
        // The new contour's count must exist before `push`, which increments the last one.
        glyph.contourSizes.push_back(0);
        push(glyph, v.x, v.y, KvGiGlyphOutline::kOnCurve);
      } else if (glyph.contourSizes.empty()) {
        // Without a move there is no contour to count the point in, and `push` would call `back()`
        // on an empty vector.
        continue;
      } else if (v.type == STBTT_vline) {
        push(glyph, v.x, v.y, KvGiGlyphOutline::kOnCurve);
      } else if (v.type == STBTT_vcurve) {
        // The control point goes out before its end point; `kvgiFlattenGlyphContour` relies on
        // this order and takes the point after a control as the curve's end.
        push(glyph, v.cx, v.cy, KvGiGlyphOutline::kQuadraticControl);
        push(glyph, v.x, v.y, KvGiGlyphOutline::kOnCurve);
      } else if (v.type == STBTT_vcubic) {
        // A cubic becomes the quadratic through its mid control point; TrueType files carry no cubics.
        push(glyph, (v.cx + v.cx1) / 2.0, (v.cy + v.cy1) / 2.0, KvGiGlyphOutline::kQuadraticControl);
        push(glyph, v.x, v.y, KvGiGlyphOutline::kOnCurve);
      }
    }
    // The vertex array was allocated by stb_truetype and is released here, once its values have
    // been copied into the glyph.
    stbtt_FreeShape(&m_info, vertices);
    // Contours repeat their first point at the end; the closing edge is implied.
    size_t start = 0;
    for (uint32_t& size : glyph.contourSizes) {
      // If the last edge is a curve, dropping its end leaves a control point last; the flattener
      // then wraps round to the contour's first point, so the curve is kept.
      if (size > 1 && glyph.points[start + size - 1].isEqualTo(glyph.points[start]) &&
          glyph.types[start + size - 1] == KvGiGlyphOutline::kOnCurve) {
        glyph.points.erase(glyph.points.begin() + long(start + size - 1));
        glyph.types.erase(glyph.types.begin() + long(start + size - 1));
        --size;
      }
      // The size already reduced is added, because the erased point moved the later contours down.
      // Sizes 5 and 4, the first closing on its start, become 4 and 4, and the second contour
      // begins at index 4.
      start += size;
    }
  }

  double ascent() const override { return m_ascent; }
  double descent() const override { return m_descent; }
  double emHeight() const override { return m_em; }
  std::wstring familyName() const override {
    // The Windows platform's English family name (name 1), in UTF-16 big-endian.
    constexpr int kPlatformWindows = 3;
    constexpr int kEncodingUnicodeBmp = 1;
    constexpr int kLanguageEnglishUs = 0x409;
    constexpr int kNameFamily = 1;
    int length = 0;
    // The length comes back in bytes and the string has no terminator. A font without this name
    // entry gives null, and the family name stays empty.
    const char* name = stbtt_GetFontNameString(&m_info, &length, kPlatformWindows, kEncodingUnicodeBmp,
                                               kLanguageEnglishUs, kNameFamily);
    std::wstring family;
    // Two bytes make one unit, high byte first: 0x00 0x41 is 'A'. The test on `i + 1` leaves out
    // an odd last byte.
    for (int i = 0; name && i + 1 < length; i += 2)
      family.push_back(wchar_t((uint8_t(name[i]) << 8) | uint8_t(name[i + 1])));
    return family;
  }

 private:
  TrueTypeFont() = default;
  // Needs an open contour in `contourSizes`. Points, types and the contour's count grow together,
  // so indices into points and types keep matching.
  void push(KvGiGlyphOutline& glyph, double x, double y, uint8_t type) const {
    glyph.points.emplace_back(x * m_scale, y * m_scale);
    glyph.types.push_back(type);
    ++glyph.contourSizes.back();
  }

  // `m_info` keeps a pointer into these bytes and reads them on every glyph query, so they must
  // stay unchanged and in place for the life of the font.
  std::vector<unsigned char> m_data;
  stbtt_fontinfo m_info{};
  double m_scale = 1.0;
  double m_ascent = 1.0;
  double m_descent = 0.25;
  double m_em = 1.0;
};

// A font in the Hershey format: one glyph a record (five-digit number, three-digit vertex count, then coordinate
// pairs as letters offset from 'R'; the first pair is the left and right bearing, " R" lifts the pen). Records may
// wrap over several lines. Glyphs start at the space character; y grows downwards with the baseline at 9 and the
// top of capitals at -12.
class StrokeFont final : public KvGiFont {
 public:
  // Lines are gathered in `record` until it holds the count its header promises, then parsed.
  // Glyphs are stored in file order, and that order alone ties them to character codes.
  static std::unique_ptr<StrokeFont> load(const std::string& path) {
    const std::vector<unsigned char> bytes = readFile(path);
    if (bytes.empty())
      return nullptr;
    auto font = std::unique_ptr<StrokeFont>(new StrokeFont);
    std::string text(bytes.begin(), bytes.end());
    std::istringstream in(text);
    std::string line, record;
    while (std::getline(in, line)) {
      // Just the carriage return is cut. Trailing spaces must stay, since a space can be the first
      // half of a pen lift whose 'R' stands on the next line.
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (record.empty()) {
        record = line;
      } else {
        record += line;
      }
      if (record.size() < 8)
        continue;
      const int count = std::atoi(record.substr(5, 3).c_str());
      if (count <= 0) {
        record.clear();
        continue;
      }
      // A count of 9 needs 8 + 18 = 26 characters; a shorter record waits for the next line. The
      // count is at least 1 here, so `parse` gets the bearing pair it reads unchecked.
      if (record.size() < size_t(8 + 2 * count))
        continue;
      font->m_glyphs.push_back(parse(record.substr(8, size_t(2 * count))));
      record.clear();
    }
    // 'H' is 40 places after the space, so a file with fewer than 41 glyphs is refused as a font.
    if (font->m_glyphs.size() <= size_t('H' - ' '))
      return nullptr;
    return font;
  }

  Kind kind() const override { return Kind::kStroke; }

  // Stroke fonts have no kerning, so the next character is ignored. Bearings of -5 and 5 give 10 /
  // 21, about 0.476 text heights; a character outside the font advances by nothing.
  double advance(char32_t c, char32_t) const override {
    const Glyph* g = glyph(c);
    return g ? (g->right - g->left) * kScale : 0.0;
  }

  bool hasGlyph(char32_t c) const override { return glyph(c) != nullptr; }

  // A character outside the font yields an empty outline. Strokes with fewer than two points draw
  // no line and are left out.
  void outline(char32_t c, KvGiGlyphOutline& out) const override {
    out = {};
    out.closed = false;
    const Glyph* g = glyph(c);
    if (!g)
      return;
    for (const auto& stroke : g->strokes) {
      if (stroke.size() < 2)
        continue;
      out.contourSizes.push_back(uint32_t(stroke.size()));
      for (const auto& [x, y] : stroke) {
        // Subtracting the left bearing starts the glyph at the pen, and the y axis is flipped: y =
        // -12 becomes 21 / 21 = 1, y = 9 becomes 0.
        out.points.emplace_back((x - g->left) * kScale, (kBaseline - y) * kScale);
        out.types.push_back(KvGiGlyphOutline::kOnCurve);
      }
    }
  }

  double ascent() const override { return (kBaseline + 16) * kScale; }
  double descent() const override { return 7 * kScale; }

 private:
  static constexpr int kBaseline = 9;
  static constexpr double kScale = 1.0 / 21.0;  // the capitals' height, from -12 to 9

  struct Glyph {
    int left = 0;
    int right = 0;
    std::vector<std::vector<std::pair<int, int>>> strokes;
  };

  static Glyph parse(const std::string& pairs) {
    Glyph g;
    g.left = pairs[0] - 'R';
    g.right = pairs[1] - 'R';
    g.strokes.emplace_back();
    for (size_t i = 2; i + 1 < pairs.size(); i += 2) {
      // Tested before decoding, since the pair would otherwise become a point at (-50, 0). Two
      // lifts in a row leave an empty stroke, which `outline` skips.
      if (pairs[i] == ' ' && pairs[i + 1] == 'R') {
        g.strokes.emplace_back();
        continue;
      }
      g.strokes.back().emplace_back(pairs[i] - 'R', pairs[i + 1] - 'R');
    }
    return g;
  }

  // The lower bound is checked first because the subtraction is unsigned and would wrap for
  // control characters. The pointer stays valid, as the glyph list no longer changes after
  // loading.
  const Glyph* glyph(char32_t c) const {
    if (c < U' ' || c - U' ' >= m_glyphs.size())
      return nullptr;
    return &m_glyphs[c - U' '];
  }

  std::vector<Glyph> m_glyphs;
};

// Characters outside ASCII become one underscore per `wchar_t`, so such a name finds a file only
// if that is spelled the same way.
std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text)
    out.push_back(c < 0x80 ? char(c) : '_');
  return out;
}

std::wstring lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
  return text;
}

bool endsWith(const std::wstring& text, const std::wstring& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Only the file name of a font name counts: styles name fonts, not places, so a path in a name cannot lead the
// engine out of its fonts folder.
std::wstring baseName(const std::wstring& name) {
  // The colon counts as a separator too: "C:arial.ttf" gives "arial.ttf". A name ending in a
  // separator gives an empty string.
  const size_t slash = name.find_last_of(L"/\\:");
  return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

}  // namespace

struct KvGiFont::GlyphCache {
  KvGiGlyphTable<KvGiGlyphOutline> outlines;
};

KvGiFont::KvGiFont() : m_glyphs(std::make_unique<GlyphCache>()) {}

// Defined here, where `GlyphCache` is complete; deleting the cache needs its full type.
KvGiFont::~KvGiFont() = default;

// Decoding goes through the virtual `outline`, so TrueType and stroke fonts share this one cached
// path.
const KvGiGlyphOutline& KvGiFont::glyph(char32_t c) const {
  return m_glyphs->outlines.get(c, [this](char32_t code) {
    auto decoded = std::make_unique<KvGiGlyphOutline>();
    outline(code, *decoded);
    return decoded;
  });
}

namespace {

// The fonts read so far, one entry a file path, newest first. Entries are only ever added (under the mutex) and
// published with a release store, so that looking a font up, which every text does several times, takes no lock.
struct KeptFont {
  std::string path;
  // Null when the file could not be loaded. The entry is kept all the same, so a bad path is not
  // read again, and a file that appears later under that path is not noticed.
  std::unique_ptr<KvGiFont> font;
  const KeptFont* next = nullptr;
};

// Owns the fonts it hands out as plain pointers. Nothing is removed before the destructor runs, so
// a returned font stays valid as long as the shelf.
class FontShelf {
 public:
  FontShelf() = default;
  FontShelf(const FontShelf&) = delete;
  FontShelf& operator=(const FontShelf&) = delete;
  ~FontShelf() {
    for (const KeptFont* kept = m_head.load(); kept;) {
      const KeptFont* next = kept->next;
      delete kept;
      kept = next;
    }
  }

  const KeptFont* find(const std::string& path) const {
    // The acquire load pairs with the release store in `fromFile`: a reader that sees a new head
    // also sees its path, font and next pointer fully written.
    for (const KeptFont* kept = m_head.load(std::memory_order_acquire); kept; kept = kept->next)
      if (kept->path == path)
        return kept;
    return nullptr;
  }

  const KvGiFont* fromFile(const std::string& path) {
    if (const KeptFont* kept = find(path))
      return kept->font.get();
    std::lock_guard lock(m_mutex);
    // Another thread may have added the same path between the first search and the lock; without
    // this second look the file would be loaded twice.
    if (const KeptFont* kept = find(path))
      return kept->font.get();
    auto kept = std::make_unique<KeptFont>();
    kept->path = path;
    const bool stroke = path.size() > 4 && path.compare(path.size() - 4, 4, ".jhf") == 0;
    if (stroke)
      kept->font = StrokeFont::load(path);
    else
      kept->font = TrueTypeFont::load(path);
    // A relaxed load is enough because the head changes only under the mutex held here. The link
    // must be set before the entry is published.
    kept->next = m_head.load(std::memory_order_relaxed);
    // Taken before the store below, which gives up ownership and leaves `kept` null.
    const KvGiFont* font = kept->font.get();
    m_head.store(kept.release(), std::memory_order_release);
    return font;
  }

 private:
  std::mutex m_mutex;
  std::atomic<const KeptFont*> m_head{nullptr};
};

}  // namespace

const KvGiFont* KvGiFont::fromFile(const std::string& path) {
  // Created on the first call, which C++ makes thread-safe for local statics, and shared by the
  // whole process until exit.
  static FontShelf shelf;
  return shelf.fromFile(path);
}

// The fallback is a stroke font even if the style asked for TrueType, so callers must go by the
// `kind()` of the font returned. The result is null if the fallback fails too.
const KvGiFont* KvGiFont::forStyle(const KvGiTextStyle& style) {
  style.loadStyleRec();
  if (const KvGiFont* font = fromFile(style.resolvedFontPath()))
    return font;
  return fromFile(kvgiFontsFolder() + "/" + kStandardStrokeFont);
}

// A typeface wins over the file name. `trueType` tells which kind was chosen by name; whether the
// file loads is found out later, in `KvGiFont::fromFile`.
std::string kvgiResolveFontFile(const std::wstring& fontName, const std::wstring& typeface, bool& trueType) {
  const std::string folder = kvgiFontsFolder() + "/";
  const std::wstring face = lower(typeface);
  if (!face.empty()) {
    trueType = true;
    // Tested before serif, so a face named "Serif Mono" gets the monospaced font.
    if (face.find(L"mono") != std::wstring::npos)
      return folder + "DejaVuSansMono.ttf";
    // The word "sans" rules this out, as "Sans Serif" contains "serif" as well; such a face gets
    // the standard font below.
    if (face.find(L"serif") != std::wstring::npos && face.find(L"sans") == std::wstring::npos)
      return folder + "DejaVuSerif.ttf";
    return folder + kStandardTrueTypeFont;
  }
  const std::wstring name = lower(baseName(fontName));
  if (endsWith(name, L".ttf") || endsWith(name, L".ttc")) {
    trueType = true;
    const std::string path = folder + narrow(baseName(fontName));
    // Opened just to see whether the file exists. A missing TrueType file is replaced by the
    // standard TrueType font, so `trueType` stays right.
    std::ifstream probe(path, std::ios::binary);
    return probe ? path : folder + kStandardTrueTypeFont;
  }
  trueType = false;
  if (endsWith(name, L".jhf")) {
    const std::string path = folder + narrow(baseName(fontName));
    std::ifstream probe(path, std::ios::binary);
    if (probe)
      return path;
  }
  // Stroke fonts of other formats are drawn with the standard stroke font.
  return folder + kStandardStrokeFont;
}
