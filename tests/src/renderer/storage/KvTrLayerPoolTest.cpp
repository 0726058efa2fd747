// The layer pool's in-place setters: what each word becomes, and that the dirty word moves only on a change.
#include <gmock/gmock.h>

#include "renderer/storage/KvTrAttribPools.h"

namespace {

// The fixture gives each test a fresh pool. addLayer zeroes the dirty word after adding, so
// whatever dirty() reports later comes from the calls made since then.
struct LayerPool : ::testing::Test {
  KvTrElementHandle addLayer(uint32_t flags, uint32_t color) {
    const KvTrElementHandle h = pool.add(GlLayerAttrib{flags, 0, color});
    pool.buffer.dirty().exchange(0);
    return h;
  }
  GlLayerAttrib element(const KvTrElementHandle& h) {
    GlLayerAttrib e{};
    pool.buffer.read(h.index, e);
    return e;
  }
  uint32_t dirty() { return pool.buffer.dirtyWord(); }

  KvGlLayerPool pool;
};

TEST_F(LayerPool, SetColorTakesRgbOrAnIndexAndKeepsTheAlpha) {
  struct Case {
    uint32_t flags, colorBefore, set, colorAfter, flagsAfter;
  };
  // The second case sets 0x05000000: the index 5 comes in the top byte, moves to the low byte, and
  // flags become 4, while the stored alpha 0x7F stays on top. A word with a zero top byte is plain
  // RGB and clears the 4 again.
  for (const Case& c : {Case{0, 0x7F000000, 0x00FF8000, 0x7FFF8000, 0}, Case{0, 0x7F000000, 0x05000000, 0x7F000005, 4},
                        Case{4, 0x7F000005, 0x00FF8000, 0x7FFF8000, 0},
                        // RGB 0x000005 on index 5: the same word, but no longer an index.
                        Case{4, 0x7F000005, 0x00000005, 0x7F000005, 0}}) {
    const KvTrElementHandle h = addLayer(c.flags, c.colorBefore);
    pool.setColor(h, c.set);
    EXPECT_EQ(element(h).color, c.colorAfter) << std::hex << c.set;
    EXPECT_EQ(element(h).flags, c.flagsAfter) << std::hex << c.set;
    // This holds for the last case too, where the colour word stays 0x7F000005 and just the flags
    // go from 4 to 0.
    EXPECT_EQ(dirty(), uint32_t{kKvTrDirtyChanged}) << std::hex << c.set;
  }
}

TEST_F(LayerPool, ASetterThatChangesNothingLeavesTheDirtyWordAlone) {
  const KvTrElementHandle h = addLayer(0, 0x7FFF8000);
  pool.setColor(h, 0x00FF8000);
  pool.setAlpha(h, 0x7F);
  pool.setAttribWord(h, 0);
  EXPECT_EQ(dirty(), 0u);
  pool.setAttribWord(h, 9);
  EXPECT_EQ(element(h).attribute, 9u);
  EXPECT_EQ(dirty(), uint32_t{kKvTrDirtyChanged});
}

TEST_F(LayerPool, SetAlphaKeepsAnIndexedColourIndexed) {
  // Index 0 leaves the low 24 bits zero, as RGB black does, so flags 4 alone tell the two apart.
  const KvTrElementHandle zero = addLayer(4, 0x7F000000);
  pool.setAlpha(zero, 0x40);
  EXPECT_EQ(element(zero).color, 0x40000000u);
  EXPECT_EQ(element(zero).flags, 4u);
  const KvTrElementHandle rgb = addLayer(0, 0x7F123456);
  pool.setAlpha(rgb, 0x40);
  EXPECT_EQ(element(rgb).color, 0x40123456u);
}

TEST_F(LayerPool, AHandleOfNoElementChangesNothing) {
  const KvTrElementHandle h = addLayer(0, 0x7F000000);
  KvTrElementHandle beyond = h;
  beyond.index = 5000;
  pool.setColor(beyond, 0x00FF0000);
  KvTrElementHandle removed = addLayer(0, 0);
  pool.remove(removed);
  // Zeroed again after the removal, so the final dirty check speaks for setAlpha on the removed
  // element; the setter with index 5000 is judged by h keeping its colour.
  pool.buffer.dirty().exchange(0);
  pool.setAlpha(removed, 0x10);
  EXPECT_EQ(dirty(), 0u);
  EXPECT_EQ(element(h).color, 0x7F000000u);
}

}  // namespace
