// Case folding, searching and the UTF-8 conversions of the string classes.
#include "kvbase/rx/basics/KvString.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>

namespace {

// Folds ASCII only and widens through uint8_t, so that the bytes of UTF-8 sequences come out as
// 128 to 255 and are not sign-extended.
char32_t foldLower(char c) { return (c >= 'A' && c <= 'Z') ? char32_t(c - 'A' + 'a') : char32_t(uint8_t(c)); }
char32_t foldLower(wchar_t c) { return char32_t(std::towlower(static_cast<wint_t>(c))); }
char foldUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
wchar_t foldUpper(wchar_t c) { return wchar_t(std::towupper(static_cast<wint_t>(c))); }

constexpr char32_t kReplacement = 0xFFFD;

// c must be a valid code point, which the caller ensures. U+20AC, for example, becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

void appendWide(std::wstring& out, char32_t c) {
  if constexpr (sizeof(wchar_t) == 2) {
    // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which gives D83D
    // and DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += wchar_t(0xD800 + (c >> 10));
      out += wchar_t(0xDC00 + (c & 0x3FF));
      return;
    }
  }
  out += wchar_t(c);
}

// Decodes one UTF-8 sequence at s[i], advancing i; overlong forms, surrogates and truncated sequences give U+FFFD.
char32_t decodeUtf8(std::string_view s, size_t& i) {
  // i must be inside s. The lead byte is consumed whatever it is, so the caller's loop advances
  // even on malformed text.
  const uint8_t lead = uint8_t(s[i++]);
  if (lead < 0x80)
    return lead;
  int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
  // Leads from F5 up got 2 from the E0 test above, so they need their own check.
  if (extra < 0 || lead >= 0xF5)
    return kReplacement;
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed and starts the next decode: E2 82 41 gives U+FFFD, then
    // 'A'.
    if (i >= s.size() || (uint8_t(s[i]) & 0xC0) != 0x80)
      return kReplacement;
    c = (c << 6) | (uint8_t(s[i++]) & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // The minimum for the length catches overlong forms: E0 80 80 decodes to 0, below 0x800.
  if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return kReplacement;
  return c;
}

}  // namespace

template <class Char>
int KvStringT<Char>::compareNoCase(View other) const {
  const size_t n = std::min(m_text.size(), other.size());
  for (size_t i = 0; i < n; ++i) {
    const char32_t a = foldLower(m_text[i]);
    const char32_t b = foldLower(other[i]);
    if (a != b)
      return a < b ? -1 : 1;
  }
  // The common part is equal, so the shorter text sorts first: "ab" before "ABC".
  return m_text.size() == other.size() ? 0 : (m_text.size() < other.size() ? -1 : 1);
}

template <class Char>
int KvStringT<Char>::find(View what, int start) const {
  if (start < 0 || size_t(start) > m_text.size())
    return -1;
  const size_t at = m_text.find(what, size_t(start));
  return at == Std::npos ? -1 : static_cast<int>(at);
}

template <class Char>
KvStringT<Char> KvStringT<Char>::mid(int start, int count) const {
  if (start < 0)
    start = 0;
  // substr throws when start is past the end, so this returns an empty string first.
  if (size_t(start) >= m_text.size())
    return {};
  return KvStringT(m_text.substr(size_t(start), count < 0 ? Std::npos : size_t(count)));
}

template <class Char>
KvStringT<Char>& KvStringT<Char>::makeUpper() {
  for (Char& c : m_text)
    c = foldUpper(c);
  return *this;
}

template <class Char>
KvStringT<Char>& KvStringT<Char>::makeLower() {
  for (Char& c : m_text)
    c = Char(foldLower(c));
  return *this;
}

template class KvStringT<char>;
template class KvStringT<wchar_t>;

KvString::KvString(const KvAnsiString& utf8) {
  const std::string_view s = utf8.view();
  std::wstring out;
  // Enough for the whole result: no sequence yields more wide units than it has bytes.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();)
    appendWide(out, decodeUtf8(s, i));
  *this = KvString(std::move(out));
}

KvAnsiString::KvAnsiString(const KvString& wide) {
  const std::wstring_view s = wide.view();
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = char32_t(s[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
        // The low half was used up with the high one: D83D DE00 is the single U+1F600.
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = kReplacement;
      }
    }
    // Where wchar_t has 32 bits, surrogates are not paired and each becomes U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      c = kReplacement;
    appendUtf8(out, c);
  }
  *this = KvAnsiString(std::move(out));
}
