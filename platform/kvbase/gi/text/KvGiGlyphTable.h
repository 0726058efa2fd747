// A table from code points to values made on first use and kept for the table's life: the text engine's glyph
// outlines and shapes, read by every regeneration worker at once. A value is made by whichever thread asks for it
// first and published with a release store; once it is kept, reading it takes no lock and allocates nothing.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

template <class T>
class KvGiGlyphTable {
 public:
  // Code points beyond Unicode's range share this one entry (no font maps them).
  static constexpr char32_t kBeyondUnicode = 0x110000;

  KvGiGlyphTable() = default;
  KvGiGlyphTable(const KvGiGlyphTable&) = delete;
  KvGiGlyphTable& operator=(const KvGiGlyphTable&) = delete;
  ~KvGiGlyphTable() {
    for (std::atomic<Page*>& entry : m_pages) {
      std::unique_ptr<Page> page(entry.load());
      if (page)
        for (Slot& slot : page->slots)
          std::unique_ptr<const T> value(slot.load());
    }
  }

  // The kept value of c (clamped to kBeyondUnicode), made by make(code) (answering a std::unique_ptr<T>) when there
  // is none yet. Two threads may make it at once: the first to publish wins and the other's value is dropped.
  template <class Make>
  const T& get(char32_t c, Make&& make) {
    const char32_t code = std::min(c, kBeyondUnicode);
    Slot& slot = this->slot(code);
    if (const T* kept = slot.load(std::memory_order_acquire))
      return *kept;
    std::unique_ptr<const T> made = make(code);
    const T* kept = nullptr;
    if (slot.compare_exchange_strong(kept, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
      return *made.release();
    return *kept;
  }

 private:
  static constexpr uint32_t kPageBits = 8;
  static constexpr uint32_t kPageSize = 1u << kPageBits;
  static constexpr uint32_t kPageCount = (uint32_t(kBeyondUnicode) >> kPageBits) + 1;

  using Slot = std::atomic<const T*>;
  // One slot a code point, in pages of 256 made on first use.
  struct Page {
    Slot slots[kPageSize] = {};
  };

  Slot& slot(char32_t code) {
    std::atomic<Page*>& entry = m_pages[uint32_t(code) >> kPageBits];
    Page* page = entry.load(std::memory_order_acquire);
    if (!page) {
      auto made = std::make_unique<Page>();
      if (entry.compare_exchange_strong(page, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        page = made.release();
    }
    return page->slots[uint32_t(code) & (kPageSize - 1)];
  }

  std::atomic<Page*> m_pages[kPageCount] = {};
};
