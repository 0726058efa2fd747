// Puts children found by a spatial query back into drawing order. Their draw orders are unique within a container,
// so a radix sort on them gives the one order that a comparison sort gives, in a few linear passes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

// The plain form: a comparison sort by the `drawOrder` member.
template <class Item>
void kvgsSortByDrawOrderPlain(std::vector<Item>& items) {
  std::sort(items.begin(), items.end(), [](const Item& x, const Item& y) { return x.drawOrder < y.drawOrder; });
}

// Sorts `items` by their `drawOrder` member, `scratch` being the room the passes move them through (kept by the
// caller, so that a warm sort allocates nothing). Draw orders must be unique.
template <class Item>
void kvgsSortByDrawOrder(std::vector<Item>& items, std::vector<Item>& scratch) {
  constexpr int kDigitBits = 11;
  constexpr uint32_t kDigits = 1u << kDigitBits;
  // Below this count a comparison sort is as fast and needs no room.
  constexpr size_t kRadixFrom = 256;
  if (items.size() < kRadixFrom) {
    kvgsSortByDrawOrderPlain(items);
    return;
  }
  uint32_t highest = 0;
  for (const Item& item : items)
    highest = std::max(highest, item.drawOrder);
  scratch.resize(items.size());
  std::vector<Item>* from = &items;
  std::vector<Item>* to = &scratch;
  uint32_t starts[kDigits];
  for (int shift = 0; shift < 32 && (shift == 0 || (highest >> shift) != 0); shift += kDigitBits) {
    std::fill(std::begin(starts), std::end(starts), 0u);
    for (const Item& item : *from)
      ++starts[(item.drawOrder >> shift) & (kDigits - 1)];
    uint32_t start = 0;
    for (uint32_t& digit : starts) {
      const uint32_t count = digit;
      digit = start;
      start += count;
    }
    for (const Item& item : *from)
      (*to)[starts[(item.drawOrder >> shift) & (kDigits - 1)]++] = item;
    std::swap(from, to);
  }
  if (from != &items)
    items.swap(scratch);
}
