// Strings of the base library: KvString holds wide text (the Windows interfaces' text), KvAnsiString 8-bit text
// (GL info logs, shader sources, error texts). Both are values; converting between them goes through UTF-8.
#pragma once

#include <compare>
#include <string>
#include <string_view>

template <class Char>
class KvStringT {
 public:
  using Std = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;

  KvStringT() = default;
  KvStringT(const Char* text) : m_text(text ? text : Std()) {}
  KvStringT(const Char* text, size_t length) : m_text(text ? Std(text, length) : Std()) {}
  KvStringT(Std text) : m_text(std::move(text)) {}
  explicit KvStringT(View text) : m_text(text) {}

  const Char* c_str() const { return m_text.c_str(); }
  const Std& str() const { return m_text; }
  View view() const { return m_text; }
  int length() const { return static_cast<int>(m_text.size()); }
  bool isEmpty() const { return m_text.empty(); }
  void empty() { m_text.clear(); }
  Char operator[](int index) const { return m_text[static_cast<size_t>(index)]; }

  // Ordinal compare: negative, 0 or positive.
  int compare(View other) const { return View(m_text).compare(other); }
  // Compare after folding letters to lower case, character by character.
  int compareNoCase(View other) const;
  // The position of the first occurrence at or after start, or -1.
  int find(View what, int start = 0) const;
  // Up to count characters from start (the rest when count is negative).
  KvStringT mid(int start, int count = -1) const;
  KvStringT& makeUpper();
  KvStringT& makeLower();

  KvStringT& operator+=(View other) {
    m_text.append(other);
    return *this;
  }
  KvStringT& operator+=(Char c) {
    m_text.push_back(c);
    return *this;
  }
  friend KvStringT operator+(KvStringT a, View b) { return a += b; }
  friend bool operator==(const KvStringT& a, const KvStringT& b) { return a.m_text == b.m_text; }
  friend bool operator==(const KvStringT& a, const Char* b) { return b && a.m_text == b; }
  friend auto operator<=>(const KvStringT& a, const KvStringT& b) { return a.m_text <=> b.m_text; }
  operator View() const { return m_text; }

 private:
  Std m_text;
};

extern template class KvStringT<char>;
extern template class KvStringT<wchar_t>;

class KvAnsiString;

class KvString : public KvStringT<wchar_t> {
 public:
  using KvStringT::KvStringT;
  KvString(const KvStringT& other) : KvStringT(other) {}
  // Decodes UTF-8; malformed bytes become U+FFFD.
  explicit KvString(const KvAnsiString& utf8);
};

class KvAnsiString : public KvStringT<char> {
 public:
  using KvStringT::KvStringT;
  KvAnsiString(const KvStringT& other) : KvStringT(other) {}
  // Encodes as UTF-8.
  explicit KvAnsiString(const KvString& wide);
};

template <class Char>
struct std::hash<KvStringT<Char>> {
  size_t operator()(const KvStringT<Char>& s) const { return std::hash<std::basic_string_view<Char>>()(s.view()); }
};
template <>
struct std::hash<KvString> : std::hash<KvStringT<wchar_t>> {};
template <>
struct std::hash<KvAnsiString> : std::hash<KvStringT<char>> {};
