// Text decoding and advances.
#include "kvbase/gi/text/KvGiTextLayout.h"

#include <cwchar>
#include <cwctype>

#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/text/KvGiTextStyle.h"

namespace {

// UTF-16 surrogate pairs (where wchar_t has 16 bits) become one character.
std::u32string decodeWide(const wchar_t* message, size_t length) {
  std::u32string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const uint32_t c = uint32_t(message[i]);
    // A high surrogate joins only with a low one right behind it: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600. An unpaired half passes through as it is.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
      const uint32_t low = uint32_t(message[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        out.push_back(char32_t(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00)));
        ++i;
        continue;
      }
    }
    out.push_back(char32_t(c));
  }
  return out;
}

}  // namespace

// Works in two passes: the first settles the characters and their decorations, the second measures
// them. Advances have to wait because kerning looks at the next character, which is known only
// once the control codes are gone.
KvGiTextLayout KvGiTextLayout::make(const wchar_t* message, int32_t length, bool raw, const KvGiFont& font,
                                    const KvGiTextStyle& style) {
  KvGiTextLayout layout;
  if (!message || length == 0)
    return layout;
  const size_t count = length < 0 ? std::wcslen(message) : size_t(length);
  const std::u32string text = decodeWide(message, count);
  uint8_t decoration = 0;
  if (style.isUnderlined())
    decoration |= kUnderline;
  if (style.isOverlined())
    decoration |= kOverline;
  if (style.isStriked())
    decoration |= kStrike;
  layout.characters.reserve(text.size());
  layout.decorations.reserve(text.size());
  layout.advances.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A third character must exist, so two percent signs at the end of the text stay as they are.
    if (!raw && c == U'%' && i + 2 < text.size() && text[i + 1] == U'%') {
      const char32_t code = char32_t(std::towlower(wint_t(text[i + 2])));
      bool control = true;
      switch (code) {
        case U'd':
          c = U'\u00B0';
          break;
        case U'p':
          c = U'\u00B1';
          break;
        case U'c':
          c = U'\u2300';
          break;
        case U'%':
          c = U'%';
          break;
        case U'u':
          // Toggling starts from the style's own switches: in an underlined style the first %%u
          // ends the underline and the second brings it back.
          decoration ^= kUnderline;
          c = 0;
          break;
        case U'o':
          decoration ^= kOverline;
          c = 0;
          break;
        case U'k':
          decoration ^= kStrike;
          c = 0;
          break;
        default:
          // Three digits are read as a decimal code: %%065 gives 0 * 100 + 6 * 10 + 5 = 65, the
          // letter A. The index moves by 2 here, by 2 below and by 1 in the loop, which lands just
          // behind the last digit.
          if (i + 4 < text.size() && std::iswdigit(wint_t(text[i + 2])) && std::iswdigit(wint_t(text[i + 3])) &&
              std::iswdigit(wint_t(text[i + 4]))) {
            c = char32_t((text[i + 2] - U'0') * 100 + (text[i + 3] - U'0') * 10 + (text[i + 4] - U'0'));
            i += 2;
          } else {
            control = false;
          }
      }
      if (control) {
        i += 2;
        if (c == 0)
          continue;
        // Fonts without a diameter sign show a slashed O.
        if (c == U'\u2300' && !font.hasGlyph(c))
          c = U'\u00D8';
      }
    }
    layout.characters.push_back(c);
    layout.decorations.push_back(decoration);
  }
  // A tracking of zero or less counts as 1, so the characters cannot collapse onto each other or
  // run backwards.
  const double tracking = style.trackingPercent() > 0.0 ? style.trackingPercent() : 1.0;
  for (size_t i = 0; i < layout.characters.size(); ++i) {
    const char32_t next = i + 1 < layout.characters.size() ? layout.characters[i + 1] : 0;
    const double advance = font.advance(layout.characters[i], next) * tracking;
    layout.advances.push_back(advance);
    layout.width += advance;
  }
  return layout;
}
