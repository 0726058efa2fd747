// Plot-style tables and the files they are read from.
#include "kvcore/KvPsPlotStyleTable.h"

#include <cmath>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Turns the text of a plot-style file into a reference-counted table and answers lookups on it.
// loadPlotStyleTable reads the whole file and passes its text to parse, which goes line by line,
// sends most style keys to applyKey and gathers styles and line weights in local vectors. The
// table is built only after the last check has passed, so a bad line gives null and a message, not
// a partial table. Both calls clear m_lastError first, so its text belongs to the latest call.
bool sameName(const std::wstring& a, const wchar_t* b) {
  const std::wstring_view other(b);
  if (a.size() != other.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(other[i]))
      return false;
  }
  return true;
}

std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Parses the whole of text as a number in [min, max]; false otherwise.
bool number(const std::string& text, double min, double max, double& value) {
  // strtod would stop at the end of an empty text too, so without this test it would pass as 0.
  if (text.empty())
    return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // Stopping short of the end refuses "12x"; isfinite refuses "inf" and "nan", which strtod
  // accepts.
  return end == text.c_str() + text.size() && std::isfinite(value) && value >= min && value <= max;
}

// Goes through double, so "1e3" is read as 1000 while "2.5" is refused. Limits must stay where a
// double holds every whole number; the largest used here is 1e15.
bool integer(const std::string& text, double min, double max, int64_t& value) {
  double v = 0.0;
  if (!number(text, min, max, v) || v != std::floor(v))
    return false;
  value = static_cast<int64_t>(v);
  return true;
}

// Leaves value as it was when the word is not in the map, and matches case exactly, unlike style
// names.
template <class Enum>
bool keyword(const std::string& text, const std::map<std::string, Enum>& words, Enum& value) {
  const auto found = words.find(text);
  if (found == words.end())
    return false;
  value = found->second;
  return true;
}

using Data = KvPsPlotStyleData;

// Applies one key=value to a style; an error text, or empty when it was understood.
std::string applyKey(Data& data, const std::string& key, const std::string& value) {
  int64_t n = 0;
  if (key == "color") {
    if (value == "object") {
      data.color = KvCmEntityColor(KvCmColorMethod::kByLayer);
      // Undoes an earlier color=R,G,B in the same statement, since keys take effect from left to
      // right.
      data.flags &= ~Data::kOwnColor;
      return {};
    }
    std::istringstream parts(value);
    std::string r, g, b, rest;
    int64_t rgb[3];
    // "1,2" fails at the third getline; "1,2,3,4" fails because the fourth one still finds text.
    if (!std::getline(parts, r, ',') || !std::getline(parts, g, ',') || !std::getline(parts, b, ',') ||
        std::getline(parts, rest) || !integer(r, 0, 255, rgb[0]) || !integer(g, 0, 255, rgb[1]) ||
        !integer(b, 0, 255, rgb[2]))
      return "a colour is R,G,B with each part 0 to 255, or object";
    data.color =
        KvCmEntityColor(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]));
    data.flags |= Data::kOwnColor;
    return {};
  }
  if (key == "linetype") {
    if (value == "object") {
      data.linetype = Data::kObjectLinetype;
      return {};
    }
    if (!integer(value, 0, 32767, n))
      return "a linetype is 0 to 32767 or object";
    data.linetype = static_cast<int16_t>(n);
    return {};
  }
  // Each row sets exactly one of the two member pointers, and that choice gives the field's width.
  // The limit of a narrow row must fit int16_t, because the value is cast without another check.
  const struct {
    const char* name;
    double min, max;
    int64_t Data::*wide;
    int16_t Data::*narrow;
  } numbers[] = {
      {"screening", 0, 100, nullptr, &Data::screening},
      {"pen", 0, 32767, nullptr, &Data::physicalPen},
      {"pattern", 0, 32767, nullptr, &Data::linePattern},
      {"virtualpen", 0, 1e15, &Data::virtualPen, nullptr},
  };
  for (const auto& entry : numbers) {
    if (key != entry.name)
      continue;
    if (!integer(value, entry.min, entry.max, n))
      return key + " is out of range";
    if (entry.wide)
      data.*entry.wide = n;
    else
      data.*entry.narrow = static_cast<int16_t>(n);
    return {};
  }
  if (key == "adaptive" || key == "dither" || key == "grayscale") {
    if (value != "0" && value != "1")
      return key + " is 0 or 1";
    const bool on = value == "1";
    if (key == "adaptive")
      data.adaptiveLinetype = on ? 1 : 0;
    else {
      // These two share the flags word, so only the one bit is changed and the own-colour bit
      // survives.
      const uint32_t bit = key == "dither" ? Data::kDither : Data::kGrayscale;
      data.flags = on ? data.flags | bit : data.flags & ~bit;
    }
    return {};
  }
  using End = Data::EndStyle;
  using Join = Data::JoinStyle;
  using Fill = Data::FillStyle;
  if (key == "end")
    return keyword<End>(value,
                        {{"butt", End::kButt},
                         {"square", End::kSquare},
                         {"round", End::kRound},
                         {"diamond", End::kDiamond},
                         {"object", End::kObject}},
                        data.endStyle)
               ? std::string()
               : "an end style is butt, square, round, diamond or object";
  if (key == "join")
    return keyword<Join>(value,
                         {{"miter", Join::kMiter},
                          {"bevel", Join::kBevel},
                          {"round", Join::kRound},
                          {"diamond", Join::kDiamond},
                          {"object", Join::kObject}},
                         data.joinStyle)
               ? std::string()
               : "a join style is miter, bevel, round, diamond or object";
  if (key == "fill")
    return keyword<Fill>(value,
                         {{"solid", Fill::kSolid},
                          {"checkerboard", Fill::kCheckerboard},
                          {"crosshatch", Fill::kCrosshatch},
                          {"object", Fill::kObject}},
                         data.fillStyle)
               ? std::string()
               : "a fill style is solid, checkerboard, crosshatch or object";
  return "unknown key " + key;
}

}  // namespace

KvPsPlotStyleTable::KvPsPlotStyleTable(std::wstring fullName, std::vector<double> lineweights,
                                       std::vector<KvPsPlotStyle> styles)
    : m_fullName(std::move(fullName)), m_lineweights(std::move(lineweights)), m_styles(std::move(styles)) {}

void KvPsPlotStyleTable::release() const {
  // Acquire-release ordering lets the thread that deletes see what the others did before they let
  // go. The destructor is private, so tables must live on the heap.
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

bool KvPsPlotStyleTable::isColorDependent() const {
  // Both count and order matter: the style at position 6 must be Color_7, in any case, or the
  // whole table counts as a named one.
  if (m_styles.size() != 255)
    return false;
  for (size_t i = 0; i < m_styles.size(); ++i) {
    if (!sameName(m_styles[i].name(), (L"Color_" + std::to_wstring(i + 1)).c_str()))
      return false;
  }
  return true;
}

const KvPsPlotStyle* KvPsPlotStyleTable::styleAt(int index) const {
  // Points into the table, so it is good only while the caller holds a reference.
  return index >= 0 && static_cast<size_t>(index) < m_styles.size() ? &m_styles[index] : nullptr;
}

const KvPsPlotStyle* KvPsPlotStyleTable::styleNamed(const wchar_t* name) const {
  if (!name)
    return nullptr;
  // The first match is the only one in a parsed table, as parse refuses names that differ only in
  // case.
  for (const KvPsPlotStyle& style : m_styles) {
    if (sameName(style.name(), name))
      return &style;
  }
  return nullptr;
}

double KvPsPlotStyleTable::lineweightAt(int index) const {
  // The index starts at 0 while a style's record stores 1 + index: a stored 3 is read with
  // lineweightAt(2).
  return index >= 0 && static_cast<size_t>(index) < m_lineweights.size() ? m_lineweights[index] : 0.0;
}

KvPsPlotStyleTable* CJnPlotStyleFiles::loadPlotStyleTable(const wchar_t* path) {
  m_lastError.clear();
  if (!path || !*path) {
    m_lastError = "no file name";
    return nullptr;
  }
  // Binary mode keeps carriage returns, which parse skips as white space, so both kinds of line
  // ending read alike.
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  if (!file) {
    m_lastError = "cannot read the file";
    return nullptr;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return parse(text.str(), path);
}

KvPsPlotStyleTable* CJnPlotStyleFiles::parse(const std::string& text, const wchar_t* name) {
  m_lastError.clear();
  std::vector<double> lineweights;
  std::vector<KvPsPlotStyle> styles;
  // Style index and line number of each numeric lineweight, kept for the check after the last
  // line.
  std::vector<std::pair<size_t, int>> weightRefs;
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  // Captures lineNumber by reference, so the message names the line being read at the time of the
  // call.
  const auto fail = [&](const std::string& why) {
    m_lastError = "line " + std::to_string(lineNumber) + ": " + why;
    return nullptr;
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    // Cuts at the first '#' even inside a word, so neither names nor values can contain one.
    if (const size_t hash = line.find('#'); hash != std::string::npos)
      line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word))
      continue;
    if (word == "lineweights") {
      if (!lineweights.empty())
        return fail("the lineweights are listed twice");
      double value = 0.0;
      for (std::string item; words >> item;) {
        if (!number(item, 0.0, 100.0, value))
          return fail("a lineweight is 0 to 100 millimetres");
        lineweights.push_back(value);
      }
      continue;
    }
    if (word != "style")
      return fail("unknown statement " + word);
    std::string styleName;
    if (!(words >> styleName))
      return fail("a style needs a name");
    for (const KvPsPlotStyle& style : styles) {
      if (sameName(style.name(), widen(styleName).c_str()))
        return fail("the style " + styleName + " is named twice");
    }
    // Starts from the defaults for every style, so nothing carries over from the style before.
    KvPsPlotStyleData data;
    for (std::string item; words >> item;) {
      // Splits at the first '='; any later one belongs to the value.
      const size_t equals = item.find('=');
      if (equals == std::string::npos)
        return fail("expected key=value, found " + item);
      const std::string key = item.substr(0, equals);
      const std::string value = item.substr(equals + 1);
      // Line weights may be listed after the styles that use them; the indices are checked at the end.
      if (key == "lineweight" && value == "object") {
        data.lineweight = KvPsPlotStyleData::kObjectLineweight;
        continue;
      }
      if (key == "lineweight") {
        int64_t index = 0;
        if (!integer(value, 1, 32767, index))
          return fail("a lineweight is 1 + an index into the lineweights, or object");
        data.lineweight = static_cast<double>(index);
        // The style is appended only once its line is done, so the present size is the index it
        // will get.
        weightRefs.emplace_back(styles.size(), lineNumber);
        continue;
      }
      if (const std::string error = applyKey(data, key, value); !error.empty())
        return fail(error);
    }
    styles.emplace_back(widen(styleName), data);
  }
  for (const auto& [style, line] : weightRefs) {
    // Stored values count from 1, so three line weights allow 1 to 3 and a 4 fails. With no list,
    // every numeric lineweight fails.
    if (styles[style].record().lineweight > static_cast<double>(lineweights.size())) {
      // The loop left lineNumber at the last line of the text; the message must name the style's
      // own line.
      lineNumber = line;
      return fail("the lineweight index lies beyond the lineweights");
    }
  }
  // The caller receives the table's first reference and gives it back through release.
  return new KvPsPlotStyleTable(name ? name : L"", std::move(lineweights), std::move(styles));
}
