// Plot-style tables: the pens that plotting (and plot-style previews) map drawables to, by colour index in a
// colour-dependent table or by style name in a named one, with the table's list of line weights. The host loads
// them from text files through CJnPlotStyleFiles, the plot-style service of the settings object.
//
// A table file holds one statement a line; '#' starts a comment:
//   lineweights 0.00 0.05 0.09 ...        the table's line weights in millimetres, index 0 first
//   style NAME key=value ...              one style; keys, each optional, with the default in brackets:
//     color=R,G,B|object [object]  linetype=N|object [object]  screening=0..100 [100]  pen=N [0]
//     virtualpen=N [0]  pattern=N [0]  adaptive=0|1 [1]  lineweight=N|object [object]: N is 1 + an index into
//     the line weights  end=butt|square|round|diamond|object [object]  join=miter|bevel|round|diamond|object
//     [object]  fill=solid|checkerboard|crosshatch|object [object]  dither=0|1 [0]  grayscale=0|1 [0]
// Style names may not contain spaces. A colour-dependent table is one whose styles are named "Color_1" to
// "Color_255"; the style for colour index i is then the (i - 1)-th.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "kvbase/gi/traits/KvPsPlotStyleData.h"
#include "kvcore/CJnSettings.h"

class KvPsPlotStyle {
 public:
  KvPsPlotStyle(std::wstring name, const KvPsPlotStyleData& record) : m_name(std::move(name)), m_record(record) {}
  const std::wstring& name() const { return m_name; }
  // The style's pen settings as stored: the line weight is 1 + an index into the table's line weights, or
  // KvPsPlotStyleData::kObjectLineweight.
  const KvPsPlotStyleData& record() const { return m_record; }

 private:
  std::wstring m_name;
  KvPsPlotStyleData m_record;
};

class KvPsPlotStyleTable {
 public:
  KvPsPlotStyleTable(std::wstring fullName, std::vector<double> lineweights, std::vector<KvPsPlotStyle> styles);
  KvPsPlotStyleTable(const KvPsPlotStyleTable&) = delete;
  KvPsPlotStyleTable& operator=(const KvPsPlotStyleTable&) = delete;

  // A new table has one reference, its loader's; the last release deletes it.
  void addRef() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
  void release() const;

  // The path of the file the table was read from.
  const std::wstring& fullName() const { return m_fullName; }
  bool isColorDependent() const;
  size_t numStyles() const { return m_styles.size(); }
  // The style at an index (for colour index i, index i - 1); null outside the table.
  const KvPsPlotStyle* styleAt(int index) const;
  // The style of that name, ignoring case; null when none.
  const KvPsPlotStyle* styleNamed(const wchar_t* name) const;
  // The line weight at an index, in millimetres; 0 outside the list.
  double lineweightAt(int index) const;
  size_t numLineweights() const { return m_lineweights.size(); }

 private:
  ~KvPsPlotStyleTable() = default;
  std::wstring m_fullName;
  std::vector<double> m_lineweights;
  std::vector<KvPsPlotStyle> m_styles;
  mutable std::atomic<uint32_t> m_refs{1};
};

// The host's plot-style service: reads a table from the file at the given path.
class CJnPlotStyleFiles : public CJnPlotStyleService {
 public:
  // Null when the file cannot be read or holds anything that is not a statement above (an unknown key, a value
  // out of range, a line weight index outside the list, a style named twice); the error says why.
  KvPsPlotStyleTable* loadPlotStyleTable(const wchar_t* path) override;
  const std::string& lastError() const { return m_lastError; }

  // Reads a table from text; the name becomes its full name.
  KvPsPlotStyleTable* parse(const std::string& text, const wchar_t* name);

 private:
  std::string m_lastError;
};
