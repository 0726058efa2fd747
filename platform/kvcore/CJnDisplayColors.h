// The host's display colours, all as 0x00BBGGRR (red in the low byte): the background of each kind of view, the
// colour of the paper sheet, and numbered colour items such as the highlight frame.
#pragma once

#include <cstdint>
#include <map>

// The kinds of view whose background the host sets.
enum class CJnColorElement : int32_t { kModelSpace = 0, kPaperSpace = 1, kBlockEditor = 4 };

// Numbered colour items.
enum class CJnColorItem : int32_t { kHighlightFrame = 12, kContextual = 13 };

class CJnDisplayColors {
 public:
  CJnDisplayColors();

  // The background colour of an element; black for an element the host has no colour for. A paper-space layout
  // draws its sheet of paper in its background colour.
  uint32_t backgroundColor(int32_t element) const;
  void setBackgroundColor(int32_t element, uint32_t color) { m_backgrounds[element] = color; }
  // The colour of the paper sheet, and the colour an element shows around its paper (element, item): (0, 0) around
  // the sheet of a drawing shown in model space, (1, 1) around the sheet of a paper-space layout.
  uint32_t sheetColor() const { return m_sheetColor; }
  void setSheetColor(uint32_t color) { m_sheetColor = color; }
  uint32_t color(int32_t element, int32_t item) const;
  void setColor(int32_t element, int32_t item, uint32_t color) { m_pairColors[{element, item}] = color; }
  // A numbered colour item; false (and color untouched) when the host has none for that number.
  bool itemColor(int32_t item, uint32_t& color) const;
  void setItemColor(int32_t item, uint32_t color) { m_items[item] = color; }
  void removeItemColor(int32_t item) { m_items.erase(item); }
  // A numbered colour item in a colour context (0 model space, 1 paper space, 4 block editor); false (and color
  // untouched) when the host has none for that item there.
  bool itemColor(int32_t context, int32_t item, uint32_t& color) const;
  void setItemColor(int32_t context, int32_t item, uint32_t color) { m_contextItems[{context, item}] = color; }
  void removeItemColor(int32_t context, int32_t item) { m_contextItems.erase({context, item}); }

 private:
  std::map<int32_t, uint32_t> m_backgrounds;
  uint32_t m_sheetColor;
  std::map<std::pair<int32_t, int32_t>, uint32_t> m_pairColors;
  std::map<int32_t, uint32_t> m_items;
  std::map<std::pair<int32_t, int32_t>, uint32_t> m_contextItems;
};
