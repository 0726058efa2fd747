// The renderer device's update cycle as its rendition sees it: the bracket of begin and end update, failures, the
// multithreading decision, the rendition-only path, display values and pending view changes.
#include <gmock/gmock.h>

#include <stdexcept>

#include "kvbase/rx/KvRxVariant.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "TrDeviceFixture.h"

using ::testing::ElementsAre;

namespace {

using WindowDevice = TrDeviceFixture<KvFinalTrVecDevice>;
using BitmapDevice = TrDeviceFixture<KvBitmapTrVecDevice>;

// The calls that frame an update, in the order they are due. Passed to callsAmong, they filter the
// recording, so other calls in between do not disturb the comparison.
const std::initializer_list<const char*> kBracket = {"hasPendingError", "beginUpdate", "displayTransientDrawables",
                                                     "endUpdate"};

// The host's warning display for the length of a test: what the device reported, in order.
class WarningCapture : public CJnWarningDisplay {
 public:
  WarningCapture() { CJnSystem::instance()->settings()->setWarningDisplay(this); }
  // Leaves no display behind and does not bring back an earlier one, so two captures must not
  // overlap.
  ~WarningCapture() override { CJnSystem::instance()->settings()->setWarningDisplay(nullptr); }
  void showWarning(const void*, const wchar_t* text) override { texts.push_back(KvAnsiString(KvString(text)).c_str()); }
  std::vector<std::string> texts;
};

// Throws from the named rendition call, once.
void throwOnce(RecordingRendition& rendition, const std::string& operation, bool asKvError) {
  // The flag outlives this function together with the hook. It is held by pointer because the
  // lambda's own captures are constant, and it is set before the throw, so the closing calls and
  // later updates run undisturbed.
  auto thrown = std::make_shared<bool>(false);
  rendition.hook = [operation, asKvError, thrown](const char* name) {
    if (*thrown || operation != name)
      return;
    *thrown = true;
    if (asKvError)
      throw KvError(Kvix::eInvalidInput, "view failed");
    throw std::runtime_error("view failed");
  };
}

TEST_F(WindowDevice, AnUpdateRunsTheBracketInOrderAndRendersOnce) {
  addView();
  // Any value but 0 would do: the update has to use up the word and leave 0 behind.
  device->setStateWord2(1);
  device->update();
  EXPECT_EQ(callsAmong(kBracket),
            (std::vector<std::string>{"hasPendingError", "beginUpdate", "displayTransientDrawables", "endUpdate"}));
  EXPECT_EQ(device->stateWord2(), 0u);
  // The new view reached the rendition as a viewport, its visibility in the viewport's definition.
  EXPECT_EQ(rendition->count("addViewport"), 1u);
  EXPECT_EQ(rendition->count("setViewportVisible"), 0u);
  EXPECT_EQ(rendition->count("setViewportViewParams"), 1u);
}

TEST_F(WindowDevice, AFailureEndsTheUpdateOnceAndTheWindowLivesOn) {
  addView();
  WarningCapture warnings;
  for (bool asKvError : {true, false}) {
    rendition->clear();
    // Makes the device invalid again, so that the second round has a frame to draw and reaches the
    // call that throws.
    device->invalidate();
    throwOnce(*rendition, "displayTransientDrawables", asKvError);
    EXPECT_NO_THROW(device->update());
    EXPECT_EQ(rendition->count("beginUpdate"), 1u);
    // An update that has begun must be ended even when it fails, and exactly once, or the
    // rendition would stay inside its bracket.
    EXPECT_EQ(rendition->count("endUpdate"), 1u);
  }
  EXPECT_THAT(warnings.texts, ElementsAre("view failed", "view failed"));
}

TEST_F(WindowDevice, AnErrorWhileEndingAFailedUpdateLeavesTheFirstOne) {
  KvBaseTrVecView* view = addView();
  view->setMode(KvGsView::kWireframe);
  // Two errors in one update: the first while displaying transients, the second when the device
  // ends the failed update. The report must name the cause, so the later error may not replace it.
  rendition->hook = [view](const char* name) {
    const std::string operation = name;
    if (operation == "displayTransientDrawables") {
      view->setMode(KvGsView::kFlatShaded);  // a temporary override of the update
      throw std::runtime_error("first");
    }
    if (operation == "endUpdate")
      throw KvError(KvixEx::eRendererError, "second");
  };
  WarningCapture warnings;
  device->update();
  EXPECT_THAT(warnings.texts, ElementsAre("first"));
  EXPECT_EQ(view->mode(), KvGsView::kWireframe);  // restored also after an error that is no KvError
}

// endUpdate's render flag, seen through the device's rendition.
class RenderFlagRendition : public RecordingRendition {
 public:
  void endUpdate(KvTrVisRenderClient* client, bool render) override {
    // The flag is kept before the base call, so it is on record even if that call throws.
    renders.push_back(render);
    RecordingRendition::endUpdate(client, render);
  }
  std::vector<bool> renders;
};

TEST_F(BitmapDevice, AFailedFrameIsNotRenderedNotReadyAndReachesTheCaller) {
  auto flags = KvRxObjectImpl<RenderFlagRendition>::createObject();
  device->setRendition(flags.get());
  addView();
  // The hook throws a single time, so the second update below goes through and can show that the
  // device recovers: rendered, and with its pixels ready.
  throwOnce(*flags, "displayTransientDrawables", true);
  // A bitmap device passes the error on to its caller, unlike the window device, which turns it
  // into a warning. The failed frame is still closed, with the render flag false.
  EXPECT_THROW(device->update(), KvError);
  EXPECT_THAT(flags->renders, ElementsAre(false));
  EXPECT_FALSE(device->pixelsReady());
  device->update();
  EXPECT_THAT(flags->renders, ElementsAre(false, true));
  EXPECT_TRUE(device->pixelsReady());
}

TEST_F(BitmapDevice, APendingErrorThrowsBeforeTheUpdateBegins) {
  rendition->pendingError = true;
  try {
    device->update();
    FAIL() << "no error";
  } catch (const KvError& error) {
    EXPECT_EQ(error.code(), 20051);
  }
  // The pending error is found before beginUpdate, so there is no open bracket and no endUpdate is
  // due.
  EXPECT_EQ(rendition->count("beginUpdate"), 0u);
  EXPECT_EQ(rendition->count("endUpdate"), 0u);
}

TEST_F(WindowDevice, APendingErrorLosesTheFrameAndIsReported) {
  rendition->pendingError = true;
  WarningCapture warnings;
  EXPECT_NO_THROW(device->update());
  EXPECT_EQ(rendition->count("beginUpdate"), 0u);
  EXPECT_EQ(warnings.texts.size(), 1u);
}

void enableMultithread(KvBaseTrVecDevice& device) {
  const KvRxVariantPtr on = makeBoolVariant(true);
  device.properties()->putAt(KvString(L"EnableMultithread"), on.get());
}

TEST_F(WindowDevice, WithoutLockDescriptorsTheUpdateRunsUnwrapped) {
  enableMultithread(*device);
  addView();
  KvTrVisRendition* seen = nullptr;
  // The rendition has to be looked at from inside the update, because a wrapper would stand in for
  // that time and be gone when update returns.
  rendition->hook = [&](const char* name) {
    if (std::string(name) == "beginUpdate")
      seen = device->rendition();
  };
  device->update();
  EXPECT_EQ(seen, rendition.get());
  // The request for multithreading is on, but with no lock descriptors from the rendition the
  // device falls back to a single thread and leaves the regeneration flag unset.
  EXPECT_EQ(device->regenFlags() & kKvTrRegenMultithreaded, 0u);
  EXPECT_FALSE(device->isMtUpdate());
}

TEST_F(WindowDevice, WithTheCoresDescriptorsTheWrapperStandsInAndGoesAfterAFailure) {
  enableMultithread(*device);
  rendition->useCoreDescriptors();
  addView();
  KvTrVisRendition* seen = nullptr;
  rendition->hook = [&](const char* name) {
    if (std::string(name) == "beginUpdate")
      seen = device->rendition();
  };
  device->update();
  EXPECT_NE(seen, nullptr);
  // The device shows another object during the update, yet the hook of the recording rendition
  // still ran, so the wrapper passes its calls on to it.
  EXPECT_NE(seen, rendition.get());
  EXPECT_TRUE(device->isMtUpdate());
  EXPECT_EQ(device->rendition(), rendition.get());

  rendition->hook = [](const char* name) {
    if (std::string(name) == "displayTransientDrawables")
      throw KvError(Kvix::eInvalidInput);
  };
  // The wrapper is in place when this error comes, so the way out through a failure has to put the
  // real rendition back too.
  EXPECT_NO_THROW(device->update());
  EXPECT_EQ(device->rendition(), rendition.get());
}

TEST_F(WindowDevice, UpdateModeTwoKeepsTheUpdateSingleThreaded) {
  enableMultithread(*device);
  rendition->useCoreDescriptors();
  // The state word carries the update mode for one update. It overrules both the property and the
  // descriptors, and is back at 0 afterwards.
  device->setStateWord2(static_cast<uint32_t>(KvGsTrUpdateMode::kSingleThreaded));
  device->update();
  EXPECT_FALSE(device->isMtUpdate());
  EXPECT_EQ(device->stateWord2(), 0u);
}

TEST_F(WindowDevice, RenditionOnlyCapabilitySkipsTheVectorizationButFlushesEverything) {
  KvBaseTrVecView* view = addView();
  rendition->capabilityWord = kKvTrVisRenditionOnlyUpdate;
  device->update();
  // Device information and the new view still have to go out, as the rendition would otherwise
  // draw with an old state.
  EXPECT_EQ(rendition->count("setDeviceInfo"), 1u);
  EXPECT_EQ(rendition->count("addViewport"), 1u);
  EXPECT_EQ(rendition->count("setOverlayInvalidRects"), 0u);  // no draw-order step
  (void)view;
}

TEST_F(WindowDevice, RenditionOnlyUpdateHidesTransientsForItsDuration) {
  addView();
  device->updateRenditon(nullptr, false);
  // The hiding call comes before the bracket and its counterpart after it. Display variables are
  // in the filter to show that this path sends none.
  EXPECT_EQ(callsAmong({"setTransientsHidden", "beginUpdate", "endUpdate", "setDisplayVariable"}),
            (std::vector<std::string>{"setTransientsHidden", "beginUpdate", "endUpdate", "setTransientsHidden"}));
}

TEST_F(WindowDevice, OneChangedDisplayValueInvalidatesOnce) {
  KvDbHostApplicationServices* host = kvdbHostApplicationServices();
  ASSERT_NE(host, nullptr);
  device->update();  // the rendition learns the values
  device->setValid(true);
  device->update();
  EXPECT_TRUE(device->isValid());
  // The host's services are shared by the whole process, so the grip size is kept here and put
  // back at the end.
  const int16_t before = host->gripSize();
  host->setGripSize(static_cast<int16_t>(before + 1));
  device->setValid(true);
  device->syncDisplayVariables();
  EXPECT_FALSE(device->isValid());
  device->setValid(true);
  // The changed value was learned by the first synchronization, so the same value does not
  // invalidate the device again.
  device->syncDisplayVariables();
  EXPECT_TRUE(device->isValid());
  host->setGripSize(before);
}

TEST_F(WindowDevice, ThreeViewsAreFlushedAsViewportsInOrder) {
  addView();
  addView();
  addView();
  std::vector<uint32_t> positions;
  for (const ViewModification& record : device->viewModifications().records()) {
    EXPECT_EQ(record.kind, ViewModification::kViewAdded);
    positions.push_back(record.position);
  }
  // A record's position is the index of the view at the time it was added, so flushing the records
  // in order rebuilds the device's own order.
  EXPECT_THAT(positions, ElementsAre(0u, 1u, 2u));
  device->update();
  EXPECT_EQ(rendition->count("addViewport"), 3u);
  EXPECT_TRUE(device->viewModifications().empty());
}

TEST_F(WindowDevice, ARenditionPutInPlaceOfAnotherLearnsTheViewsAtTheNextUpdate) {
  addView();
  addView();
  device->update();
  auto fresh = KvRxObjectImpl<RecordingRendition>::createObject();
  device->setRendition(fresh.get());
  // No view was added since the last update, so both viewports come from the change of rendition:
  // the device has to describe its whole state to one that has seen nothing of it.
  device->update();
  EXPECT_EQ(fresh->count("addViewport"), 2u);
  EXPECT_EQ(fresh->count("setDeviceInfo"), 1u);
  EXPECT_EQ(fresh->count("setViewportViewParams"), 2u);
  // The lock wrapper of a multithreaded update is no new rendition.
  enableMultithread(*device);
  fresh->useCoreDescriptors();
  fresh->clear();
  device->update();
  EXPECT_TRUE(device->isMtUpdate());
  EXPECT_EQ(fresh->count("addViewport"), 0u);
  device->setRendition(rendition.get());
}

// Records the identifiers of overlay additions.
class OverlayIds : public RecordingRendition {
 public:
  // Does not call the base, so an overlay leaves nothing but its identifier and its rank.
  void addOverlay(KvTrVisId overlay, const KvTrVisOverlayDef& def) override {
    ids.push_back(overlay);
    ranks.push_back(def.renderOrder);
  }
  std::vector<KvTrVisId> ids;
  std::vector<int16_t> ranks;
};

TEST_F(WindowDevice, ActivatedOverlaysReachTheRenditionUnderTheirIdentifiers) {
  auto overlays = KvRxObjectImpl<OverlayIds>::createObject();
  device->setRendition(overlays.get());
  for (int overlay : {0, 1, 3, 12})
    device->onOverlayActivated(overlay);
  device->update();
  // Overlay 0 keeps the identifier 0; the others start at 65536 for overlay 1, so overlay 12
  // becomes 65536 + 11 = 65547.
  EXPECT_THAT(overlays->ids, ElementsAre(0u, 65536u, 65538u, 65547u));
  EXPECT_THAT(overlays->ranks, ElementsAre(0, 5, -3, -2));
}

TEST_F(WindowDevice, DeviceInformationIsSentOnlyWhenSomethingChanged) {
  device->updateRenditionOnly(false);
  EXPECT_EQ(rendition->count("setDeviceInfo"), 1u);  // the first size
  rendition->clear();
  device->updateRenditionOnly(false);
  EXPECT_TRUE(rendition->calls().empty());
  device->invalidate();
  device->updateRenditionOnly(false);
  // An invalid device asks for a refresh, but its information has not changed and is not sent
  // again.
  EXPECT_THAT(rendition->calls(), ElementsAre("capabilities", "refreshDevice"));
  rendition->clear();
  device->setClearScreen(false);
  device->updateRenditionOnly(false);
  EXPECT_EQ(rendition->count("setDeviceInfo"), 1u);
  device->onSize(KvGsDCRect(0, 80, 50, 0));
  device->setSyncFlag(2);
  EXPECT_EQ(device->syncFlags(), 0u);
}

TEST_F(WindowDevice, OverlayInvalidRectsCapabilityLeavesTheDrawOrderStepToTheRendition) {
  rendition->capabilityWord = kKvTrVisOverlayInvalidRects;
  device->updateViewsDrawOrder();
  EXPECT_EQ(rendition->count("setDeviceInfo"), 0u);
  EXPECT_EQ(rendition->count("setOverlayInvalidRects"), 0u);
  rendition->capabilityWord = 0;
  device->updateViewsDrawOrder();
  // One call for each of the 13 overlays, made by the device when the rendition does not claim
  // this step for itself.
  EXPECT_EQ(rendition->count("setOverlayInvalidRects"), 13u);
}

TEST_F(WindowDevice, TrackingSplitterDrawsAFrameAtOnce) {
  device->drawTrackingSplitter(KvGsDCRect(0, 10, 0, 10), 0xFF, true);
  // The splitter is followed by a bracket of its own without transient drawables, so it shows
  // without waiting for the next update.
  EXPECT_THAT(rendition->calls(), ElementsAre("drawTrackingSplitter", "hasPendingError", "beginUpdate", "endUpdate"));
  rendition->pendingError = true;
  // Here a pending error reaches the caller even on a window device, whose update would report it
  // as a warning.
  EXPECT_THROW(device->drawTrackingSplitter(KvGsDCRect(0, 10, 0, 10), 0xFF, true), KvError);
}

}  // namespace
