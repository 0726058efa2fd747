// Palette lookups of the palette texture.
#include "renderer/rendition/KvTrVisPaletteTexture.h"

#include <algorithm>
#include <cmath>

#include "kvbase/rx/basics/KvError.h"

namespace {

// A palette has at most 256 usable columns: the index is one byte.
constexpr uint32_t kMaxPaletteColumns = 256;

// The flag picks the member to read, so it must describe the format that filled the record.
// Integer components become floats here, exact only up to 2^24.
float component(const TextureColor& color, bool isFloat, int c) {
  return isFloat ? color.f.c[c] : static_cast<float>(color.i.c[c]);
}

void throwNotEditing() { throw KvError(Kvix::eNotOpenForWrite, "palette texture written outside an edit"); }

}  // namespace

KvTrVisPaletteTexture::~KvTrVisPaletteTexture() = default;

// The weights sum to 100 and are not divided out: integer white with a maximum of 255 gives 25500.
// Results are only compared with one another, so the scale doesn't matter.
float KvTrVisPaletteTexture::luminance(const TextureColor& color, bool isFloat) {
  return 30.0f * component(color, isFloat, kRed) + 59.0f * component(color, isFloat, kGreen) +
         11.0f * component(color, isFloat, kBlue);
}

// Luminance decides first; on a tie the components are compared one by one, so different colours
// of equal luminance stay separate keys. firstIndex takes no part, which lets a probe carry any
// value there. Reading b through a's flag relies on all keys of one lookup sharing the format.
bool KvTrVisPaletteTexture::KeyLess::operator()(const Key& a, const Key& b) const {
  const float la = luminance(a.color, a.isFloat);
  const float lb = luminance(b.color, b.isFloat);
  if (la != lb)
    return la < lb;
  const int order[] = {kAlpha, kRed, kGreen, kBlue};
  for (int c : order) {
    if (a.isFloat) {
      if (a.color.f.c[c] != b.color.f.c[c])
        return a.color.f.c[c] < b.color.f.c[c];
    } else if (a.color.i.c[c] != b.color.i.c[c]) {
      return a.color.i.c[c] < b.color.i.c[c];
    }
  }
  return false;
}

bool KvTrVisPaletteTexture::isFloatFormat() const { return m_palette && m_palette->isFloatFormat(); }

TextureColor KvTrVisPaletteTexture::maxColor() const {
  return m_palette ? m_palette->maxColor() : TextureColor::ofInt(0, 0, 0, 0);
}

void KvTrVisPaletteTexture::getColor(uint32_t x, uint32_t y, TextureColor& color) const {
  // The stored byte can exceed the palette, for example after a narrower one was attached, so it
  // is checked on every read.
  const uint8_t index = row(y)[x];
  if (!m_palette || index >= m_palette->width() || m_palette->height() == 0) {
    color = TextureColor::ofInt(0, 0, 0, 0);
    return;
  }
  m_palette->getColor(index, 0, color);
}

void KvTrVisPaletteTexture::getColors(uint32_t firstRow, uint32_t rowCount, std::span<TextureColor> colors) const {
  TextureColor* out = colors.data();
  for (uint32_t y = firstRow; y < firstRow + rowCount; ++y) {
    for (uint32_t x = 0; x < m_width; ++x)
      getColor(x, y, *out++);
  }
}

void KvTrVisPaletteTexture::setColor(uint32_t x, uint32_t y, const TextureColor& color) {
  uint8_t index;
  // Outside an edit this call throws, so no separate check is needed here.
  if (findPaletteIndex(color, index))
    row(y)[x] = index;
}

void KvTrVisPaletteTexture::setColors(uint32_t firstRow, uint32_t rowCount, std::span<const TextureColor> colors) {
  // Checked up front so that a call with no rows throws as well.
  if (!m_editing)
    throwNotEditing();
  const TextureColor* in = colors.data();
  for (uint32_t y = firstRow; y < firstRow + rowCount; ++y) {
    uint8_t* p = row(y);
    for (uint32_t x = 0; x < m_width; ++x) {
      uint8_t index;
      // Failure means that the lookup is empty, which holds for every pixel of the run, so it
      // stops at the first one with nothing written.
      if (!findPaletteIndex(*in++, index))
        return;
      p[x] = index;
    }
  }
}

void KvTrVisPaletteTexture::setPalette(KvTrVisTexture* palette) {
  // The lookup holds colours of the old palette, so it must go before the palette changes.
  endEdit();
  if (palette != m_palette.get())
    m_palette = KvTrVisTexturePtr(palette);
}

void KvTrVisPaletteTexture::beginEdit() {
  // Edits are not counted: a second begin keeps the running lookup, and a single endEdit closes
  // it.
  if (m_editing)
    return;
  m_lookup.clear();
  m_sortedKeys.clear();
  const bool isFloat = isFloatFormat();
  // A palette of 300 columns offers only 0 to 255. A missing palette or one without rows gives 0
  // columns, hence an empty lookup.
  const uint32_t columns = m_palette && m_palette->height() ? std::min(m_palette->width(), kMaxPaletteColumns) : 0;
  for (uint32_t i = 0; i < columns; ++i) {
    Key key{};
    m_palette->getColor(i, 0, key.color);
    key.isFloat = isFloat;
    key.firstIndex = static_cast<uint8_t>(i);
    // With the same colour in columns 3 and 7, the key keeps firstIndex 3 while the mapped value
    // becomes 7.
    auto [place, inserted] = m_lookup.try_emplace(key, static_cast<uint8_t>(i));
    if (!inserted)
      place->second = static_cast<uint8_t>(i);
  }
  m_sortedKeys.reserve(m_lookup.size());
  // The map iterates in KeyLess order, so the vector is already sorted as the binary search needs.
  for (const auto& entry : m_lookup)
    m_sortedKeys.push_back(entry.first);
  m_editing = true;
}

void KvTrVisPaletteTexture::endEdit() {
  if (!m_editing)
    return;
  m_lookup.clear();
  m_sortedKeys.clear();
  m_editing = false;
}

bool KvTrVisPaletteTexture::findPaletteIndex(const TextureColor& color, uint8_t& index) const {
  if (!m_editing)
    throwNotEditing();
  if (m_sortedKeys.empty())
    return false;
  const Key probe{color, isFloatFormat(), 0};
  // Counts distinct colours, not columns: four columns holding two colours also take this path.
  if (m_lookup.size() == 2) {
    // Two colours (a black-and-white image): an exact hit keeps its column, anything else goes to the nearer
    // luminance, ties to the brighter.
    const auto hit = m_lookup.find(probe);
    if (hit != m_lookup.end()) {
      index = hit->second;
      return true;
    }
    const float l = luminance(color, probe.isFloat);
    const auto first = m_lookup.begin();
    const auto second = std::next(first);
    const float toFirst = std::fabs(l - luminance(first->first.color, probe.isFloat));
    const float toSecond = std::fabs(l - luminance(second->first.color, probe.isFloat));
    // The map puts the darker colour first. With black and white at a maximum of 255, grey 127 is
    // 12700 from black and 12800 from white and goes to black; grey 128 goes to white.
    index = toSecond > toFirst ? first->second : second->second;
    return true;
  }
  const auto hit = std::lower_bound(m_sortedKeys.begin(), m_sortedKeys.end(), probe, KeyLess());
  // lower_bound yields the first key not below the probe; only if the probe isn't below it either
  // are the two equal.
  if (hit != m_sortedKeys.end() && !KeyLess()(probe, *hit)) {
    index = hit->firstIndex;
    return true;
  }
  index = nearestByDistance(color);
  return true;
}

// Linear scan for colours without an exact match; the caller has already ruled out an empty
// palette. Alpha is ignored, so a colour that differs from an entry only in alpha gets distance 0.
uint8_t KvTrVisPaletteTexture::nearestByDistance(const TextureColor& color) const {
  const bool isFloat = isFloatFormat();
  const uint32_t columns = std::min(m_palette->width(), kMaxPaletteColumns);
  uint8_t best = 0;
  float bestDistance = INFINITY;
  for (uint32_t i = 0; i < columns; ++i) {
    TextureColor entry;
    m_palette->getColor(i, 0, entry);
    float d[3];
    for (int c = 0; c < 3; ++c) {
      // Subtracting in 64 bits keeps the sign: 10 - 20 would wrap around in unsigned arithmetic.
      d[c] = isFloat ? color.f.c[c] - entry.f.c[c]
                     : static_cast<float>(static_cast<int64_t>(color.i.c[c]) - static_cast<int64_t>(entry.i.c[c]));
    }
    const float distance = 30.0f * d[0] * d[0] + 59.0f * d[1] * d[1] + 11.0f * d[2] * d[2];
    // The strict comparison keeps the lowest column on ties. A NaN distance never passes, so a NaN
    // colour ends at column 0.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}
