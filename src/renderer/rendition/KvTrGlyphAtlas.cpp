// Placement of glyphs into the atlas's pages.
#include "renderer/rendition/KvTrGlyphAtlas.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "kvbase/gi/text/KvTrGlyphRecord.h"
#include "renderer/rendition/KvTrVisTextureUtils.h"

namespace {

// Holds the mutex for a scope.
class MutexScope {
 public:
  explicit MutexScope(KvMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
  ~MutexScope() { m_mutex.unlock(); }
  MutexScope(const MutexScope&) = delete;
  MutexScope& operator=(const MutexScope&) = delete;

 private:
  KvMutex& m_mutex;
};

// Width and height are published last, with release ordering: a reader that sees either non-zero (or the
// refusal mark) also sees the entry index.
bool isSettled(KvTrGlyphRecord& record) {
  return std::atomic_ref<uint32_t>(record.width).load(std::memory_order_acquire) != 0 ||
         std::atomic_ref<uint32_t>(record.height).load(std::memory_order_acquire) != 0 ||
         std::atomic_ref<uint32_t>(record.page).load(std::memory_order_acquire) == KvTrGlyphRecord::kNoPage;
}

void releasePage(KvTrGlyphAtlasPage& page) {
  kvrxRelease(page.texture);
  page.texture = nullptr;
  delete page.packer;
  page.packer = nullptr;
}

}  // namespace

KvTrGlyphAtlasPage kvTrGlyphAtlasNewPage(uint32_t pageSize) {
  KvTrGlyphAtlasPage page{new KvTrAtlasShelfPacker, nullptr, pageSize, 0, 0};
  initAtlasShelfPacker(*page.packer, static_cast<int32_t>(pageSize), static_cast<int32_t>(pageSize));
  // Glyphs are copied row by row as they come: turning one by a quarter would garble it.
  page.packer->allowTurns = false;
  return page;
}

void kvTrGlyphAtlasCreatePageTexture(KvTrGlyphAtlasPage& page) {
  KvTrVisTexturePtr texture =
      createTextureForFormat(static_cast<uint32_t>(KvTrVisFormat::kRGBA8), page.pageSize, page.pageSize, nullptr, 4);
  std::memset(texture->data(), 0, texture->dataSize());
  page.texture = texture.detach();
}

KvTrGlyphAtlas::KvTrGlyphAtlas() : m_entries(kEntryStep), m_pages(8) {
  startPage();
  m_currentPage = 0;
  m_entries.setCapacity(kEntryStep);
}

KvTrGlyphAtlas::~KvTrGlyphAtlas() {
  for (KvTrGlyphAtlasPage& page : m_pages)
    releasePage(page);
}

void KvTrGlyphAtlas::startPage() {
  KvTrGlyphAtlasPage page = kvTrGlyphAtlasNewPage(m_pageSize);
  // The packer is the page's; until the page joins the array, this holder owns it.
  std::unique_ptr<KvTrAtlasShelfPacker> packer(page.packer);
  kvTrGlyphAtlasCreatePageTexture(page);
  m_pages.append(page);
  packer.release();
  m_currentPage = static_cast<uint32_t>(m_pages.size() - 1);
}

KvTrAtlasRect KvTrGlyphAtlas::placeOnCurrentPage(int32_t width, int32_t height, KvTrAtlasShelfRule rule,
                                                 bool keepBounds) {
  KvTrGlyphAtlasPage& page = m_pages[m_currentPage];
  const KvTrAtlasRect rect = insertAtlasRect(*page.packer, width, height, rule);
  if (rect.isEmpty())
    return rect;
  const uint32_t usedWidth = std::max<uint32_t>(page.usedWidth, rect.x);
  const uint32_t usedHeight = std::max<uint32_t>(page.usedHeight, rect.y + rect.height);
  if (keepBounds && (usedWidth > page.pageSize || usedHeight > page.pageSize))
    return {};
  page.usedWidth = usedWidth;
  page.usedHeight = usedHeight;
  return rect;
}

uint32_t KvTrGlyphAtlas::place(KvTrGlyphRecord& record) {
  if (isSettled(record))
    return record.entry;
  MutexScope lock(m_mutex);
  if (isSettled(record))
    return record.entry;
  const uint32_t width = record.pixelWidth();
  const uint32_t rows = record.rows;
  if (!width || !rows || width > m_pageSize || rows > m_pageSize || !record.pixels) {
    // Refused once for good: later calls answer the mark without coming here.
    record.entry = kTrGlyphAtlasNoGlyph;
    std::atomic_ref<uint32_t>(record.page).store(KvTrGlyphRecord::kNoPage, std::memory_order_release);
    return kTrGlyphAtlasNoGlyph;
  }
  const KvTrGlyphAtlasPage& current = m_pages[m_currentPage];
  // While the page is wider than it is deep in use, new shelves below keep it square; otherwise fill the shelf
  // with the most room to the right.
  const KvTrAtlasShelfRule rule =
      current.usedHeight < current.usedWidth ? KvTrAtlasShelfRule::kNewShelf : KvTrAtlasShelfRule::kMostRoomRight;
  KvTrAtlasRect rect = placeOnCurrentPage(static_cast<int32_t>(width), static_cast<int32_t>(rows), rule, true);
  if (rect.isEmpty()) {
    startPage();
    rect = placeOnCurrentPage(static_cast<int32_t>(width), static_cast<int32_t>(rows),
                              KvTrAtlasShelfRule::kBestHeightFit, false);
  }
  KvTrGlyphAtlasPage& page = m_pages[m_currentPage];
  const uint32_t left = static_cast<uint32_t>(rect.left());
  const uint32_t top = static_cast<uint32_t>(rect.y);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (uint32_t row = 0; row < rows; ++row) {
    std::memcpy(page.texture->row(top + row) + static_cast<size_t>(left) * 4, record.pixels + size_t(row) * width,
                rowBytes);
  }
  KvTrGlyphAtlasEntry entry{m_currentPage, static_cast<float>(left), static_cast<float>(top), {}};
  std::memcpy(entry.metrics, record.metrics(), sizeof entry.metrics);
  const uint32_t index = static_cast<uint32_t>(m_entries.append(entry));
  // Keeping the capacity 8 above the size, grown a step at a time, keeps the array's moves rare.
  if (m_entries.capacity() < m_entries.size() + 8)
    m_entries.setCapacity(int64_t(m_entries.capacity()) + kEntryStep);
  // Readers on the fast path may be testing the page field for the refusal mark meanwhile.
  std::atomic_ref<uint32_t>(record.page).store(m_currentPage, std::memory_order_relaxed);
  record.entry = index;
  record.x = left;
  record.y = top;
  std::atomic_ref<uint32_t>(record.height).store(rows, std::memory_order_release);
  std::atomic_ref<uint32_t>(record.width).store(width, std::memory_order_release);
  return index;
}

KvTrGlyphAtlas* kvTrGlyphAtlasInstance() {
  // A function-local static: made once under the runtime's guard, destroyed at exit.
  static KvTrGlyphAtlas atlas;
  return &atlas;
}

uint32_t kvTrGlyphAtlasPlace(KvTrGlyphAtlas* atlas, KvTrGlyphRecord& record) { return atlas->place(record); }
