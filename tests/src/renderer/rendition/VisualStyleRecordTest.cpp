// The renderer's visual-style records: checked property access, copying between typed slots, growth, comparing
// assignment, and the render mode and update margin a style gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kvbase/rx/basics/KvError.h"
#include "renderer/rendition/KvTrVisVisualStyle.h"

namespace {

using Property = KvTrVisVisualStyleProperty;
using P = KvTrVisVsProp;

// Turns a raised KvError into its code and a normal return into 0, so one EXPECT_EQ can check both
// outcomes. Exceptions of other types pass through and fail the test.
int statusOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const KvError& error) {
    return error.code();
  }
  return 0;
}

// A style of 29 entries with the properties the mode derivation reads.
KvTrVisVisualStyle styleWith(int32_t lighting, int32_t quality, int32_t edges, bool twoDimensional,
                             int32_t edgeStyles = 0, int32_t silhouette = 0) {
  KvTrVisVisualStyle style;
  style.setPropertyCount(kKvTrVisVisualStyleMinProperties);
  style.propertyAt(P::kFaceLightingModel).setInt(lighting);
  style.propertyAt(P::kFaceLightingQuality).setInt(quality);
  style.propertyAt(P::kEdgeModel).setInt(edges);
  style.propertyAt(P::kEdgeStyles).setInt(edgeStyles);
  style.propertyAt(P::kSilhouetteWidth).setInt(silhouette);
  style.propertyAt(P::kTwoDimensional).setBool(twoDimensional);
  return style;
}

// The derivation has two steps: unpacking reads the typed properties into the record and raises on
// an unset one, then the mode is worked out from the record alone. The adjust flag acts in the
// first step.
int32_t modeOf(KvTrVisVisualStyle style, bool adjust) {
  KvTrVisRenderModeRecord record;
  unpackVisualStyleModes(style, record, adjust);
  return kvTrVisVisualStyleRenderMode(record);
}

}  // namespace

TEST(VisualStyleRecord, AccessOfAnUnsetOrMistypedValueRaisesStatus3) {
  Property unset;
  Property real;
  real.setDouble(2.5);
  Property color;
  color.setColor(0xFF000004);
  EXPECT_EQ(statusOf([&] { unset.getInt(); }), kKvTrVisVisualStyleAccessError);
  EXPECT_EQ(statusOf([&] { real.getInt(); }), kKvTrVisVisualStyleAccessError);
  EXPECT_EQ(statusOf([&] { real.testBits(1); }), kKvTrVisVisualStyleAccessError);
  EXPECT_EQ(statusOf([&] { real.setBool(true); }), kKvTrVisVisualStyleAccessError) << "a set slot keeps its type";
  EXPECT_DOUBLE_EQ(real.getDouble(), 2.5);
  // Bits can be tested on a colour as well as on an integer: the low byte of 0xFF000004 has bit 4
  // set and bit 2 clear. The double above is refused.
  EXPECT_TRUE(color.testBits(4));
  EXPECT_FALSE(color.testBits(2));
}

TEST(VisualStyleRecord, CopyingFollowsTheTypeOfTheTarget) {
  Property text;
  text.setString(u"Shaded");
  text.setIndex(9);
  text.setChanged(true);
  Property target;
  // An unset target takes on the type of the source, together with its index and changed mark. A
  // target that is already set keeps its type, which is why the flag is refused further down.
  target.copyValue(text, true);
  EXPECT_EQ(target.type(), Property::kString);
  EXPECT_TRUE(target.isSet() && target.operation() && target.changed());
  EXPECT_EQ(target.index(), 9u);
  ASSERT_NE(target.value.string, text.value.string) << "the copy owns its own string";
  EXPECT_EQ(std::u16string(target.value.string), u"Shaded");

  Property flag;
  flag.setBool(true);
  Property integer;
  integer.setInt(3);
  EXPECT_EQ(statusOf([&] { integer.copyValue(flag, false); }), kKvTrVisVisualStyleAccessError);
  EXPECT_EQ(integer.getInt(), 3) << "a refused copy changes nothing";
  // There are two releases for two strings. If the copy shared the pointer, the second call would
  // act on a string that is already gone.
  target.release();
  text.release();
}

TEST(VisualStyleRecord, GrowingKeepsValuesAndAddsEmptyEntries) {
  KvTrVisVisualStyle style(1);
  style.setPropertyCount(3);
  style.propertyAt(0).setInt(7);
  style.propertyAt(1).setString(u"edge");
  style.propertyAt(2).setDouble(0.5);
  // Growing has to carry over entries of three kinds, the string among them, and leave the new
  // ones with a tag of 0, which means unset.
  style.setPropertyCount(5);
  ASSERT_EQ(style.count(), 5u);
  EXPECT_EQ(style.at(0).getInt(), 7);
  EXPECT_EQ(std::u16string(style.at(1).value.string), u"edge");
  EXPECT_DOUBLE_EQ(style.at(2).getDouble(), 0.5);
  EXPECT_EQ(style.at(3).tag, 0u);
  EXPECT_EQ(style.at(4).tag, 0u);
  // Access past the end grows; only an index that cannot be reached is refused.
  style.propertyAt(40).setBool(true);
  // Reaching index 40 makes entries 0 to 40, hence a count of 41.
  EXPECT_EQ(style.count(), 41u);
  // Reading with at never grows the style, so 41, the first index past the end, is refused.
  EXPECT_THROW(style.at(41), KvError_InvalidIndex);
  // The largest index would need a count of ~0u + 1, which wraps to 0 in 32 bits, so growth cannot
  // reach it.
  EXPECT_THROW(style.propertyAt(~0u), KvError_InvalidIndex);
  // A percentage grow step: three times the count.
  KvTrVisVisualStyle percent(-200);
  percent.setPropertyCount(4);
  // The fifth entry no longer fits in 4, and a step of -200 adds 200 percent of the count: 4 + 8 =
  // 12.
  percent.setPropertyCount(5);
  EXPECT_EQ(percent.capacity(), 12u);
}

TEST(VisualStyleRecord, ComparingAssignmentMarksOnlyWhatChanged) {
  KvTrVisVisualStyle sent;
  sent.setPropertyCount(3);
  sent.propertyAt(0).setDouble(50.0);
  sent.propertyAt(1).setString(u"a");
  sent.propertyAt(2).setInt(1);
  KvTrVisVisualStyle loaded = sent;
  // The value is written directly, leaving the tag as it is. 50 + 1e-12 is a different double from
  // 50, so a plain comparison would report a change.
  loaded.propertyAt(0).value.d = 50.0 + 1e-12;
  loaded.propertyAt(2).value.i = 2;
  for (uint32_t i = 0; i < 3; ++i)
    loaded.propertyAt(i).setChanged(true);
  // Marks are cleared in sent but set on all three entries of loaded. Whatever is marked
  // afterwards therefore comes from comparing values and not from copied marks.
  sent.clearChangedMarks();
  sent.assignProperties(loaded, true);
  EXPECT_FALSE(sent.at(0).changed()) << "doubles within 1e-10 are the same";
  EXPECT_FALSE(sent.at(1).changed());
  EXPECT_TRUE(sent.at(2).changed());
  EXPECT_EQ(sent.at(2).getInt(), 2);
  sent.clearChangedMarks();
  // The first assignment already took over the 2, so nothing differs now, although loaded still
  // carries its marks.
  sent.assignProperties(loaded, true);
  EXPECT_FALSE(sent.hasChangedProperty()) << "an unchanged style marks nothing";
}

TEST(VisualStyleRecord, RenderModesFromTheModeBytes) {
  struct Case {
    int32_t lighting, quality, edges;
    bool twoDimensional;
    int32_t edgeStyles, silhouette;
    bool adjust;
    int32_t mode;
  };
  // Without edges, quality 1 gives mode 3 and quality 2 gives 4; with edges these become 5 and 6.
  // The last two rows differ only in silhouette width: with edge style 2, a width of 3 lifts mode
  // 4 to 6, and a width of 0 leaves it at 4.
  const Case cases[] = {
      {2, 1, 1, true, 0, 0, false, 0},  // two-dimensional whatever else it says
      {0, 0, 1, true, 0, 0, true, 0},
      {1, 0, 2, false, 0, 0, false, 2},  // hidden line
      {0, 0, 1, false, 0, 0, false, 1},  // wireframe
      {2, 1, 0, false, 0, 0, false, 3},
      {2, 2, 0, false, 0, 0, false, 4},
      {2, 1, 2, false, 0, 0, false, 5},
      {2, 2, 2, false, 0, 0, false, 6},
      {2, 2, 3, false, 0, 0, true, 4},  // an edge model of 3 drops the edges of
                                        // shaded-with-edges
      {2, 2, 3, false, 0, 0, false, 6},
      {2, 2, 0, false, 2, 3, true, 6},  // silhouettes draw edges
      {2, 2, 0, false, 2, 0, true, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(modeOf(styleWith(c.lighting, c.quality, c.edges, c.twoDimensional, c.edgeStyles, c.silhouette), c.adjust),
              c.mode)
        << "lighting " << c.lighting << " quality " << c.quality << " edges " << c.edges << " 2d " << c.twoDimensional;
  KvTrVisVisualStyle missing;
  EXPECT_EQ(statusOf([&] { modeOf(missing, false); }), kKvTrVisVisualStyleAccessError)
      << "29 entries are made, but unset ones cannot be read";
}

TEST(VisualStyleRecord, UpdateMarginTakesTheLargestEdgeAmount) {
  struct Case {
    int32_t modifiers, width, overhang, jitter, halo, edgeStyles, silhouette;
    int32_t margin;
  };
  // The modifiers are bits that switch single amounts on: 5 is 4 for the width plus 1 for the
  // overhang. Halving rounds a half up, so width 5 gives 3, which beats overhang 2, and silhouette
  // 9 gives 5. A small jitter is tripled, 2 to 6, while 5 stays.
  const Case cases[] = {
      {5, 5, 2, 0, 0, 0, 0, 3},   // width 5 halved, overhang 2 as is
      {2, 0, 0, 2, 0, 0, 0, 6},   // jitter 2 becomes 6
      {2, 0, 0, 5, 0, 0, 0, 5},   // jitter 5 stays
      {16, 0, 0, 0, 4, 2, 9, 4},  // the halo gap applies: silhouettes are not looked at
      {0, 0, 0, 0, 0, 2, 9, 5},   // silhouettes halved
      {4, 1, 0, 0, 0, 0, 0, 0},   // a width of 1 is not above the threshold
  };
  for (const Case& c : cases) {
    KvTrVisVisualStyle style;
    // No count is set beforehand; propertyAt grows the style as each index is reached.
    style.propertyAt(P::kEdgeModifiers).setInt(c.modifiers);
    style.propertyAt(P::kEdgeWidth).setInt(c.width);
    style.propertyAt(P::kEdgeOverhang).setInt(c.overhang);
    style.propertyAt(P::kEdgeJitter).setInt(c.jitter);
    style.propertyAt(P::kEdgeHaloGap).setInt(c.halo);
    style.propertyAt(P::kEdgeStyles).setInt(c.edgeStyles);
    style.propertyAt(P::kSilhouetteWidth).setInt(c.silhouette);
    EXPECT_EQ(kvTrVisVisualStyleUpdateMargin(style), c.margin) << "modifiers " << c.modifiers;
  }
  KvTrVisVisualStyle empty;
  // The margin reads entries without making them, so a style with no entries fails on the index.
  // Deriving the mode makes the 29 entries first and then fails on access.
  EXPECT_THROW(kvTrVisVisualStyleUpdateMargin(empty), KvError_InvalidIndex);
}
