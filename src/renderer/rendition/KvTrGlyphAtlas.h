// The process-wide atlas of TrueType glyph images: each glyph is copied once into a 2048 x 2048 RGBA8 page at a
// place the page's shelf packer gives it, and described by an entry that the text shaders read from a storage
// buffer (the pages are the layers of a texture array). When a page has no room a new one starts, and the old one
// is never written again; nothing is ever removed. Placements are serialised by one mutex; readers take the
// entries and pages without a lock while no placement runs.
#pragma once

#include <cstdint>

#include "kvbase/rx/basics/KvMutex.h"
#include "renderer/rendition/KvTrAtlasShelfPacker.h"
#include "renderer/rendition/KvTrVisTexture.h"
#include "util/KvVector.h"

struct KvTrGlyphRecord;

// The storage-buffer record of one glyph: 28 bytes, no padding.
struct KvTrGlyphAtlasEntry {
  uint32_t page;  // the texture-array layer
  float left;     // left column of the glyph's rectangle in the page, in pixels
  float top;      // top row, in pixels
  float metrics[4];
};
static_assert(sizeof(KvTrGlyphAtlasEntry) == 28);

struct KvTrGlyphAtlasPage {
  KvTrAtlasShelfPacker* packer;  // owned
  KvTrVisTexture* texture;       // one reference held; RGBA8, page size x page size, rows aligned to 4
  uint32_t pageSize;
  uint32_t usedWidth;   // right edge of the rightmost glyph placed
  uint32_t usedHeight;  // bottom edge of the lowest glyph placed
};

// The entry answered for a glyph that cannot be placed (it does not fit an empty page, or has no pixels).
constexpr uint32_t kTrGlyphAtlasNoGlyph = 0xFFFFFFFFu;

class KvTrGlyphAtlas {
 public:
  static constexpr uint32_t kPageSize = 2048;
  static constexpr int32_t kEntryStep = 1024;

  // Holds page 0, cleared to transparent black, and no entries.
  KvTrGlyphAtlas();
  ~KvTrGlyphAtlas();
  KvTrGlyphAtlas(const KvTrGlyphAtlas&) = delete;
  KvTrGlyphAtlas& operator=(const KvTrGlyphAtlas&) = delete;

  // The glyph's entry index, placing it on first use.
  uint32_t place(KvTrGlyphRecord& record);

  const KvVector<KvTrGlyphAtlasEntry>& entries() const { return m_entries; }
  const KvVector<KvTrGlyphAtlasPage>& pages() const { return m_pages; }
  uint32_t currentPage() const { return m_currentPage; }
  uint32_t pageSize() const { return m_pageSize; }

 private:
  void startPage();
  KvTrAtlasRect placeOnCurrentPage(int32_t width, int32_t height, KvTrAtlasShelfRule rule, bool keepBounds);

  KvVector<KvTrGlyphAtlasEntry> m_entries;
  KvVector<KvTrGlyphAtlasPage> m_pages;
  uint32_t m_currentPage = 0;
  uint32_t m_pageSize = kPageSize;
  KvMutex m_mutex;
};

// The process's atlas, made on first use and released at exit.
KvTrGlyphAtlas* kvTrGlyphAtlasInstance();
uint32_t kvTrGlyphAtlasPlace(KvTrGlyphAtlas* atlas, KvTrGlyphRecord& record);
// A page with a fresh packer over page size x page size, without a texture yet.
KvTrGlyphAtlasPage kvTrGlyphAtlasNewPage(uint32_t pageSize);
// Gives the page its texture, all bytes 0. Throws KvError (out of memory) when the pixels cannot be had.
void kvTrGlyphAtlasCreatePageTexture(KvTrGlyphAtlasPage& page);
