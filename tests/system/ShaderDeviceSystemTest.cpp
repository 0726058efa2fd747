// A shader-renderer window of the loaded kvgs.dll: the device its layout gets, that device's properties, and its
// update as a rendition installed through "Rendition" sees it (the recording rendition is built here, in the test,
// and reached by the library only through the interface).
#include <gmock/gmock.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiTransientManager.h"
#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvgs/CGsService.h"
#include "lib/KvHostModules.h"
#include "module/service/KvixGraphicsManager.h"
#include "renderer/device/KvGsBaseTrDevice.h"
#include "renderer/device/KvTrVecDevice.h"
#include "surface/KvGsDrawingSurface.h"
#include "support/renderer/RecordingRendition.h"
#include "kvgs/IKvixDrawingSurface.h"

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Makes a window whose graphics manager picks the shader renderer's device, and gives the tests
// that device, its property dictionary and a recording rendition. Unlike the device, the rendition
// is not installed by SetUp: a test calls install() when it wants one, then update(), and reads
// the recorded calls.
class ShaderWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    module = kvhostLoadModule(L"kvgs.dll");
    ASSERT_TRUE(module);
    // The setting belongs to the one system object and is read when the device is made, so it
    // comes before the manager. TearDown puts it back to 0 for the tests that follow.
    CJnSystem::instance()->settings()->setShaderRenderer(1);
    window = CreateWindowExW(0, L"STATIC", L"shader", WS_POPUP | WS_VISIBLE, 0, 0, 160, 100, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(window);
    manager = KvixGraphicsManager::of(CJnSystem::instance()->graphicsService()->createGsManager(&view, window));
    ASSERT_TRUE(manager);
    device = manager->currentDevice();
    ASSERT_TRUE(device);
    // The dictionary is the device's own; value() and put() go through it, so a value read back is
    // what the device holds.
    properties = device->properties();
    ASSERT_TRUE(properties);
  }
  void TearDown() override {
    // The device lets go of the recording rendition before the fixture does.
    if (properties)
      put(L"Rendition", int64_t(0));
    // Let go before the manager is released, because the dictionary belongs to the manager's
    // device.
    properties.release();
    if (manager)
      CJnSystem::instance()->graphicsService()->releaseGsManager(manager);
    CJnSystem::instance()->settings()->setShaderRenderer(0);
    DestroyWindow(window);
    // The module comes last: the manager and the device run its code until they are gone.
    if (module)
      module->unload();
  }

  // A property that does not exist, or has no value, comes back as an empty variant instead of a
  // null pointer to follow.
  KvVariant value(const wchar_t* name) const {
    const KvRxObjectPtr object = properties->getAt(KvString(name));
    return object ? kvrxVariantOf(object.get()) : KvVariant();
  }
  void put(const wchar_t* name, const KvVariant& v) { properties->putAt(KvString(name), makeRxVariant(v).get()); }
  // Installs the recording rendition as the device's rendition.
  void install(RecordingRendition& rendition) {
    // The device reads the integer back as an interface pointer. The cast to KvTrVisRendition has
    // to come first, since that part need not lie at the start of the object.
    put(L"Rendition", int64_t(reinterpret_cast<intptr_t>(static_cast<KvTrVisRendition*>(&rendition))));
  }
  // Keeps the recorded order and the repeats, so comparing the result with a list checks the order
  // and the number of the calls at once.
  std::vector<std::string> among(const RecordingRendition& rendition, std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (const std::string& call : rendition.calls()) {
      if (std::find(names.begin(), names.end(), call) != names.end())
        out.push_back(call);
    }
    return out;
  }
  void update() {
    // Without the invalidation an unchanged window might have nothing to draw, and the tests of
    // repeated updates would prove little.
    device->invalidate();
    manager->drawingSurface()->update(nullptr, false);
  }

  std::unique_ptr<KvHostModule> module;
  HWND window = nullptr;
  CJnDocument document;
  // Built from the address of document and therefore declared after it.
  CJnView view{&document, nullptr};
  // Created by the graphics service and handed back to it in TearDown; the device is borrowed from
  // it and ends with it.
  KvixGraphicsManager* manager = nullptr;
  KvGsDevice* device = nullptr;
  KvSmartPtr<KvRxDictionary> properties;
  KvStaticRxObject<RecordingRendition> rendition;
};

// The order counts here: besides serving as a filter, the list is used as the expected sequence of
// one update.
const std::initializer_list<const char*> kBracket = {"hasPendingError", "beginUpdate", "displayTransientDrawables",
                                                     "endUpdate"};

}  // namespace

TEST_F(ShaderWindow, GetsARendererDeviceOnAGLES2PlatformDevice) {
  // The C++ type is the most derived class, and its name may carry decoration, hence the
  // substring. The runtime class that isA() reports is a base of it, so the two names differ.
  EXPECT_THAT(typeid(*device).name(), HasSubstr("KvFinalTrVecDevice"));
  EXPECT_STREQ(device->isA()->name(), L"KvGsBaseTrDevice");
  EXPECT_EQ(properties->numEntries(), 20u + 16u) << "the renderer's twenty and the window platform's sixteen";
  EXPECT_EQ(value(L"WindowHWND").getIntPtr(), reinterpret_cast<intptr_t>(window));
  for (const wchar_t* name : {L"UseVisualStyles", L"UseOverlays", L"DoubleBufferEnabled", L"DynamicSubEntHlt"})
    EXPECT_TRUE(value(name).getBool()) << "set by the layout: " << testing::PrintToString(name);
  EXPECT_EQ(value(L"UseExtendedMaterials").getInt32(), 1);
  EXPECT_TRUE(value(L"ClearScreen").getBool());
  // Every update without "EnableMultithread" takes the host's thread count, and the layout has updated once.
  EXPECT_EQ(value(L"MaxRegenThreads").getUInt16(),
            std::max<int16_t>(CJnSystem::instance()->settings()->regenThreadCount(), 1));
  EXPECT_EQ(value(L"Deviation").getDouble(), -1.0);
  EXPECT_EQ(value(L"LightSourcesLimit").getInt32(), 8);

  // Values that are too large are reduced, not refused: 7 reads back as 3, 3 as 2 and 21 as 5.
  put(L"GPUSelectionLevel", uint32_t(7));
  put(L"DepthBufferMergeMode", uint32_t(3));
  put(L"LineweightOptimization", uint32_t(21));
  EXPECT_EQ(value(L"GPUSelectionLevel").getUInt32(), 3u);
  EXPECT_EQ(value(L"DepthBufferMergeMode").getUInt32(), 2u);
  EXPECT_EQ(value(L"LineweightOptimization").getUInt32(), 5u);
  // This property is signed and held between 0 and 2: 5 reads back as 2 and -3 as 0.
  put(L"UseExtendedMaterials", int32_t(5));
  EXPECT_EQ(value(L"UseExtendedMaterials").getInt32(), 2);
  put(L"UseExtendedMaterials", int32_t(-3));
  EXPECT_EQ(value(L"UseExtendedMaterials").getInt32(), 0);

  // An unknown name is answered with null and adds no entry, so the count stays at 36.
  EXPECT_EQ(properties->putAt(KvString(L"NoSuchProperty"), makeBoolVariant(true).get()), nullptr);
  EXPECT_EQ(properties->numEntries(), 36u);
}

TEST_F(ShaderWindow, AnUpdateRunsTheRenditionBracketOnceAndLeavesTheUpdateModeAtZero) {
  install(rendition);
  // Reading the property back gives the interface address that was put in, not that of a copy or a
  // wrapper.
  EXPECT_EQ(value(L"Rendition").getIntPtr(), reinterpret_cast<intptr_t>(static_cast<KvTrVisRendition*>(&rendition)));
  update();
  EXPECT_EQ(among(rendition, kBracket),
            (std::vector<std::string>{"hasPendingError", "beginUpdate", "displayTransientDrawables", "endUpdate"}));
  ASSERT_GT(device->numViews(), 0);
  rendition.clear();
  update();
  // The same four calls as in the first update, each once: the bracket runs even when no view has
  // changed.
  EXPECT_EQ(among(rendition, kBracket), (std::vector<std::string>(kBracket.begin(), kBracket.end())));
  EXPECT_EQ(rendition.count("setViewportVisible") + rendition.count("setViewportViewParams"), 0u)
      << "a view sends only what changed since its last synchronisation";
  // The mode of the running update must not linger in the device once the update is over.
  EXPECT_EQ(static_cast<KvGsBaseTrDevice*>(KvGsBaseDevice::cast(device))->stateWord2(), 0u);
}

TEST_F(ShaderWindow, AFailingViewStillEndsTheUpdateOnce) {
  install(rendition);
  // A whole update goes through first, so that the failure below meets a device that has already
  // sent its viewports.
  update();
  rendition.clear();
  // The hook throws between beginUpdate and endUpdate, where a frame is open and must still be
  // closed.
  rendition.hook = [](const char* name) {
    if (std::string(name) == "displayTransientDrawables")
      throw std::runtime_error("a view failed");
  };
  // The lost frame is reported to the host's warning display, through the database linkage the host installed.
  struct Warnings : CJnWarningDisplay {
    std::vector<std::wstring> texts;
    void showWarning(const void*, const wchar_t* text) override { texts.push_back(text); }
  } warnings;
  CJnSystem::instance()->settings()->setWarningDisplay(&warnings);
  EXPECT_NO_THROW(update()) << "the window lives on";
  // The display is a local object, so the settings must forget it before the test returns.
  CJnSystem::instance()->settings()->setWarningDisplay(nullptr);
  EXPECT_EQ(rendition.count("beginUpdate"), 1u);
  EXPECT_EQ(rendition.count("endUpdate"), 1u);
  // The text of the exception arrives widened, and one failure gives one warning.
  EXPECT_THAT(warnings.texts, ElementsAre(L"a view failed"));
  // With the hook gone, the calls made during TearDown cannot throw.
  rendition.hook = nullptr;
}

TEST_F(ShaderWindow, AMultithreadedUpdateReachesTheRenditionThroughTheWrapperAndGivesItBack) {
  rendition.useCoreDescriptors();
  // The plain rendition is installed here; the device puts the wrapper around it only for the
  // length of an update.
  install(rendition);
  put(L"EnableMultithread", true);
  intptr_t during = 0;
  // Reads the property from within the update, the one time at which the wrapper can be seen. It
  // holds references to locals, so it is removed as soon as the update is done.
  rendition.hook = [&](const char* name) {
    if (std::string(name) == "displayTransientDrawables")
      during = value(L"Rendition").getIntPtr();
  };
  update();
  rendition.hook = nullptr;
  const intptr_t recording = reinterpret_cast<intptr_t>(static_cast<KvTrVisRendition*>(&rendition));
  // Zero would mean that the hook did not run or that the property was empty.
  EXPECT_NE(during, 0);
  EXPECT_NE(during, recording) << "the wrapper stood in for the rendition";
  EXPECT_EQ(value(L"Rendition").getIntPtr(), recording) << "and the rendition is back";
  EXPECT_EQ(rendition.count("lockDescriptor"), 19u);
}

TEST_F(ShaderWindow, TheRenditionOnlyCapabilityTakesThePlaceOfTheDrawOrderStep) {
  install(rendition);
  update();
  // Shows first that an ordinary update does take the draw-order step; without this, the zero
  // further down would prove nothing.
  EXPECT_GT(rendition.count("setOverlayInvalidRects"), 0u) << "the draw-order step tells the overlays' invalid areas";
  rendition.clear();
  // The capability is changed after the install and the first update, so the device has to ask for
  // it again at each update.
  rendition.capabilityWord = kKvTrVisRenditionOnlyUpdate;
  update();
  EXPECT_EQ(among(rendition, kBracket),
            (std::vector<std::string>{"hasPendingError", "beginUpdate", "displayTransientDrawables", "endUpdate"}));
  EXPECT_EQ(rendition.count("setOverlayInvalidRects"), 0u);
  // The two counts are added because either call will do, but exactly one of them must come.
  EXPECT_EQ(rendition.count("refreshDevice") + rendition.count("setDeviceInfo"), 1u);
}

// Views that the host adds to a shader window's device reach the rendition as viewports at the next update, in the
// order they were added, and leave it when they are erased.
TEST_F(ShaderWindow, ViewsAddedToTheDeviceBecomeViewportsAtTheNextUpdate) {
  install(rendition);
  update();
  const int before = device->numViews();
  rendition.clear();
  KvSmartPtr<KvGsView> added[2];
  for (auto& view : added) {
    // createView() returns a reference that the caller owns. Attaching takes it over without
    // counting it again, so the view is not leaked.
    view = KvSmartPtr<KvGsView>(device->createView(), kKvRxObjAttach);
    ASSERT_TRUE(view);
    ASSERT_TRUE(device->add(view.get()));
  }
  EXPECT_EQ(rendition.count("addViewport"), 0u) << "nothing reaches the rendition before the update";
  update();
  EXPECT_EQ(device->numViews(), before + 2);
  EXPECT_EQ(rendition.count("addViewport"), 2u);
  rendition.clear();
  // The smart pointers still hold both views, so the erased views stay alive through the update
  // that reports their removal.
  for (auto& view : added)
    EXPECT_TRUE(device->erase(view.get()));
  update();
  EXPECT_EQ(rendition.count("removeViewport"), 2u);
  // Erasing must not be answered by building viewports anew.
  EXPECT_EQ(rendition.count("addViewport"), 0u);
}

// The host's transients on a shader window are the device's own: its views draw each of them while it is listed.
TEST_F(ShaderWindow, TheHostsTransientsAreDrawnByTheViewsUntilErased) {
  // A drawable outside the database, with no id, that counts how often it is drawn. All the
  // counting is in subWorldDraw; the viewport variant is left empty.
  class CountingDrawable : public KvGiDrawable {
   public:
    bool isPersistent() const override { return false; }
    KvGiObjectId id() const override { return nullptr; }
    // Mutable because subWorldDraw is const.
    mutable int draws = 0;

   protected:
    uint32_t subSetAttributes(KvGiSubEntityTraits*) const override { return 0; }
    bool subWorldDraw(KvGiWorldDraw*) const override {
      ++draws;
      return true;
    }
    void subViewportDraw(KvGiViewportDraw*) const override {}
  };
  install(rendition);
  // What the host gets for the window (the surface answers the current layout device's manager).
  KvGiTransientManager* transients = static_cast<KvGsBaseTrDevice*>(device)->transientManager();
  ASSERT_TRUE(transients);
  // Lives on the stack, so it has to be erased from the manager before the test ends.
  KvStaticRxObject<CountingDrawable> band;
  ASSERT_TRUE(transients->addTransient(&band, KvGiTransientDrawingMode::kDirectTopmost, 0, {}));
  // Looks for the drawable among the root drawables of the first view. A view of another type
  // gives false instead of a crash.
  const auto shows = [this](const KvGiDrawable* drawable) {
    const auto* view = dynamic_cast<const KvGsViewImpl*>(device->viewAt(0));
    return view &&
           std::any_of(view->rootDrawables().begin(), view->rootDrawables().end(),
                       [drawable](const KvGsViewImpl::RootDrawable& root) { return root.drawable.get() == drawable; });
  };
  update();
  EXPECT_TRUE(shows(&band));
  EXPECT_GT(band.draws, 0) << "the renderer's vectorizer draws it";
  // Erasing takes effect in the views with the next update, so the check waits for it.
  EXPECT_TRUE(transients->eraseTransient(&band, {}));
  update();
  EXPECT_FALSE(shows(&band));
}

// The device asks the current document's view window for a redraw through that view's drawing surface: the surface
// posts the window's redraw message once and remembers level 2. Without a current document nothing is asked.
TEST_F(ShaderWindow, ARedrawRequestOfTheDeviceReachesTheCurrentDocumentsWindow) {
  // Goes down in two steps, first to the renderer's base device and then to the vectorizing device
  // that has postRedrawMsg().
  auto* trDevice = static_cast<KvTrVecDevice*>(static_cast<KvGsBaseTrDevice*>(device));
  KvGsDrawingSurface* surface = manager->surface();
  CJnDocumentManager* documents = CJnSystem::instance()->documentManager();
  // The first half of the test needs an empty document manager; a document left open by another
  // test would receive the request.
  ASSERT_EQ(documents->curDocument(), nullptr);
  trDevice->postRedrawMsg(true);
  EXPECT_EQ(surface->postedRedraws(), 0);

  // A number from the range that Windows leaves to applications, so no message of the system can
  // be mistaken for it.
  constexpr UINT kRedrawMessage = WM_APP + 11;
  CJnDocument* current = documents->openDocument();
  current->frame().addWindow(window, kRedrawMessage);
  // Ties the document's view to this fixture's manager. That link is how the device's request gets
  // from the current document to the surface under test.
  current->viewHolder().addView(current->frame().firstWindow())->setGraphicsManager(manager);
  trDevice->postRedrawMsg(true);
  EXPECT_EQ(surface->postedRedraws(), 1);
  EXPECT_EQ(surface->pendingRedrawLevel(), 2);
  MSG message;
  int posted = 0;
  // The lowest and highest message are the same, so other messages stay in the queue. Each match
  // is removed, which ends the loop once they are counted.
  while (PeekMessageW(&message, window, kRedrawMessage, kRedrawMessage, PM_REMOVE))
    ++posted;
  EXPECT_EQ(posted, 1);
  // The document manager outlives the test, and the document's view still refers to the manager
  // that TearDown releases.
  documents->closeDocument(current);
}

// The current host frame's first window shows its busy indicator while the surface regenerates. An update in which
// a view brings a change into the renderer switches it off; an update that changes no view leaves it alone.
TEST_F(ShaderWindow, TheHostFramesBusyIndicatorShowsDuringARegenerationAndGoesOffWithAViewsChange) {
  // Logs each switch of the indicator, even one that changes nothing, and then lets the base class
  // act, so isBusyIndicatorOn() stays true to the real state.
  class HostWindow : public CJnWindow {
   public:
    using CJnWindow::CJnWindow;
    void setBusyIndicator(bool on) override {
      switches.push_back(on);
      CJnWindow::setBusyIndicator(on);
    }
    void onRegenerated(int32_t code) override {
      // Taken before the base class handles the event, so it shows the state in which the
      // regeneration left the indicator.
      shownWhileRegenerating = isBusyIndicatorOn();
      CJnWindow::onRegenerated(code);
    }
    std::vector<bool> switches;
    bool shownWhileRegenerating = false;
  };
  CJnDocumentManager* documents = CJnSystem::instance()->documentManager();
  CJnDocument* current = documents->openDocument();
  // Closes the document on every way out, including an assertion that returns early, and before
  // TearDown runs.
  const std::unique_ptr<CJnDocument, std::function<void(CJnDocument*)>> closing(
      current, [documents](CJnDocument* document) { documents->closeDocument(document); });
  // The frame owns the window; host is a plain pointer that is valid until the document is closed.
  auto* host = static_cast<HostWindow*>(current->frame().addWindow(std::make_unique<HostWindow>(window, WM_APP + 12)));
  ASSERT_EQ(currentHostFrame()->firstWindow(), host);
  install(rendition);
  update();
  EXPECT_THAT(host->switches, ElementsAre(false)) << "the new viewport's first synchronisation is a change";

  host->switches.clear();
  // One regeneration switches the indicator on and then off again, in that order.
  ASSERT_TRUE(manager->drawingSurface()->regenAll(true));
  EXPECT_TRUE(host->shownWhileRegenerating);
  EXPECT_THAT(host->switches, ElementsAre(true, false));

  host->setBusyIndicator(true);
  // The switch made by hand on the line before was logged as well and has to be dropped before the
  // updates are watched.
  host->switches.clear();
  update();
  update();
  EXPECT_TRUE(host->switches.empty()) << "no view changed";
  EXPECT_TRUE(host->isBusyIndicatorOn());

  // The zoom itself may already update the window; every switch that follows is off.
  device->viewAt(0)->zoom(2.0);
  update();
  // Each(false) also holds for an empty list, so the test first makes sure that there was a
  // switch.
  EXPECT_FALSE(host->switches.empty());
  EXPECT_THAT(host->switches, Each(false));
  EXPECT_FALSE(host->isBusyIndicatorOn());
}
