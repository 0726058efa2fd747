// How a text string becomes glyph positions: control codes, per-character advances and the lines that underline,
// overline or strike the text. Positions are in text units (1 = the text height) along the text's direction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KvGiFont;
class KvGiTextStyle;

struct KvGiTextLayout {
  enum Decoration : uint8_t { kUnderline = 1, kOverline = 2, kStrike = 4 };

  std::u32string characters;
  std::vector<uint8_t> decorations;  // per character
  std::vector<double> advances;      // per character, text units, tracking included
  double width = 0.0;                // sum of the advances

  // Lays out the message (length -1: up to its terminating zero). Unless raw, %% codes are interpreted:
  // %%d degree sign, %%p plus-minus sign, %%c diameter sign, %%% a percent sign, %%u and %%o toggle underline and
  // overline, %%k toggles strike-through, and %% followed by three digits the character of that code.
  static KvGiTextLayout make(const wchar_t* message, int32_t length, bool raw, const KvGiFont& font,
                             const KvGiTextStyle& style);
};
