// The glyph atlas: placements land exactly where their entries say, once per glyph, on a new page when one is
// full, and one entry per glyph when many threads race.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <bit>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "kvbase/gi/text/KvTrGlyphRecord.h"
#include "renderer/rendition/KvTrGlyphAtlas.h"

namespace {

// A synthetic glyph of one colour, its four metrics behind the pixels.
struct Glyph {
  // Holds width * rows pixels followed by four words of metrics.
  std::vector<uint32_t> buffer;
  // Points into buffer, so a copied Glyph would still refer to the pixels of the one it was copied
  // from.
  KvTrGlyphRecord record;

  Glyph(uint32_t width, uint32_t rows, uint32_t color) : buffer(size_t(width) * rows + 4, color) {
    // The metrics are floats stored by their bits. They start at the colour modulo 1000 and rise
    // by 0.25, so each of the four can be told from the others and from a pixel.
    for (uint32_t m = 0; m < 4; ++m)
      buffer[size_t(width) * rows + m] = std::bit_cast<uint32_t>(static_cast<float>(color % 1000) + m * 0.25f);
    record.pixels = buffer.data();
    // The count covers one row of pixels plus the four metrics: a glyph 16 wide has 20.
    record.valueCount = width + 4;
    record.rows = rows;
  }
};

// Tall, wide and square glyphs, each of its own opaque colour.
std::vector<std::unique_ptr<Glyph>> makeGlyphs(int count) {
  std::vector<std::unique_ptr<Glyph>> glyphs;
  for (int i = 0; i < count; ++i) {
    // One side runs from 6 to 36 and the other from 4 to 16. The index modulo 3 decides which
    // becomes the width; every third glyph is square.
    const uint32_t a = 6 + (i * 7) % 31;
    const uint32_t b = 4 + (i * 5) % 13;
    const uint32_t width = i % 3 == 0 ? b : a;
    const uint32_t rows = i % 3 == 1 ? b : a;
    // The multiplier is odd, so the low 24 bits differ for each glyph made here and a single texel
    // names its owner. The top byte keeps the colour opaque, and thus different from the empty
    // page.
    const uint32_t color = 0xFF000000u | (static_cast<uint32_t>(i + 1) * 2654435761u & 0xFFFFFFu);
    glyphs.push_back(std::make_unique<Glyph>(width, i % 3 == 2 ? width : rows, color));
  }
  return glyphs;
}

uint32_t texel(const KvTrVisTexture& page, uint32_t x, uint32_t y) {
  uint32_t value;
  // Goes through row() because the stride may differ from the width times 4; the copy avoids
  // reading bytes through a pointer of another type.
  std::memcpy(&value, page.row(y) + size_t(x) * 4, 4);
  return value;
}

TEST(GlyphAtlas, EveryEntryHoldsExactlyItsGlyphAndNoTwoOverlap) {
  KvTrGlyphAtlas atlas;
  auto glyphs = makeGlyphs(500);
  for (auto& glyph : glyphs)
    atlas.place(glyph->record);
  ASSERT_EQ(atlas.entries().size(), 500);
  ASSERT_EQ(atlas.pages().size(), 1);
  const KvTrVisTexture& page = *atlas.pages()[0].texture;
  // Written to the working directory for looking at; no check depends on it.
  stbi_write_png("glyph-atlas-page0.png", 2048, 2048, 4, page.data(), static_cast<int>(page.rowStride()));

  // One number per texel of the page, with -1 for free. A texel claimed twice is an overlap, and
  // the failure names both glyphs.
  std::vector<int> owner(size_t(2048) * 2048, -1);
  uint32_t lowest = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const KvTrGlyphRecord& r = glyphs[i]->record;
    const KvTrGlyphAtlasEntry& entry = atlas.entries()[r.entry];
    // Entries are numbered in the order of placement.
    ASSERT_EQ(r.entry, i);
    EXPECT_EQ(entry.page, 0u);
    EXPECT_EQ(entry.left, static_cast<float>(r.x));
    EXPECT_EQ(entry.top, static_cast<float>(r.y));
    EXPECT_EQ(r.width, r.valueCount - 4) << "placed upright";
    EXPECT_EQ(r.height, r.rows);
    EXPECT_EQ(std::memcmp(entry.metrics, r.metrics(), 16), 0);
    // Works out the expected metric from the colour instead of the record, so a wrong offset
    // behind the pixels would show.
    EXPECT_EQ(entry.metrics[1], static_cast<float>(glyphs[i]->buffer[0] % 1000) + 0.25f);
    lowest = std::max(lowest, r.y + r.height);
    for (uint32_t y = r.y; y < r.y + r.height; ++y) {
      for (uint32_t x = r.x; x < r.x + r.width; ++x) {
        ASSERT_EQ(owner[size_t(y) * 2048 + x], -1) << "glyphs " << owner[size_t(y) * 2048 + x] << " and " << i;
        owner[size_t(y) * 2048 + x] = static_cast<int>(i);
        ASSERT_EQ(texel(page, x, y), glyphs[i]->buffer[0]) << "glyph " << i;
      }
    }
  }
  EXPECT_GT(lowest, 100u) << "several rows of glyphs";
  // Everything no glyph owns stayed transparent black.
  for (size_t p = 0; p < owner.size(); p += 7) {
    if (owner[p] < 0) {
      ASSERT_EQ(texel(page, p % 2048, static_cast<uint32_t>(p / 2048)), 0u);
    }
  }
}

TEST(GlyphAtlas, TheFirstGlyphsFillTheTopRowFromTheLeft) {
  KvTrGlyphAtlas atlas;
  Glyph first(16, 16, 0xFF0000FFu);
  Glyph second(16, 16, 0xFF00FF00u);
  EXPECT_EQ(atlas.place(first.record), 0u);
  EXPECT_EQ(atlas.place(second.record), 1u);
  EXPECT_EQ(first.record.x, 0u);
  EXPECT_EQ(first.record.y, 0u);
  EXPECT_EQ(second.record.x, 16u);
  EXPECT_EQ(second.record.y, 0u);
  EXPECT_EQ(atlas.pages()[0].usedWidth, 32u);
  EXPECT_EQ(atlas.pages()[0].usedHeight, 16u);
  // Wider than deep in use: the next glyph opens a shelf below.
  Glyph third(8, 8, 0xFFFF0000u);
  atlas.place(third.record);
  EXPECT_EQ(third.record.x, 0u);
  EXPECT_EQ(third.record.y, 16u);

  // Placing a record again answers its entry and adds nothing.
  EXPECT_EQ(atlas.place(second.record), 1u);
  EXPECT_EQ(atlas.entries().size(), 3);
}

TEST(GlyphAtlas, AFullPageStartsTheNextAtItsTopLeft) {
  KvTrGlyphAtlas atlas;
  std::vector<std::unique_ptr<Glyph>> quarters;
  for (int i = 0; i < 5; ++i) {
    // Four glyphs of 1024 x 1024 fill a page of 2048 x 2048 exactly, so the fifth has to open page
    // 1.
    quarters.push_back(std::make_unique<Glyph>(1024, 1024, 0xFF000000u + i));
    atlas.place(quarters.back()->record);
  }
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(quarters[i]->record.page, 0u);
  EXPECT_EQ(quarters[4]->record.page, 1u);
  EXPECT_EQ(quarters[4]->record.x, 0u);
  EXPECT_EQ(quarters[4]->record.y, 0u);
  EXPECT_EQ(atlas.entries()[4].page, 1u);
  EXPECT_EQ(atlas.currentPage(), 1u);
  // The last texel of the fifth glyph, whose colour ends in 4, shows that its pixels went to the
  // new page.
  EXPECT_EQ(texel(*atlas.pages()[1].texture, 1023, 1023), 0xFF000004u);
  Glyph small(4, 4, 0xFF123456u);
  atlas.place(small.record);
  EXPECT_EQ(small.record.page, 1u) << "page 0 takes no more glyphs";
}

TEST(GlyphAtlas, OversizedAndEmptyGlyphsGetTheNoGlyphEntryAndMakeNoPage) {
  KvTrGlyphAtlas atlas;
  // One texel wider than the page, so no page could ever hold it.
  Glyph huge(2049, 2, 0xFFFFFFFFu);
  Glyph empty(0, 5, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(atlas.place(huge.record), kTrGlyphAtlasNoGlyph);
    EXPECT_EQ(atlas.place(empty.record), kTrGlyphAtlasNoGlyph);
  }
  EXPECT_EQ(huge.record.page, KvTrGlyphRecord::kNoPage);
  // The one page is there from the start. Repeated attempts must add neither a page nor an entry,
  // which is why the glyph that fits gets entry 0.
  EXPECT_EQ(atlas.pages().size(), 1);
  EXPECT_EQ(atlas.entries().size(), 0);
  Glyph fine(2048, 1, 0xFF010203u);
  EXPECT_EQ(atlas.place(fine.record), 0u) << "a glyph as wide as the page fits";
}

TEST(GlyphAtlas, EntryCapacityGrowsAStepBeforeItRunsOut) {
  KvTrGlyphAtlas atlas;
  EXPECT_EQ(atlas.entries().capacity(), 1024);
  std::vector<std::unique_ptr<Glyph>> glyphs;
  for (int i = 0; i < 1017; ++i) {
    glyphs.push_back(std::make_unique<Glyph>(2, 2, 0xFF000000u + i));
    atlas.place(glyphs.back()->record);
    // After 1016 glyphs the capacity is still 1024; the next one doubles it, with seven places
    // left.
    if (i == 1015) {
      EXPECT_EQ(atlas.entries().capacity(), 1024);
    }
  }
  EXPECT_EQ(atlas.entries().capacity(), 2048);
  EXPECT_EQ(sizeof(KvTrGlyphAtlasEntry), 28u);
}

TEST(GlyphAtlas, ThreadsRacingOnTheSameGlyphsMakeOneEntryEach) {
  KvTrGlyphAtlas atlas;
  auto glyphs = makeGlyphs(500);
  // Each thread writes to a row of its own, so the answers need no lock.
  std::vector<std::vector<uint32_t>> answers(8, std::vector<uint32_t>(glyphs.size()));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (size_t k = 0; k < glyphs.size(); ++k) {
        // Each thread starts 61 glyphs after the one before, so the same glyph is reached at
        // different points of their runs and may be new to several threads at once.
        const size_t i = (k + t * 61) % glyphs.size();
        answers[t][i] = kvTrGlyphAtlasPlace(&atlas, glyphs[i]->record);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(atlas.entries().size(), 500);
  std::vector<int> seen(500, 0);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // Read after the joins. Whichever thread placed a glyph first, the other seven must have been
    // given the same entry.
    for (int t = 0; t < 8; ++t)
      ASSERT_EQ(answers[t][i], glyphs[i]->record.entry);
    ++seen[glyphs[i]->record.entry];
  }
  for (int count : seen)
    EXPECT_EQ(count, 1);
}

TEST(GlyphAtlas, TheProcessAtlasIsMadeOnce) {
  KvTrGlyphAtlas* atlas = kvTrGlyphAtlasInstance();
  EXPECT_EQ(kvTrGlyphAtlasInstance(), atlas);
  EXPECT_EQ(atlas->pageSize(), 2048u);
  // This atlas is shared by the whole process, so other code may have added pages and the exact
  // number is not fixed.
  EXPECT_GE(atlas->pages().size(), 1);
}

}  // namespace
