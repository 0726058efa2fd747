// How selected geometry is drawn: four entries (by highlight kind), each with two colour slots (edges and faces).
// A slot's flag word says how its colour applies; with kColorSet the colour is used, and an indexed colour is
// resolved through the device palette by whoever draws.
#pragma once

#include <array>
#include <cstdint>

#include "kvbase/cm/KvCmEntityColor.h"

class KvGiSelectionStyle {
 public:
  enum SlotFlag : uint32_t {
    kStipple = 0x1,
    kColorSet = 0x4,
  };
  struct Slot {
    uint32_t flags = 0;
    KvCmEntityColor color;
  };
  // An entry's own flags: kEntryEnabled, kEntryEdges and kEntryFaces; its width is in pixels.
  enum EntryFlag : uint32_t {
    kEntryEnabled = 0x1,
    kEntryEdges = 0x10,
    kEntryFaces = 0x20,
  };
  struct Entry {
    std::array<Slot, 2> slots;
    uint32_t flags = 0;
    int32_t width = 0;
  };
  static constexpr int kNumEntries = 4;

  // The classic look: every slot stippled, no colour of its own.
  void setForStippling() {
    for (Entry& entry : m_entries)
      for (Slot& slot : entry.slots)
        slot = Slot{kStipple, KvCmEntityColor()};
  }

  // Selected geometry drawn in colours of its own: every slot in use, with the foreground colour until set.
  void setForColorMasking() {
    for (Entry& entry : m_entries)
      for (Slot& slot : entry.slots)
        slot = Slot{kColorSet, KvCmEntityColor(KvCmColorMethod::kForeground)};
  }

  Entry& entry(int index) { return m_entries[index]; }
  const Entry& entry(int index) const { return m_entries[index]; }

 private:
  std::array<Entry, kNumEntries> m_entries{};
};
