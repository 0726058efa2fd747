// The renderer vectorizer's traits record and what it keeps of the drawing state: values equal to a defined default
// leave a field unset, the boolean flags follow the same rule, highlighting and forced element flag bytes go back,
// and the render-mode override answers for the view.
#include "VectorizerFixture.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "renderer/vectorizer/KvTrVecRenderModeOverride.h"

namespace {

using Field = KvTrVecTraitsField;

// Each setter compares the value with the field's default. An equal value clears the field from
// the current set, and a different one marks it.
TEST(TraitsState, AValueEqualToItsDefinedDefaultLeavesTheFieldUnset) {
  KvTrVecTraitsState state;
  // In 0x1EFB bits 2 and 8 are the only clear ones below bit 13, so not every field has a defined
  // default. Only a field that has one can be unset by writing a value.
  EXPECT_EQ(state.defaults().mask, 0x1EFB);
  struct Case {
    const char* name;
    std::function<void(KvTrVecTraitsState&, bool)> set;  // false: the default value, true: another
    Field field;
  };
  // The defaults are not all zero: the visual style's is all ones and the end-and-join byte's is
  // 0x4B. A new row needs the real default in its false branch, or the unset checks fail.
  const Case cases[] = {
      {"element flag", [](auto& s, bool other) { s.setElementFlagByte(other ? 8 : 0); }, Field::kElementFlag},
      {"line pattern", [](auto& s, bool other) { s.setLinePattern(other ? 2 : 0); }, Field::kLinePattern},
      {"fill pattern", [](auto& s, bool other) { s.setFillPattern(other ? 8 : 0); }, Field::kFillPattern},
      {"highlight style", [](auto& s, bool other) { s.setHighlightStyle(other ? 5 : 0); }, Field::kHighlightStyle},
      {"visual style", [](auto& s, bool other) { s.setVisualStyle(other ? 7 : ~uint64_t(0)); }, Field::kVisualStyle},
      {"end and join", [](auto& s, bool other) { s.setEndJoin(other ? KvTrVecEndJoin::make(1, 1) : 0x4B); },
       Field::kEndJoin},
      {"lineweight", [](auto& s, bool other) { s.setLineweight(KvMfGeomLineweight::integer(other ? 35 : 0)); },
       Field::kLineweight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each row keeps a field set by one setter from showing up in the next
    // check.
    KvTrVecTraitsState s;
    c.set(s, false);
    EXPECT_FALSE(s.current().has(c.field));
    c.set(s, true);
    EXPECT_TRUE(s.current().has(c.field));
    // Going back to the default must actively clear the field. A setter that merely ignored
    // default values would pass the first check and fail here.
    c.set(s, false);
    EXPECT_FALSE(s.current().has(c.field));
  }
}

TEST(TraitsState, ColourAndTransparencyShareOneUndefinedField) {
  KvTrVecTraitsState state;
  // The default colour is not defined: even black by colour counts as set.
  state.setColor(KvCmEntityColor::fromRGBM(0xC2000000u));
  EXPECT_TRUE(state.current().has(Field::kColor));
  state.setColorAndTransparency(KvCmEntityColor(10, 20, 30), KvCmTransparency(uint8_t(254)));
  EXPECT_EQ(state.transparency().alpha(), 254);
  // Setting the colour alone also rewrites the transparency: the alpha of 254 stored with the same
  // colour just above becomes 255. A caller that wants to keep its transparency has to pass both
  // together.
  state.setColor(KvCmEntityColor(10, 20, 30));
  EXPECT_EQ(state.transparency().alpha(), 255);
  // Materials have no defined default either.
  state.setMaterial(0);
  EXPECT_TRUE(state.current().has(Field::kMaterial));
}

TEST(TraitsState, LineweightsOfDoubleKindsCompareWithinTheTolerance) {
  KvTrVecTraitsState state;
  state.setLineweight(KvMfGeomLineweight::real(25.0, KvMfGeomLineweight::kPlotStyle));
  ASSERT_TRUE(state.current().has(Field::kLineweight));
  // The two values differ as doubles, and the exact comparison below finds 25.0 still stored, so a
  // weight within the tolerance is dropped rather than written.
  state.setLineweight(KvMfGeomLineweight::real(25.0 + 1e-12, KvMfGeomLineweight::kPlotStyle));
  EXPECT_EQ(state.lineweight().doubleValue(), 25.0);
  // The number is unchanged but the kind is not. The kind takes part in the comparison, so this
  // write goes through.
  state.setLineweight(KvMfGeomLineweight::real(25.0, KvMfGeomLineweight::kPixels));
  EXPECT_EQ(state.lineweight().kind, KvMfGeomLineweight::kPixels);
}

TEST(TraitsState, BooleanFlagsFollowTheirDefaults) {
  KvTrVecTraitsState state;
  // The inherit bits are inverted: a 1 means the flag is unset and falls back to its default, a 0
  // means it holds a value of its own.
  const auto isSet = [&](int index) { return !(state.current().flags[0].inherit & (1u << index)); };
  // Flag 1 is defined false: false leaves it unset, true sets it, false unsets it again.
  state.setFlag(KvTrVecTraitsFlag::kTransparent, false);
  EXPECT_FALSE(isSet(1));
  state.setFlag(KvTrVecTraitsFlag::kTransparent, true);
  EXPECT_TRUE(isSet(1));
  EXPECT_TRUE(state.flag(KvTrVecTraitsFlag::kTransparent));
  state.setFlag(KvTrVecTraitsFlag::kTransparent, false);
  EXPECT_FALSE(isSet(1));
  // Flag 5 has no defined default: false is set as false.
  state.setFlag(0, 5, false);
  EXPECT_TRUE(isSet(5));
  EXPECT_FALSE(state.flag(0, 5));
  // Resetting empties the field mask and gives the flags their inherit bits back. That is the way
  // shown here to unset flag 5, since writing false only sets it as false.
  state.resetCurrent();
  EXPECT_EQ(state.current().mask, 0);
  EXPECT_FALSE(isSet(5));
}

struct RenderModeOverrideTest : VectorizerFixture {};

TEST_F(RenderModeOverrideTest, DetachedItAnswersTheNeutralView) {
  KvTrVecVectorizer::RenderModeOverride override;
  EXPECT_EQ(static_cast<int>(override.mode()), 7);
  EXPECT_EQ(override.lensLength(), 50.0);
  EXPECT_TRUE(override.viewingMatrix().isEqualTo(KvGeMatrix3d::kIdentity));
  EXPECT_TRUE(override.target().isEqualTo(KvGePoint3d(0, 0, 1)));
  EXPECT_EQ(override.device(), nullptr);
  EXPECT_EQ(override.linetypeAlternateScaleMultiplier(), 1.0);
  EXPECT_FALSE(override.isStereoEnabled());
  double magnitude = 4.0, parallax = 5.0;
  override.getStereoParameters(magnitude, parallax);
  EXPECT_EQ(magnitude, 4.0) << "out-arguments stay untouched without a view";
  EXPECT_EQ(parallax, 5.0);
}

TEST_F(RenderModeOverrideTest, AttachedItAnswersItsModeAndForwardsTheRest) {
  view->setMode(KvGsView::kWireframe);
  KvTrVecVectorizer::RenderModeOverride override;
  // Asking for the mode the view already has is refused and leaves the override detached, so a
  // caller must check the answer before relying on it.
  EXPECT_FALSE(override.attach(*view, KvGsView::kWireframe));
  EXPECT_FALSE(override.isAttached());
  ASSERT_TRUE(override.attach(*view, KvGsView::kGouraudShaded));
  EXPECT_EQ(override.mode(), KvGsView::kGouraudShaded);
  EXPECT_EQ(override.savedMode(), KvGsView::kWireframe);
  EXPECT_EQ(override.device(), view->device());
  // A mode set through the override lands in the view, while the override keeps answering the mode
  // it was attached with. The two may therefore differ from here on.
  override.setMode(KvGsView::kHiddenLine);
  EXPECT_EQ(view->mode(), KvGsView::kHiddenLine);
  EXPECT_EQ(override.mode(), KvGsView::kGouraudShaded);

  // One contour of four points. Removing it through the override must empty the view's own region,
  // which is read back from the view.
  view->setViewportClipRegion({4}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  override.removeViewportClipRegion();
  std::vector<int> counts;
  std::vector<KvGePoint2d> points;
  view->viewportClipRegion(counts, points);
  EXPECT_TRUE(counts.empty());

  override.setLinetypeScaleMultiplier(2.5);
  override.beginInteractivity(12.0);
  override.setStereoParameters(1.5, 0.25);
  EXPECT_EQ(view->linetypeScaleMultiplier(), 2.5);
  EXPECT_TRUE(view->isInInteractivity());
  double magnitude = 0.0, parallax = 0.0;
  override.getStereoParameters(magnitude, parallax);
  EXPECT_EQ(magnitude, 1.5);
  EXPECT_EQ(parallax, 0.25);

  view->add(drawable.get(), model.get());
  EXPECT_EQ(override.numRootDrawables(), 1);
  EXPECT_EQ(override.rootDrawableAt(0), drawable.get());
  EXPECT_EQ(override.rootDrawableIdAt(0), nullptr) << "a transient drawable has no id";
  EXPECT_EQ(override.rootDrawableAt(1), nullptr);
  // The reset comes before the view is emptied, so the count of zero shows that the override has
  // let go of the view, not that the view has no drawables.
  override.reset();
  EXPECT_EQ(override.numRootDrawables(), 0);
  view->eraseAll();
  EXPECT_EQ(static_cast<int>(override.mode()), 7);
}

struct VectorizerState : VectorizerFixture {};

TEST_F(VectorizerState, RegenTypesAndDisplayTransformIds) {
  EXPECT_EQ(vectorizer->getXformId(), 0xFFFFFFFFu);
  // With several display transforms bound, the id answered is the last one, here 9. With none
  // bound it is all ones.
  const std::vector<uint32_t> ids = {3, 9};
  vectorizer->bindDisplayXforms(nullptr, &ids);
  EXPECT_EQ(vectorizer->getXformId(), 9u);
  // The regen type set here is not answered as it stands: in a wireframe view kRender turns into
  // kStandardDisplay, and only the shaded mode lets it through.
  vectorizer->setRegenType(KvGiRegenType::kRender);
  view->setMode(KvGsView::kWireframe);
  EXPECT_EQ(vectorizer->regenKvType(), KvGiRegenType::kStandardDisplay);
  view->setMode(KvGsView::kGouraudShaded);
  EXPECT_EQ(vectorizer->regenKvType(), KvGiRegenType::kRender);
  double first = 2.0, second = 3.0;
  // Both arguments are read and written in place, and come back a hundred times larger.
  vectorizer->updateXlineNRayClipperField(first, second);
  EXPECT_EQ(first, 200.0);
  EXPECT_EQ(second, 300.0);
}

TEST_F(VectorizerState, AForcedElementFlagByteIsReleasedOnce) {
  EXPECT_TRUE(vectorizer->forceElementFlagByte(8));
  // A second force is refused while the first is held. Forces do not nest, so one release ends it
  // and the next finds nothing to release.
  EXPECT_FALSE(vectorizer->forceElementFlagByte(4));
  EXPECT_TRUE(vectorizer->releaseElementFlagByte());
  EXPECT_FALSE(vectorizer->releaseElementFlagByte());
}

TEST_F(VectorizerState, HighlightFlagsReachTheTraitsAndThePackagingFlag) {
  vectorizer->setHighlightFlags(true, 3);
  EXPECT_EQ(vectorizer->packagingFlag(), 3);
  EXPECT_TRUE(vectorizer->traits().flag(KvTrVecTraitsFlag::kHighlightNoStyle));
  uint32_t answer = 0;
  // The answer written is 1, not the 3 passed in; that 3 comes back as the packaging flag instead.
  EXPECT_TRUE(vectorizer->highlightFlags(&answer));
  EXPECT_EQ(answer, 1u);
  vectorizer->setHighlightFlags(false, 0);
  EXPECT_EQ(vectorizer->packagingFlag(), 0);
  EXPECT_FALSE(vectorizer->traits().flag(KvTrVecTraitsFlag::kHighlightNoStyle));
}

// Without visual styles every drawable is drawn once, and the view vectorization puts back what it changed.
TEST_F(VectorizerState, WithoutVisualStylesADrawableIsDrawnOnce) {
  int draws = 0;
  record([&](KvGiWorldDraw&) { ++draws; });
  EXPECT_EQ(draws, 1);
  EXPECT_FALSE(vectorizer->flagsA() & KvTrVecFlagA::kVisualStylePass);
  EXPECT_FALSE(vectorizer->flagsA() & KvTrVecFlagA::kRenderModeOverride);
  EXPECT_EQ(vectorizer->gsView(), view);
  EXPECT_EQ(vectorizer->boundDevice(), nullptr);
}

}  // namespace

// A context whose colour-dependent plot style is the test's.
class PlotStyleContext : public KvGiDefaultContext {
 public:
  // Both lookups below hand out this one style whatever colour or id they are asked for, so a test
  // changes it between recordings.
  KvPsPlotStyleData style;
  KvGiPlotStyleType plotStyleType() const override { return KvGiPlotStyleType::kByColor; }
  void plotStyle(int32_t, KvPsPlotStyleData& data) const override { data = style; }
  void plotStyle(KvGiObjectId, KvPsPlotStyleData& data) const override { data = style; }
};

TEST_F(VectorizerState, PlotStylesGiveFillAndLinePatterns) {
  KvStaticRxObject<PlotStyleContext> context;
  view->setUserGiContext(&context);
  // The view outlives this test's context, so it must drop its pointer first. Being declared after
  // the context, this guard runs before the context is destroyed, even when the test leaves early.
  KvScopeExit detach([this] { view->setUserGiContext(nullptr); });
  struct Case {
    int16_t fillStyle;
    int16_t linetype;
    uint8_t fillPattern;
    uint8_t linePattern;
  };
  // Fill styles 72 and 66 give patterns 8 and 2, their distance from 64, but 73 gives 0 rather
  // than 9. Linetypes 5 and 30 pass unchanged, while 31 and -1 give 0.
  const Case cases[] = {{73, 31, 0, 0}, {72, 5, 8, 5}, {64, 30, 0, 30}, {66, -1, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fillStyle);
    context.style.fillStyle = static_cast<KvPsPlotStyleData::FillStyle>(c.fillStyle);
    context.style.linetype = c.linetype;
    // The traits take up the plot style while something is drawn, so each case records a line
    // before its patterns are read.
    record([](KvGiWorldDraw& draw) {
      const KvGePoint3d line[2] = {{0, 0, 0}, {1, 0, 0}};
      draw.geometry().polyline(2, line, nullptr, kKvGiNoMarker);
    });
    EXPECT_EQ(vectorizer->traits().fillPattern(), c.fillPattern);
    EXPECT_EQ(vectorizer->traits().linePattern(), c.linePattern);
    EXPECT_EQ(vectorizer->traits().lineweight().kind, KvMfGeomLineweight::kPlotStyle);
  }
}

TEST_F(VectorizerState, RenderTypesPickTheirOverlaysProperty) {
  struct Case {
    int renderType;
    bool flag;
  };
  // Weights 0 and 7 draw in overlays 3 and 2, whose first property bit is set; 1, 2 and 3 in 12, 4 and 0.
  const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {7, true}};
  // One vectorizer serves all rows, so the flag has to be cleared as well as set: it goes from
  // true at 0 to false at 1, and back to true at 7.
  for (const Case& c : cases) {
    vectorizer->renderTypeOnChange(c.renderType);
    EXPECT_EQ((vectorizer->flagsA() & KvTrVecFlagA::kRenderTypeFlag) != 0, c.flag) << c.renderType;
  }
}

TEST_F(VectorizerState, ANullDrawableDrawsNothing) {
  vectorizer->beginViewVectorization();
  EXPECT_FALSE(vectorizer->draw(nullptr));
  EXPECT_FALSE(vectorizer->drawDirect(nullptr));
  vectorizer->endViewVectorization();
}
