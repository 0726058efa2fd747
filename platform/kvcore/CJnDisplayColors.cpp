// The host's display colours with the defaults of a fresh installation: black model space, a white paper-space
// sheet in a grey surround, a dark grey block editor.
#include "kvcore/CJnDisplayColors.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPaperSurround = 0x808080;
constexpr uint32_t kBlockEditor = 0x3F3F3F;

}  // namespace

CJnDisplayColors::CJnDisplayColors() : m_sheetColor(kWhite) {
  m_backgrounds[static_cast<int32_t>(CJnColorElement::kModelSpace)] = kBlack;
  m_backgrounds[static_cast<int32_t>(CJnColorElement::kPaperSpace)] = kWhite;
  m_backgrounds[static_cast<int32_t>(CJnColorElement::kBlockEditor)] = kBlockEditor;
  // Stored as an entry of its own, so a later setSheetColor() does not change the surround for (0,
  // 0).
  m_pairColors[{0, 0}] = kWhite;
  m_pairColors[{1, 1}] = kPaperSurround;
}

uint32_t CJnDisplayColors::backgroundColor(int32_t element) const {
  const auto found = m_backgrounds.find(element);
  return found == m_backgrounds.end() ? kBlack : found->second;
}

uint32_t CJnDisplayColors::color(int32_t element, int32_t item) const {
  const auto found = m_pairColors.find({element, item});
  // A pair without an entry follows the current sheet colour, so its surround cannot be told from
  // the paper until setColor() gives it one.
  return found == m_pairColors.end() ? m_sheetColor : found->second;
}

// Searches the context's own items only; it does not fall back to the context-free items, so a
// caller wanting that must ask the other overload after a false.
bool CJnDisplayColors::itemColor(int32_t context, int32_t item, uint32_t& color) const {
  const auto found = m_contextItems.find({context, item});
  if (found == m_contextItems.end())
    return false;
  color = found->second;
  return true;
}

// The bool tells a missing item from one set to black, which a returned colour of 0 could not.
bool CJnDisplayColors::itemColor(int32_t item, uint32_t& color) const {
  const auto found = m_items.find(item);
  if (found == m_items.end())
    return false;
  color = found->second;
  return true;
}
