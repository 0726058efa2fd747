// The per-pass record of the viewport walk: registering models and resetting their marks, copying, and the table of
// draw passes.
#include <gtest/gtest.h>

#include "kvbase/ge/KvGeExtents3d.h"
#include "renderer/scenegraph/KvMfElemsRenderContext.h"
#include "renderer/scenegraph/KvSiFrustum.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "renderer/storage/KvTrMfElementStorage.h"

namespace {

// A model with four lines of which one is marked, so that a test can tell whether registering the
// model cleared the mark.
struct ModelWithAMark : ::testing::Test {
  ModelWithAMark() {
    // Each add overwrites the handle, which is not needed again: the mark below names its element
    // by position.
    KvTrElementHandle h;
    for (int i = 0; i < 4; ++i)
      model->elementStorage().addLine3dA(h, {0, 0, 0}, {1, 0, 0}, 0, 0);
    lines().resetMarks();
    lines().markElement(0, 0, 2, kKvTrNone, kKvTrNone);
  }
  // Returns the model's own pool by reference, so marks cleared through kvTrMfRegisterModel show
  // up here.
  KvGlLine3dPool& lines() { return model->elementStorage().pools().line3d; }
  // The draw list is derived from the marks, so it has to be built again before its count is read.
  // The count is in indices: one marked line gives 2, all four would give 8.
  uint32_t marksLeft() {
    lines().kvTrMfBuildMarkCommands();
    return lines().drawList(0, 0).count;
  }
  KvSmartPtr<KvixGsModel3d> model{new KvRxObjectImpl<KvixGsModel3d>(), kKvRxObjAttach};
};

TEST_F(ModelWithAMark, RegisteringResetsTheMarksOnlyWhenAsked) {
  KvMfPassSettings settings;
  KvMfElemsRenderContext keep({0, 0, 10, 10}, &settings);
  // Has to be set before the model is registered, as that call is what resets the marks. This half
  // also has to come first, because the second half clears the mark that both look at.
  keep.rebuildMarks = false;
  EXPECT_TRUE(kvTrMfRegisterModel(keep, *model));
  EXPECT_EQ(marksLeft(), 2u) << "one line is two indices";

  // Here rebuildMarks keeps its default, which resets the marks. A second registration of the same
  // model answers false and adds no second entry.
  KvMfElemsRenderContext rebuild({0, 0, 10, 10}, &settings);
  EXPECT_TRUE(kvTrMfRegisterModel(rebuild, *model));
  EXPECT_FALSE(kvTrMfRegisterModel(rebuild, *model));
  EXPECT_EQ(rebuild.models.size(), 1u);
  EXPECT_EQ(marksLeft(), 0u);
}

TEST(RenderContext, CopiesTakeAnIndependentFrustumAndSurviveSelfAssignment) {
  KvMfPassSettings settings;
  KvMfElemsRenderContext pass({1, 2, 3, 4}, &settings);
  // Only an address to compare: no model lives there, so nothing in this test may dereference it.
  KvixGsModel3d* someModel = reinterpret_cast<KvixGsModel3d*>(&settings);
  pass.models.push_back(someModel);
  pass.ids = {7, 8};
  // Each flag gets a value of its own other than zero, so a flag that was not copied can be told
  // from one that was.
  for (int i = 0; i < 8; ++i)
    pass.flags[i] = static_cast<uint8_t>(i + 1);
  pass.rebuildMarks = false;

  KvMfElemsRenderContext plain;
  EXPECT_FALSE(plain.frustum);
  plain = pass;
  ASSERT_TRUE(plain.frustum);
  // The copy must hold another frustum object, whereas the settings pointer checked below is
  // shared.
  EXPECT_NE(plain.frustum, pass.frustum);
  EXPECT_EQ(plain.models, pass.models);
  EXPECT_EQ(plain.ids, pass.ids);
  EXPECT_EQ(plain.rect.x1, 3);
  EXPECT_EQ(plain.settings, &settings);
  EXPECT_FALSE(plain.rebuildMarks);
  EXPECT_EQ(plain.flags[1], 2);
  // The source holds a nonzero value at this place too, so 0 means that the assignment left it out
  // on purpose of its rule, unlike flags[1].
  EXPECT_EQ(plain.flags[KvMfElemsRenderContext::kUncopiedFlag], 0);

  // From a context without a frustum the copy keeps its own.
  const auto own = plain.frustum;
  // The missing frustum is passed over, but the empty model list is copied, so the two parts
  // follow different rules.
  KvMfElemsRenderContext none;
  plain = none;
  EXPECT_EQ(plain.frustum, own);
  EXPECT_TRUE(plain.models.empty());

  // Source and target are one object here. An assignment that emptied the target's lists before
  // reading the source would lose the entries.
  KvMfElemsRenderContext& same = pass;
  pass = same;
  EXPECT_EQ(pass.models.size(), 1u) << "self-assignment keeps the model list";
  EXPECT_EQ(pass.ids.size(), 2u);
}

TEST(RenderContext, DrawPassTable) {
  auto settings = [](uint8_t f8, uint8_t f9, uint8_t f10, uint8_t f11) {
    KvMfPassSettings s;
    s.passFlags[0] = f8;
    s.passFlags[1] = f9;
    s.passFlags[2] = f10;
    s.passFlags[3] = f11;
    return s;
  };
  // Bit p of `passes` says whether pass p applies.
  struct Case {
    KvMfPassSettings s;
    uint32_t passes;
  };
  const Case cases[] = {
      {settings(0, 0, 0, 0), 0b00'0100'0000'0001},       {settings(0, 0x02, 0, 0), 0},
      {settings(0x02, 0, 0x08, 0), 0b00'0000'0001'1001}, {settings(0x02, 0x20, 0x08, 0), 0b00'0100'0001'1001},
      {settings(0x04, 0x04, 0, 0), 0b00'0100'0000'0011}, {settings(0x12, 0, 0, 0x10), 0b00'1110'1001'1001},
      {settings(0x08, 0x02, 0, 0), 0b00'0000'0010'0000}, {settings(0x20, 0x02, 0, 0), 0b00'0000'0100'0000},
      {settings(0x40, 0x02, 0, 0), 0b00'0011'0000'0000}, {settings(0x80, 0x03, 0, 0), 0b11'0000'0000'0000},
  };
  for (const Case& c : cases) {
    // All 14 passes are tried for each case, so a pass that applies where it should not is caught
    // as well.
    for (uint32_t pass = 0; pass <= 13; ++pass) {
      SCOPED_TRACE(testing::Message() << "F8 " << int(c.s.passFlags[0]) << " F9 " << int(c.s.passFlags[1]) << " pass "
                                      << pass);
      EXPECT_EQ(matchDrawPassFlags(c.s, pass), ((c.passes >> pass) & 1) != 0);
    }
  }
  // With each flag bit set, only the pass number can be the cause of a refusal. The valid numbers
  // end at 13, and large ones must not wrap round to a valid pass.
  const KvMfPassSettings all = settings(0xFF, 0xFF, 0xFF, 0xFF);
  for (uint32_t pass : {14u, 15u, 100u, 0xFFFFFFFFu})
    EXPECT_FALSE(matchDrawPassFlags(all, pass));
}

}  // namespace
