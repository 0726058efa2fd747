// What the renderer device shares among views and hands the host: material references, palettes, snapshots read
// back from the rendition, the bitmap device's image and buffer, the render abort, models.
#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gi/traits/KvGiMapper.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/rx/basics/KvError.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "util/KvGiDrawableImpl.h"
#include "TrDeviceFixture.h"

using ::testing::ElementsAre;

namespace {

using WindowDevice = TrDeviceFixture<KvFinalTrVecDevice>;
using BitmapDevice = TrDeviceFixture<KvBitmapTrVecDevice>;

// References are counted by material id: two adds send a single addMaterial, and the rendition
// hears removeMaterial when the count falls from 1 to 0, not at the first release.
TEST_F(WindowDevice, AMaterialStaysInTheRenditionWhileReferenced) {
  const KvTrVisMaterialDef material;
  device->addMaterialReference(42, material);
  device->addMaterialReference(42, material);
  device->releaseMaterialReference(42, nullptr);
  EXPECT_EQ(rendition->count("addMaterial"), 1u);
  EXPECT_EQ(rendition->count("removeMaterial"), 0u);
  KvGiMapper mapper;
  mapper.setUTiling(KvGiMapper::Tiling::kClamp);
  // The last release also leaves an entry among the pending removals, holding the tiling of the
  // mapper passed here; kClamp is stored there as 3. The mapper of an earlier release that leaves
  // a reference standing plays no part.
  device->releaseMaterialReference(42, &mapper);
  EXPECT_EQ(rendition->count("removeMaterial"), 1u);
  ASSERT_EQ(device->pendingMaterialRemovals().size(), 1u);
  EXPECT_EQ(device->pendingMaterialRemovals()[0].uTiling, 3u);
  device->releaseMaterialReference(42, nullptr);  // no entry: ignored
  EXPECT_EQ(rendition->count("removeMaterial"), 1u);
  // The count had reached zero, so this add starts again at 1 and sends a second addMaterial. It
  // also takes the pending entry away, since a material in use must not be treated as removed.
  device->addMaterialReference(42, material);  // referenced again before any view vectorized
  EXPECT_TRUE(device->pendingMaterialRemovals().empty());
  EXPECT_EQ(rendition->count("addMaterial"), 2u);
  EXPECT_EQ(device->materialReferences(42), 1u);
}

// A drawable with a database identity, and the cache node of the material it stands for.
class MaterialDrawable : public KvGiDrawableImpl {
 public:
  // The number becomes a pointer value that serves as a key and is not followed here, so 0x42
  // matches the 64-bit id 0x42 given to addMaterialReference.
  explicit MaterialDrawable(uintptr_t id) : m_id(reinterpret_cast<KvGiObjectId>(id)) {}
  bool isPersistent() const override { return true; }
  KvGiObjectId id() const override { return m_id; }
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
  void subViewportDraw(KvGiViewportDraw*) const override {}

 private:
  KvGiObjectId m_id;
};

class MaterialNode : public KvGsNode {
 public:
  MaterialNode(KvGsBaseModel& model, const KvGiDrawable* drawable) : KvGsNode(model, drawable, Kind::kMaterial) {}
  void invalidate(uint32_t) override {}
};

// Writes down each material it is asked to process again, with the u tiling of its traits' mapper at that moment.
class MaterialVectorizer : public KvDrawOrderBaseVectorizer {
 public:
  // The mapper is read during the call because the device lends it to the traits for the length of
  // the processing; afterwards it would be gone. A tiling of -1 stands for no mapper at all.
  void processMaterialNode(uint64_t materialId, KvGsNode* node) override {
    processed.push_back({materialId, node, mapper() ? static_cast<int>(mapper()->uTiling()) : -1});
    // Runs after the record is stored, so that a callback can read processed.back() to learn which
    // material is at hand.
    if (onProcess)
      onProcess();
  }
  struct Processed {
    uint64_t id;
    KvGsNode* node;
    int uTiling;
    // Lets ElementsAre compare the id, the node's address and the tiling in one go.
    bool operator==(const Processed&) const = default;
  };
  std::vector<Processed> processed;
  std::function<void()> onProcess;
};

// A material released while a shown model still caches it is processed again when a view begins vectorizing, with
// the tiling it was released with; a material referenced again meanwhile is left alone; nothing is kept afterwards.
TEST_F(WindowDevice, ReleasedMaterialsThatModelsStillCacheAreProcessedAgainOnce) {
  KvSmartPtr<KvGsBaseModel> model = KvRxObjectImpl<KvGsBaseModel>::createObject();
  KvBaseTrVecView* view = addView();
  const KvSmartPtr<MaterialDrawable> shown = KvRxObjectImpl<MaterialDrawable>::createObject(1);
  // This ties the model to a view of the device, which makes it a shown model. The bricks and
  // stone drawables are not added to the view; they exist just as keys of the model's material
  // cache.
  view->add(shown.get(), model.get());
  const KvSmartPtr<MaterialDrawable> bricks = KvRxObjectImpl<MaterialDrawable>::createObject(0x42);
  const KvSmartPtr<MaterialDrawable> stone = KvRxObjectImpl<MaterialDrawable>::createObject(0x43);
  MaterialNode bricksNode(*model, bricks.get());
  MaterialNode stoneNode(*model, stone.get());
  model->materialCache().addNode(bricks->id(), &bricksNode);
  model->materialCache().addNode(stone->id(), &stoneNode);

  const KvTrVisMaterialDef material;
  KvGiMapper clamped;
  clamped.setUTiling(KvGiMapper::Tiling::kClamp);
  device->addMaterialReference(0x42, material);
  device->addMaterialReference(0x43, material);
  // Both ids become pending here, but the next add of 0x43 takes its entry away again, which
  // leaves 0x42 with the clamped tiling as the one entry.
  device->releaseMaterialReference(0x42, &clamped);
  device->releaseMaterialReference(0x43, nullptr);
  device->addMaterialReference(0x43, material);
  ASSERT_EQ(device->pendingMaterialRemovals().size(), 1u);

  MaterialVectorizer vectorizer;
  vectorizer.setUp(*view, *view);
  // Beginning the vectorization hands the pending entries to this vectorizer: 0x42 is looked up in
  // the model's cache and its node processed under a mapper with tiling 3. Stone is cached too,
  // but has no pending entry.
  vectorizer.beginViewVectorization();
  EXPECT_THAT(vectorizer.processed, ElementsAre(MaterialVectorizer::Processed{0x42, &bricksNode, 3}));
  EXPECT_EQ(vectorizer.mapper(), nullptr) << "the traits' mapper is put back";
  EXPECT_TRUE(device->pendingMaterialRemovals().empty());
  vectorizer.beginViewVectorization();
  EXPECT_EQ(vectorizer.processed.size(), 1u) << "a collected material is not processed again";

  // A material that its processing references again leaves the pending array during the walk.
  device->addMaterialReference(0x42, material);
  // Material 0x42 was just added with count 1 and 0x43 still has the reference from its second
  // add, so these two releases bring both to zero and make two entries pending.
  device->releaseMaterialReference(0x42, nullptr);
  device->releaseMaterialReference(0x43, nullptr);
  // The callback changes the pending array while the device is walking it. A walk that held on to
  // an iterator or an old size would skip the second entry or run past the end.
  vectorizer.onProcess = [&] { device->addMaterialReference(vectorizer.processed.back().id, material); };
  device->collectMaterialCacheNodes(vectorizer);
  // One record from the first pass and two from this walk make 3, so neither entry was skipped or
  // processed twice.
  EXPECT_EQ(vectorizer.processed.size(), 3u);
  EXPECT_TRUE(device->pendingMaterialRemovals().empty());
  EXPECT_EQ(device->materialReferences(0x42), 1u);
  EXPECT_EQ(device->materialReferences(0x43), 1u);
  // The nodes are locals that go out of scope before the model does, so they leave its cache
  // first. The view lives on in the fixture and has to let go of the drawable as well.
  model->materialCache().removeNode(bricks->id());
  model->materialCache().removeNode(stone->id());
  view->eraseAll();
}

// The palettes the rendition receives.
class PaletteRendition : public RecordingRendition {
 public:
  // Copies the colours, because a span does not own what it points to.
  void setPalette(std::span<const uint32_t> colors) override { palettes.emplace_back(colors.begin(), colors.end()); }
  std::vector<std::vector<uint32_t>> palettes;
};

TEST_F(WindowDevice, ThePaletteGoesToTheRenditionWithoutItsAlphaBytes) {
  auto palettes = KvRxObjectImpl<PaletteRendition>::createObject();
  device->setRendition(palettes.get());
  // With sixteen equal entries the test may look at any index: 0xAA123456 must arrive as
  // 0x00123456. The size check of 1 also shows that setting the rendition sent no palette by
  // itself.
  std::vector<uint32_t> colors(16, 0xAA123456u);
  device->setLogicalPalette(colors.data(), static_cast<int>(colors.size()));
  ASSERT_EQ(palettes->palettes.size(), 1u);
  EXPECT_EQ(palettes->palettes[0][3], 0x00123456u);
}

TEST_F(WindowDevice, BackgroundChangesSetTheSyncFlagOnce) {
  // Clears the flags that the fixture's first size has set, so that the next comparison of the
  // whole flag word sees the background bit alone.
  device->updateRenditionOnly(false);
  device->setBackgroundColor(0x00102030);
  EXPECT_EQ(device->syncFlags(), uint32_t(kKvTrSyncBackground));
  device->updateRenditionOnly(false);
  // The colour is the one already in place, so no flag is set and the rendition need not be told
  // again.
  device->setBackgroundColor(0x00102030);
  EXPECT_EQ(device->syncFlags(), 0u);
}

TEST_F(WindowDevice, ASizeChangeSetsTheSyncFlagAndTheSameSizeDoesNot) {
  device->updateRenditionOnly(false);
  // Same rectangle as in the fixture's constructor, hence no change; one pixel more in width, 81
  // for 80, is enough to set the flag below.
  device->onSize(KvGsDCRect(0, 80, 50, 0));
  EXPECT_EQ(device->syncFlags(), 0u);
  device->onSize(KvGsDCRect(0, 81, 50, 0));
  EXPECT_EQ(device->syncFlags(), uint32_t(kKvTrSyncOutputSize));
}

// Reads back a pattern: the byte at (x, y, channel) of the device's picture is x + 2y + channel (mod 256).
class PatternRendition : public RecordingRendition {
 public:
  void readPixels(void* destination, int32_t x, int32_t y, uint32_t width, uint32_t height) override {
    reads.push_back({x, y, static_cast<int32_t>(width), static_cast<int32_t>(height)});
    auto* bytes = static_cast<uint8_t*>(destination);
    // Rows are padded to a multiple of four bytes: a width of 80 gives 240 bytes, a width of 5
    // gives 15 rounded up to 16.
    const uint32_t row = (width * 3 + 3) / 4 * 4;
    for (uint32_t j = 0; j < height; ++j)
      for (uint32_t i = 0; i < width; ++i)
        for (uint32_t c = 0; c < 3; ++c)
          bytes[j * row + i * 3 + c] = static_cast<uint8_t>(x + i + 2 * (y + j) + c + 1);
  }
  std::vector<std::array<int32_t, 4>> reads;
};

TEST_F(WindowDevice, ASnapshotWiderThanTheOutputLeavesTheRestZero) {
  auto pattern = KvRxObjectImpl<PatternRendition>::createObject();
  // Reading back depends on this capability bit; without it the device leaves the image blank and
  // does not call readPixels.
  pattern->capabilityWord = kKvTrVisReadPixels;
  device->setRendition(pattern.get());
  KvSmartPtr<KvGiRasterImage> image;
  device->getSnapShot2(image, KvGsDCRect(0, 100, 50, 0));  // given upside down
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 100u);
  EXPECT_EQ(image->pixelHeight(), 50u);
  ASSERT_EQ(pattern->reads.size(), 1u);
  // The request is cut to the 80 columns that the output has, while the image keeps the requested
  // width of 100.
  EXPECT_EQ(pattern->reads[0], (std::array<int32_t, 4>{0, 0, 80, 50}));
  const uint8_t* rows = image->scanLines();
  const uint32_t row = image->scanLineSize();
  // Column 79 of row 10 holds 79 + 2 * 10 + 1 = 100. The rendition packs its rows for 80 pixels
  // but the image's rows are 100 pixels wide, so the value is in place only if the rows are laid
  // out anew at the image's own row size.
  EXPECT_EQ(rows[row * 10 + 79 * 3], uint8_t(79 + 20 + 1));
  for (uint32_t x = 80; x < 100; ++x)
    EXPECT_EQ(rows[row * 10 + x * 3], 0) << x;
}

TEST_F(WindowDevice, ASnapshotOfAViewReadsOnlyItsArea) {
  auto pattern = KvRxObjectImpl<PatternRendition>::createObject();
  pattern->capabilityWord = kKvTrVisReadPixels;
  device->setRendition(pattern.get());
  KvBaseTrVecView* view = addView();
  // The right half of the output: 0.5 to 1.0 of 80 pixels is columns 40 to 79, so the read starts
  // at x = 40 and is 40 wide.
  view->setViewport(KvGePoint2d(0.5, 0.0), KvGePoint2d(1.0, 1.0));
  KvSmartPtr<KvGiRasterImage> image;
  device->getSnapShot2(image, KvGsDCRect(0, 80, 0, 50), view);
  ASSERT_EQ(pattern->reads.size(), 1u);
  EXPECT_EQ(pattern->reads[0], (std::array<int32_t, 4>{40, 0, 40, 50}));
  EXPECT_EQ(image->scanLines()[0], 0);
  // The image still covers the whole requested rectangle, with the view's pixels at their place in
  // it. The first byte of column 40 in the top row is 40 + 1 = 41, and what lies left of it stays
  // zero.
  EXPECT_NE(image->scanLines()[40 * 3], 0);
}

TEST_F(WindowDevice, SnapshotsWithoutReadBackAreBlankAndEmptyOnesAreRefused) {
  KvSmartPtr<KvGiRasterImage> image;
  device->getSnapShot2(image, KvGsDCRect(0, 8, 0, 4));
  ASSERT_TRUE(image);
  EXPECT_EQ(rendition->count("readPixels"), 0u);
  EXPECT_EQ(image->scanLines()[5], 0);
  try {
    // From 5 to 5 the rectangle has no width, which is an error with code 3 and not an empty
    // image.
    device->getSnapShot2(image, KvGsDCRect(5, 5, 0, 4));
    FAIL() << "no error";
  } catch (const KvError& error) {
    EXPECT_EQ(error.code(), 3);
  }
}

KvRxObjectPtr property(KvBaseTrVecDevice& device, const wchar_t* name) {
  return device.properties()->getAt(KvString(name));
}

TEST_F(BitmapDevice, BitPerPixelEightConvertsTheImageToTheColourIndexPalette) {
  device->update();
  device->properties()->putAt(KvString(L"BitPerPixel"), makeInt32Variant(8).get());
  // The value stays in a local of its own because the image below is a raw pointer taken out of
  // it.
  const KvRxObjectPtr value = property(*device, L"RasterImage");
  const auto* image = dynamic_cast<const KvGiRasterImage*>(kvrxVariantOf(value.get()).getRxObject());
  ASSERT_NE(image, nullptr);
  // At 8 bits the property answers with a converted image, a separate object. At 24 bits, further
  // down, it answers with the device itself, which is a raster image too.
  EXPECT_NE(image, static_cast<const KvGiRasterImage*>(device));
  EXPECT_EQ(image->colorDepth(), 8u);
  EXPECT_EQ(image->pixelFormat().bitsPerPixel, 8u);
  ASSERT_EQ(image->numColors(), 256u);
  EXPECT_EQ(image->color(10), 0xFF0000u);
  EXPECT_EQ(image->color(249), 0x4C262Fu);

  device->properties()->putAt(KvString(L"BitPerPixel"), makeInt32Variant(24).get());
  const KvRxObjectPtr own = property(*device, L"RasterImage");
  // The cast goes through the raster image face because the device has more than one runtime
  // object base, and a direct cast would not say which one is meant.
  EXPECT_EQ(kvrxVariantOf(own.get()).getRxObject(),
            static_cast<const KvRxObject*>(static_cast<const KvGiRasterImage*>(device)));
}

TEST_F(BitmapDevice, WithoutAnImageTheDepthIsRefused) {
  device->onSize(KvGsDCRect(0, 0, 0, 0));
  try {
    device->bitPerPixel();
    FAIL() << "no error";
  } catch (const KvError& error) {
    EXPECT_EQ(error.code(), 506);
  }
  // The direct call throws, but the same question asked through the property set comes back as an
  // empty pointer.
  EXPECT_FALSE(property(*device, L"BitPerPixel"));
}

TEST_F(BitmapDevice, TheOutputBufferNamesItsFormatAndRefusesUnknownOnes) {
  device->update();
  // The format starts at 9, a value the device does not answer here, so the 3 below shows that it
  // was really written.
  uint32_t width = 0, height = 0, format = 9, alignment = 0;
  EXPECT_NE(device->outputBuffer(&width, &height, &format, &alignment), nullptr);
  EXPECT_EQ(width, 80u);
  EXPECT_EQ(height, 50u);
  EXPECT_EQ(format, 3u);  // BGR24
  EXPECT_EQ(alignment, 4u);

  // The image set from outside takes the place of the device's own. Its layout has no number among
  // the buffer's formats, so outputBuffer throws and does not hand out pixels under a wrong name.
  auto external = KvGiRasterImagePixels::createObject(4, 4, {0, 4, 4, 4, 8, 4, 0, 0, 16});
  device->setRasterImage(external.get());
  EXPECT_THROW(device->outputBuffer(&width, &height, &format, &alignment), KvError);
  auto bgra = KvGiRasterImagePixels::createObject(4, 4, KvGiRasterImage::tagPixelFormatInfo::bgra32());
  device->setRasterImage(bgra.get());
  device->setBackgroundColor(0x80000000u);
  bool transparent = false;
  EXPECT_TRUE(device->transparentBackground(&transparent));
  EXPECT_TRUE(transparent);
}

TEST_F(WindowDevice, TheRenderAbortRunsOutAfterOneFrameOfTheInteractiveView) {
  double now = 100.0;
  // The device asks this clock for the time, so the test moves time by changing now and has no
  // need to wait.
  device->setClock([&] { return now; });
  EXPECT_EQ(device->renderAbort(nullptr, true), nullptr);  // no view in interactivity
  EXPECT_FALSE(device->isTiming());
  KvBaseTrVecView* view = addView();
  view->beginInteractivity(10.0);
  KvTrVisRenderAbort* abort = device->renderAbort(nullptr, true);
  ASSERT_NE(abort, nullptr);
  // The budget is the time of one frame at the view's rate: 1 / 10 per second = 0.1 seconds.
  EXPECT_DOUBLE_EQ(device->abortThreshold(), 0.1);
  now += 0.05;
  EXPECT_FALSE(abort->isTimeExceeded());
  // 0.05 + 0.1 = 0.15 seconds have now passed, which is over the budget of 0.1.
  now += 0.1;
  EXPECT_TRUE(abort->isTimeExceeded());
  // Asking again while the timer runs keeps its start.
  EXPECT_EQ(device->renderAbort(nullptr, true), abort);
  EXPECT_TRUE(abort->isTimeExceeded());
  // Suspending hides the overrun without stopping the timer: the 0.15 seconds still count once the
  // abort is resumed.
  abort->setSuspended(true);
  EXPECT_FALSE(abort->isTimeExceeded());
  abort->setSuspended(false);
  abort->stopTiming();
  EXPECT_FALSE(abort->isTimeExceeded());
  EXPECT_EQ(device->frameTimer(), nullptr);
  // The next frame measures from its own start.
  ASSERT_EQ(device->renderAbort(nullptr, true), abort);
  EXPECT_FALSE(abort->isTimeExceeded());
  // The timer has to stop before the frame rate changes, because a running one is kept as it is
  // when the abort is asked for again.
  abort->stopTiming();
  // A view without a frame rate gives the frame no budget: it never runs out.
  view->beginInteractivity(0.0);
  ASSERT_EQ(device->renderAbort(nullptr, true), abort);
  now += 1000.0;
  EXPECT_FALSE(abort->isTimeExceeded());
}

TEST_F(WindowDevice, JigAndSharedStorageModels) {
  KvixGsModel3d* jig = device->getJigModel();
  EXPECT_EQ(device->getJigModel(), jig);
  EXPECT_EQ(static_cast<int>(jig->renderType()), 7);
  // Neither the jig nor the highlight model counts towards a view's extents.
  EXPECT_FALSE(jig->enableViewExtentsCalculation());
  EXPECT_FALSE(device->getHighlightModel()->enableViewExtentsCalculation());
  EXPECT_EQ(device->getHighlightModel()->renderType(), KvGsModel::kHighlightSelection);
  // The create functions return an object that already carries a reference; attaching takes that
  // one over, where a plain assignment would add another and leak the model.
  KvSmartPtr<KvixGsModel3d> first(device->createModelWithSharedStorage(), kKvRxObjAttach);
  KvSmartPtr<KvixGsModel3d> second(device->createModelWithSharedStorage(), kKvRxObjAttach);
  KvSmartPtr<KvGsModel> own(device->createModel(), kKvRxObjAttach);
  // Addresses are compared, since the point is one storage object for both models and not equal
  // contents. A model from createModel has a storage of its own.
  EXPECT_EQ(&first->elementStorage(), &second->elementStorage());
  EXPECT_NE(&static_cast<KvixGsModel3d*>(own.get())->elementStorage(), &first->elementStorage());
}

// Calls direct-render callbacks as the renderer core does, and answers a pixel scale the test sets.
class DirectRendition : public RecordingRendition {
 public:
  void invokeDirectRender(void* argument, KvTrVisDirectRenderCallback callback) override {
    // The base call comes first so that the invocation is recorded before anything the callback
    // itself may call.
    RecordingRendition::invokeDirectRender(argument, callback);
    if (callback)
      callback(argument);
  }
  uint32_t pixelScale() override { return scale; }
  uint32_t scale = 1;
};

// The hook in the next test captures nothing, so it reports the view it was given through this
// variable.
const KvGsView* g_hookedView = nullptr;

TEST_F(WindowDevice, DrawHooksRunBetweenTheDirectRenderBrackets) {
  auto direct = KvRxObjectImpl<DirectRendition>::createObject();
  device->setRendition(direct.get());
  KvBaseTrVecView* view = addView();
  direct->clear();
  // Without a hook the rendition is not bothered with an empty pair of brackets.
  device->runDrawHooks(view);
  EXPECT_TRUE(direct->calls().empty());
  device->addDrawHook([](const KvGsView* v) { g_hookedView = v; });
  device->runDrawHooks(view);
  EXPECT_THAT(direct->calls(), ElementsAre("beginDirectRender", "invokeDirectRender", "endDirectRender"));
  EXPECT_EQ(g_hookedView, view);
}

TEST_F(WindowDevice, ScaledOutputComesBackSignedAndTakesScaleZeroAsOne) {
  auto scaled = KvRxObjectImpl<DirectRendition>::createObject();
  device->setRendition(scaled.get());
  // The left edge is negative on purpose: it must go from -10 to -20 and back to -10, which
  // arithmetic on unsigned numbers would spoil.
  device->onSize(KvGsDCRect(-10, 70, 50, 0));
  const KvGsDCRect before = device->outputRect();
  // A scale of 0 is taken as 1 both ways, so the rectangle must come back unchanged and nothing is
  // divided by zero.
  for (uint32_t scale : {2u, 0u}) {
    scaled->scale = scale;
    device->beginScaledOutput();
    if (scale == 2) {
      EXPECT_EQ(device->outputRect().m_min.x, -20);
    }
    device->endScaledOutput();
    EXPECT_EQ(device->outputRect().m_min.x, before.m_min.x) << scale;
    EXPECT_EQ(device->outputRect().m_max.y, before.m_max.y) << scale;
  }
}

// A scaled render gives every view the whole output at the rendition's scale for its duration, with the rendition
// told of it, and gives the view back its camera and viewport afterwards, again telling the rendition.
TEST_F(WindowDevice, AScaledRenderScalesTheViewsForItsDurationOnly) {
  auto scaled = KvRxObjectImpl<DirectRendition>::createObject();
  device->setRendition(scaled.get());
  KvBaseTrVecView* view = addView();
  view->setViewport(KvGsDCRect(10, 40, 30, 5));
  view->setView(KvGePoint3d(0, 0, 10), KvGePoint3d(0, 0, 0), KvGeVector3d(0, 1, 0), 4.0, 2.0, KvGsView::kParallel);
  KvGsDCRect viewport;
  // The viewport is compared as the view reports it before and after, so that any conversion of
  // the rectangle set above affects both sides alike.
  view->getViewport(viewport);
  scaled->scale = 2;
  scaled->clear();
  device->beginScaledOutput();
  EXPECT_DOUBLE_EQ(view->fieldWidth(), 8.0) << "the field grows with the scale";
  EXPECT_GT(scaled->count("setViewportViewParams"), 0u) << "the rendition hears of the scaled view";
  // Forgets the calls made on the way in, so the last count can come from endScaledOutput alone.
  scaled->clear();
  device->endScaledOutput();
  EXPECT_DOUBLE_EQ(view->fieldWidth(), 4.0);
  EXPECT_DOUBLE_EQ(view->fieldHeight(), 2.0);
  EXPECT_DOUBLE_EQ(view->position().x, 0.0);
  KvGsDCRect after;
  view->getViewport(after);
  EXPECT_EQ(after.m_min, viewport.m_min);
  EXPECT_EQ(after.m_max, viewport.m_max);
  EXPECT_GT(scaled->count("setViewportViewParams"), 0u) << "and of the view given back";
}

}  // namespace
