// The classic devices made through the loaded kvgs.dll, as the host makes them: their names and kinds, the window
// device's property table, and its update on a real window with a view of 40 entities: the multithreading
// decision seen through "MaxRegenThreads", re-entrancy, the drag bracket, progress steps, an abort, an exception
// inside an update, the smallest client area, and a window closed after use. The test links none of kvgs: the
// objects are the DLL's, reached through the base library's interfaces and the classic device's virtual calls.
//
// Sections: the ClassicModule fixture (kvgs.dll loaded, its classic module); names, kinds and GL contexts of the
// devices (ClassicDevice); the property table; the WindowUpdate fixture (a real window, 40 entities) and its
// updates: progress, the multithreading decision, re-entrancy, the drag bracket, aborts, exceptions, a one-pixel
// client area, closing the window, four workers.
#include <gmock/gmock.h>
#include <windows.h>

#include <functional>
#include <mutex>
#include <set>

#include "output/opengl/KvGsDeviceContext.h"
#include "devices/classic/KvGsVectorizeDevice.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gs/KvGsBaseModule.h"
#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeViewMT.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxOverrule.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbEntity.h"
#include "kvgs/KvixGraphicSystemService.h"
#include "lib/KvHostModules.h"
#include "support/ScopeExit.h"
#include "support/gs/KvGsClassicRegen.h"

namespace {

// Calls into the DLL's device through its virtual operations only; the class is checked by its runtime class first.
KvGsVectorizeDevice* classicDevice(KvGsDevice* device) {
  // The class is looked up by name in the runtime registry because the test does not link the DLL
  // that defines it. A null device, an unknown class name or a device of another class answers
  // null here, before the static casts below, which check nothing.
  const KvRxClass* traditional = kvrxFindKvRxClass(L"KvGsBaseTraditionalDevice");
  if (!device || !traditional || !device->isKindOf(traditional))
    return nullptr;
  // Both classic devices of the creator are vectorize devices, whose first base is the traditional device.
  return static_cast<KvGsVectorizeDevice*>(static_cast<KvGsBaseTraditionalDevice*>(KvGsBaseDevice::cast(device)));
}

// Finds the module through the graphics system service in the system registry. A missing entry or
// an object of another type leaves `service` null, and the answer is then null as well, so SetUp
// calls this after the DLL is loaded and asserts on the result.
KvGsBaseModule* classicModule() {
  const auto* service =
      dynamic_cast<const KvixGraphicSystemService*>(kvrxSysRegistry()->at(kKvixGraphicsSystemServiceKey));
  return service ? kvrxCast<KvGsBaseModule>(service->graphicsModule()) : nullptr;
}

class ClassicModule : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a thread count of the host's own (1), a new device starts at 4 threads.
    CJnSystem::instance()->settings()->setRegenThreadCount(1);
    module = kvhostLoadModule(L"kvgs.dll");
    ASSERT_TRUE(module);
    classic = classicModule();
    ASSERT_TRUE(classic);
  }
  // GoogleTest runs TearDown even after a fatal failure in SetUp, so `module` may still be null
  // here. The settings are shared by the whole process, and the reset keeps one test's thread
  // count, flags and progress from reaching the next.
  void TearDown() override {
    if (module)
      module->unload();
    CJnSystem::instance()->resetSettings();
  }
  std::unique_ptr<KvHostModule> module;
  // A borrowed pointer to an object of the loaded library; it must not be used once TearDown has
  // unloaded the module.
  KvGsBaseModule* classic = nullptr;
};

TEST_F(ClassicModule, TheWindowAndBitmapDevicesTellTheirNamesKindsAndSupport) {
  KvSmartPtr<KvGsDevice> window(classic->createDevice(), kKvRxObjAttach);
  KvSmartPtr<KvGsDevice> bitmap(classic->createBitmapDevice(), kKvRxObjAttach);
  KvGsVectorizeDevice* windowDevice = classicDevice(window.get());
  KvGsVectorizeDevice* bitmapDevice = classicDevice(bitmap.get());
  ASSERT_TRUE(windowDevice && bitmapDevice);
  EXPECT_STREQ(windowDevice->deviceName(), L"Default(OPT2d+OGL3d)");
  EXPECT_STREQ(bitmapDevice->deviceName(), L"Preview(GDI)");
  EXPECT_EQ(static_cast<KvGsDeviceProps*>(windowDevice)->kind(), KvGsDeviceKind::kWindow);
  EXPECT_EQ(static_cast<KvGsDeviceProps*>(bitmapDevice)->kind(), KvGsDeviceKind::kBitmap);
  EXPECT_TRUE(windowDevice->isXORDrawSupported());
  EXPECT_TRUE(windowDevice->isOptimized2dSupported());
  EXPECT_TRUE(windowDevice->is3dSupported());
  EXPECT_TRUE(windowDevice->supportPartialUpdate());
  EXPECT_FALSE(bitmapDevice->isXORDrawSupported());
  EXPECT_FALSE(bitmapDevice->isOptimized2dSupported());
  EXPECT_FALSE(bitmapDevice->is3dSupported());
  EXPECT_FALSE(bitmapDevice->supportPartialUpdate());
}

TEST_F(ClassicModule, TheWindowDeviceMakesAGLContextOnAnAcceleratedFormatOrWhenForced) {
  HWND window = CreateWindowExW(0, L"STATIC", L"GL context", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_TRUE(window);
  HDC dc = GetDC(window);
  {
    // The inner block drops the references to both devices before the DC is released and the
    // window destroyed, since the window device has been given both handles.
    KvSmartPtr<KvGsDevice> device(classic->createDevice(), kKvRxObjAttach);
    KvSmartPtr<KvRxDictionary> properties = device->properties();
    // The table holds window handles as 64-bit integer variants, hence the cast from pointer to
    // intptr_t to int64_t.
    properties->putAt(KvString(L"WindowHWND"),
                      makeRxVariant(KvVariant(static_cast<int64_t>(reinterpret_cast<intptr_t>(window)))).get());
    properties->putAt(KvString(L"WindowHDC"),
                      makeRxVariant(KvVariant(static_cast<int64_t>(reinterpret_cast<intptr_t>(dc)))).get());
    KvGsDeviceProps* props = classicDevice(device.get());
    // GetPixelFormat answers 0 while no format is set. The unforced request below depends on that
    // state, so it has to come before the forced one: Windows lets the pixel format of a window be
    // set only once, and a GL context needs one.
    ASSERT_EQ(GetPixelFormat(dc), 0) << "a new window has no pixel format";
    EXPECT_EQ(props->openGLContext(false), nullptr) << "a window without an accelerated format gets none";
    KvGsDeviceContext* context = props->openGLContext(true);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->isValid());
    EXPECT_EQ(props->openGLContext(false), context) << "the context is kept";

    KvSmartPtr<KvGsDevice> bitmap(classic->createBitmapDevice(), kKvRxObjAttach);
    // Forcing makes no difference for the bitmap device: it answers null where the window device
    // made a context.
    EXPECT_EQ(static_cast<KvGsDeviceProps*>(classicDevice(bitmap.get()))->openGLContext(true), nullptr);
  }
  ReleaseDC(window, dc);
  DestroyWindow(window);
}

class ClassicDevice : public ClassicModule {
 protected:
  void SetUp() override {
    ClassicModule::SetUp();
    device = KvSmartPtr<KvGsDevice>(classic->createDevice(), kKvRxObjAttach);
    ASSERT_TRUE(device);
    properties = device->properties();
    ASSERT_TRUE(properties);
  }
  // The dictionary and the device are objects of kvgs.dll, so both references go before the base
  // class unloads it. Releasing them afterwards would call into code that is no longer mapped.
  void TearDown() override {
    properties = nullptr;
    device = nullptr;
    ClassicModule::TearDown();
  }
  // A key that is not found gives a default KvVariant rather than a null dereference, so the
  // comparison in the calling test reports the failure.
  KvVariant value(const wchar_t* key) {
    KvRxObjectPtr found = properties->getAt(KvString(key));
    return found ? kvrxVariantOf(found.get()) : KvVariant();
  }
  // Relies on putAt answering the former value, which is null when the put is refused. The
  // expectation does not stop the test, so a refused put shows up as a failure and the test goes
  // on.
  void put(const wchar_t* key, const KvVariant& v) {
    EXPECT_TRUE(properties->putAt(KvString(key), makeRxVariant(v).get())) << "put refused";
  }

  KvSmartPtr<KvGsDevice> device;
  KvSmartPtr<KvRxDictionary> properties;
};

TEST_F(ClassicDevice, EveryKeyReadsItsDefaultInOrderAndKeepsWhatIsPut) {
  // Each key, its default on a device without a window, and a value to put that differs from it.
  const struct {
    const wchar_t* key;
    KvVariant initial;
    KvVariant changed;
  } kKeys[] = {
      {L"DrawDragging", KvVariant(false), KvVariant(true)},
      {L"RtDisplaying", KvVariant(false), KvVariant(true)},
      {L"DoubleBufferEnabled", KvVariant(true), KvVariant(false)},
      {L"ClearScreen", KvVariant(false), KvVariant(true)},
      {L"DiscardBackFaces", KvVariant(false), KvVariant(true)},
      {L"HardwareAccelerated", KvVariant(false), KvVariant(true)},
      {L"EnableMultithread", KvVariant(false), KvVariant(true)},
      {L"ForcePartialUpdate", KvVariant(false), KvVariant(true)},
      {L"MaxRegenThreads", KvVariant(uint16_t{4}), KvVariant(uint16_t{7})},
      {L"AntialiasDraw", KvVariant(false), KvVariant(true)},
      {L"WindowHDC", KvVariant(int64_t{0}), KvVariant(int64_t{0})},
      {L"WindowHWND", KvVariant(int64_t{0}), KvVariant(int64_t{0x12345678})},
      {L"DPI", KvVariant(int32_t{1}), KvVariant(int32_t{1})},  // a put is read and dropped
      {L"KernelDevice", KvVariant(false), KvVariant(true)},
      {L"OffscreenHDC", KvVariant(int64_t{0}), KvVariant(int64_t{0})},  // follows the drawing DC
      {L"ClearDrawCallback", KvVariant(int64_t{0}), KvVariant(int64_t{0x7FFF12345678})},
      {L"DrawCallback", KvVariant(int64_t{0}), KvVariant(int64_t{0x7FFF87654321})},  // an address, pointer-sized
      {L"Redirect", KvVariant(false), KvVariant(true)},
  };
  ASSERT_EQ(properties->numEntries(), std::size(kKeys));
  // All defaults are read before the first put, so this loop sees the untouched table. It also
  // fixes the order: the key at index i must be row i of the array.
  for (uint32_t i = 0; i < std::size(kKeys); ++i) {
    SCOPED_TRACE(testing::Message() << i);
    EXPECT_EQ(properties->keyAt(i), KvString(kKeys[i].key));
    EXPECT_EQ(value(kKeys[i].key), kKeys[i].initial);
  }
  for (uint32_t i = 0; i < std::size(kKeys); ++i) {
    const auto& entry = kKeys[i];
    SCOPED_TRACE(testing::Message() << "put " << i);
    // Calls putAt directly instead of the fixture's put(), because the former value is compared
    // here. As it must equal the default, a put that altered a later key as a side effect would
    // fail at that later row.
    KvRxObjectPtr old = properties->putAt(KvString(entry.key), makeRxVariant(entry.changed).get());
    ASSERT_TRUE(old) << "a put answers the former value";
    EXPECT_EQ(kvrxVariantOf(old.get()), entry.initial);
    EXPECT_EQ(value(entry.key), entry.changed);
  }
  put(L"MaxRegenThreads", KvVariant(uint16_t{0}));
  EXPECT_EQ(value(L"MaxRegenThreads"), KvVariant(uint16_t{1})) << "at least one thread";
}

TEST_F(ClassicDevice, TheTableIsFixedAndTakesVariantsOnly) {
  EXPECT_FALSE(properties->putAt(KvString(L"ClearScreen"), device.get())) << "a device is no variant";
  EXPECT_EQ(value(L"ClearScreen"), KvVariant(false));
  // The entry count is one past the last index: with 18 keys the indices run from 0 to 17, so 18
  // must be refused both for writing and for reading.
  EXPECT_FALSE(properties->putAt(properties->numEntries(), makeRxVariant(KvVariant(true)).get()));
  EXPECT_FALSE(properties->getAt(properties->numEntries()));
  // The three forms are removal by key, by key with an index argument, and by index. Each aims at
  // the same entry, since DPI stands at index 12 of the table; the explicit uint32_t selects the
  // index overload.
  for (int form = 0; form < 3; ++form) {
    try {
      uint32_t index = 0;
      if (form == 0)
        properties->remove(KvString(L"DPI"));
      else if (form == 1)
        properties->remove(KvString(L"DPI"), index);
      else
        properties->remove(uint32_t{12});
      // Reached when remove() returns without throwing, which would mean that the fixed table had
      // let a key go.
      ADD_FAILURE() << "a key was removed by form " << form;
    } catch (const KvError& error) {
      EXPECT_EQ(error.code(), 2);
    }
  }
  EXPECT_EQ(properties->numEntries(), 18u);
}

TEST_F(ClassicModule, MaxRegenThreadsStartsAtTheHostsThreadCount) {
  CJnSettings& settings = *CJnSystem::instance()->settings();
  // A host count of 6 is taken over as it is, while 1 counts as no choice of the host's and gives
  // 4.
  for (const auto& [host, expected] : {std::pair{int16_t{6}, uint16_t{6}}, std::pair{int16_t{1}, uint16_t{4}}}) {
    settings.setRegenThreadCount(host);
    // The device is made after the setting is changed, and anew for each case, because the test is
    // about the value a device starts with.
    KvSmartPtr<KvGsDevice> made(classic->createDevice(), kKvRxObjAttach);
    KvRxObjectPtr threads = made->properties()->getAt(KvString(L"MaxRegenThreads"));
    ASSERT_TRUE(threads);
    EXPECT_EQ(kvrxVariantOf(threads.get()), KvVariant(expected)) << "host value " << host;
  }
}

// An entity that counts its draws and lets the test act while it draws.
class Entity : public KvDbEntity {
 public:
  // Points to the fixture's function instead of holding a copy, so that a test which assigns a new
  // `onDraw` changes what all 40 entities do at once. Null or an empty function makes the draw do
  // nothing.
  std::function<void(const Entity&)>* onDraw = nullptr;

 protected:
  bool subWorldDraw(KvGiWorldDraw*) const override {
    if (onDraw && *onDraw)
      (*onDraw)(*this);
    return true;
  }
};

// Stops the regeneration once the test says so.
class Context : public KvGiContextForDbDatabase {
 public:
  bool regenAbort() const override { return abort; }
  // Set by a test from inside a draw. It stays set until the test clears it, so it has to go back
  // to false before an update that is meant to finish.
  bool abort = false;
};

using Progress = kvtest::CountingProgress;

using kvtest::DrawableOverrule;

// The window device on a shown window, with one view of 40 entities of model space.
class WindowUpdate : public ClassicDevice {
 protected:
  // Chosen against the progress step of 16 entities: 40 / 16 is 2 in whole numbers, with 8
  // entities left over that give no step.
  static constexpr int kEntities = 40;

  void SetUp() override {
    ClassicDevice::SetUp();
    classicView = classicDevice(device.get());
    ASSERT_TRUE(classicView);
    window = CreateWindowExW(0, L"STATIC", L"classic device", WS_POPUP | WS_VISIBLE, 0, 0, 160, 120, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(window);
    dc = GetDC(window);
    put(L"WindowHWND", static_cast<int64_t>(reinterpret_cast<intptr_t>(window)));
    put(L"WindowHDC", static_cast<int64_t>(reinterpret_cast<intptr_t>(dc)));
    // The rectangle takes its two x values first and then its two y values: 0 and 160 across, 120
    // and 0 down, which matches the window of 160 x 120.
    device->onSize(KvGsDCRect(0, 160, 120, 0));

    // Opened for writing because the entities are appended to it below.
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database->modelSpaceId(), KvDb::OpenMode::kForWrite);
    ASSERT_TRUE(space);
    model = KvSmartPtr<KvGsModel>(device->createModel(), kKvRxObjAttach);
    view = KvSmartPtr<KvGsView>(classic->createView(), kKvRxObjAttach);
    ASSERT_TRUE(model && view);
    for (int i = 0; i < kEntities; ++i) {
      auto entity = KvRxObjectImpl<Entity>::createObject();
      entity->onDraw = &onDraw;
      space->appendKvDbEntity(entity.get());
      // This reference keeps the entity alive for the whole test, so the plain pointers collected
      // in `drawn` stay valid.
      entities.push_back(entity);
    }
    // The view shows model space, as a layout's view does: its entities are the top-level drawables.
    view->add(space.get(), model.get());
    space->close();
    context->setDatabase(database.get());
    device->setUserGiContext(context.get());
    ASSERT_TRUE(device->add(view.get()));
    // The settings are given the address of a member of this fixture, so TearDown has to reset
    // them before the fixture is destroyed.
    settings().setRegenProgress(&progress);
    // One thread unless a test asks for more, so that counts and the abort point are exact.
    settings().setRegenFlags(0);
    onDraw = [this](const Entity& entity) {
      std::lock_guard lock(drawLock);
      drawn.insert(&entity);
      ++draws;
    };
  }
  // The order matters: the settings drop the progress first, the device lets go of its views, the
  // view and model are released, and the base class then releases the device and unloads the DLL.
  // The DC and the window go last because the device was using them.
  void TearDown() override {
    CJnSystem::instance()->resetSettings();
    // A test may have closed the device itself and left it null, as the one that closes the window
    // does; the checks on `dc` and `window` serve the same test.
    if (device)
      device->eraseAll();
    view = nullptr;
    model = nullptr;
    entities.clear();
    classicView = nullptr;
    ClassicDevice::TearDown();
    if (dc)
      ReleaseDC(window, dc);
    if (window)
      DestroyWindow(window);
  }
  CJnSettings& settings() { return *CJnSystem::instance()->settings(); }
  // Clears the records of earlier draws, then marks both the device and the view invalid, so that
  // the update has work to do. It leaves the model's cache alone: entities already recorded there
  // need not draw again, and a test that wants their draws invalidates the model first.
  void redrawAll() {
    drawn.clear();
    draws = 0;
    device->invalidate();
    view->invalidate();
    device->update();
  }

  // Despite its name this is the device, not a view: the same object as `device`, seen as its
  // vectorize class. It owns nothing and is cleared before `device` is released.
  KvGsVectorizeDevice* classicView = nullptr;
  HWND window = nullptr;
  HDC dc = nullptr;
  KvDbDatabasePtr database = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvSmartPtr<Context> context = KvRxObjectImpl<Context>::createObject();
  KvSmartPtr<KvGsModel> model;
  KvSmartPtr<KvGsView> view;
  std::vector<KvSmartPtr<Entity>> entities;
  std::function<void(const Entity&)> onDraw;
  // Entities draw on the regeneration workers when the update runs multithreaded.
  std::mutex drawLock;
  // Holds each entity once, while `draws` counts calls. An entity drawn twice raises `draws` by
  // two and this set by one, so the two together tell complete from repeated drawing.
  std::set<const Entity*> drawn;
  int draws = 0;
  Progress progress;
};

// The hook is a plain function without state of its own, so its count lives at namespace scope and
// the test zeroes it before use.
int hookCalls = 0;
void countingHook(const KvGsView*) { ++hookCalls; }

TEST_F(WindowUpdate, AnUpdateDrawsEveryEntityAndFortyOfThemGiveTwoProgressSteps) {
  // Without a window the table reads 1 here; the fixture has since put a window and its DC.
  EXPECT_EQ(value(L"DPI"), KvVariant(int32_t{96}));
  hookCalls = 0;
  ASSERT_TRUE(KvGsBaseDevice::cast(device.get())->addDrawHook(countingHook));
  device->update();
  EXPECT_EQ(hookCalls, 1) << "the host's draw hook sees the drawn view";
  EXPECT_EQ(drawn.size(), static_cast<size_t>(kEntities));
  EXPECT_TRUE(device->isValid());
  // The range is the number of full groups of 16: 40 / 16 = 2. The two steps expected below match
  // it, so the progress ends at its full range.
  EXPECT_EQ(progress.range, kEntities / 16);
  EXPECT_EQ(progress.starts, 1);
  // The host's progress lives for the geometry update, where the entities are recorded into their metafiles.
  EXPECT_EQ(static_cast<KvGsBaseVectorizeView*>(view.get())->statistics().recorded, static_cast<uint32_t>(kEntities));
  EXPECT_EQ(progress.steps, 2);
  EXPECT_EQ(classicView->updateStatus(), KvGsBaseTraditionalDevice::kNotUpdating);
}

TEST_F(WindowUpdate, TheMultithreadingDecisionShowsInMaxRegenThreadsDuringAnUpdate) {
  DrawableOverrule overrule;
  for (const auto& c : kvtest::kRegenThreadCases) {
    SCOPED_TRACE(testing::Message() << c.enableMultithread << c.hostFlag << c.overrule << c.optimized);
    // The host's count of 6 and the device's own 3 differ on purpose, so the number read during
    // the update shows where it came from.
    settings().setRegenThreadCount(6);
    settings().setRegenFlags(c.hostFlag ? uint32_t{kCJnRegenMultithreaded} : 0u);
    put(L"MaxRegenThreads", KvVariant(uint16_t{3}));
    put(L"EnableMultithread", KvVariant(c.enableMultithread));
    KvVariant during;
    // The entities draw again (not from the cache), and workers may draw them: what they see is taken under the
    // lock.
    model->invalidate(KvGsModel::kInvalidateAll);
    onDraw = [&](const Entity& entity) {
      std::lock_guard lock(drawLock);
      drawn.insert(&entity);
      // Read from inside a draw because the decision shows in the table while the update runs and
      // is undone afterwards. If no entity drew, `during` would stay an empty variant and the
      // comparison below would fail.
      during = value(L"MaxRegenThreads");
    };
    {
      // The overrule is this loop's: an update that throws must not leave it attached for the next test.
      const ScopeExit detach([&overrule] { KvRxOverrule::removeOverrule(KvGiDrawable::desc(), &overrule); });
      if (c.overrule)
        KvRxOverrule::addOverrule(KvGiDrawable::desc(), &overrule);
      // Set again in every round, because the update puts the level back to 0.
      classicView->setUpdateOptimized(c.optimized);
      redrawAll();
    }
    EXPECT_EQ(during, KvVariant(c.threadsDuring));
    EXPECT_EQ(value(L"MaxRegenThreads"), KvVariant(uint16_t{3})) << "the host's own value comes back";
    EXPECT_EQ(classicView->getUpdateOptimized(), 0u) << "the level lives for one update";
    EXPECT_TRUE(device->isValid());
  }
}

TEST_F(WindowUpdate, AnUpdateFromInsideAnUpdateReturnsAtOnce) {
  int inner = 0;
  int32_t statusInside = -2;
  // Takes no lock: the fixture leaves the update on one thread. Holding `drawLock` across the
  // inner update would also be wrong, since any draw from it would lock the same mutex again on
  // the same thread.
  onDraw = [&](const Entity& entity) {
    drawn.insert(&entity);
    ++draws;
    // Limits the inner update to the first entity's draw; the other 39 are counted only.
    if (inner++ == 0) {
      device->update();
      // Read after the inner call has returned, so it also shows that this call did not end the
      // outer update.
      statusInside = classicView->updateStatus();
    }
  };
  device->update();
  EXPECT_EQ(statusInside, KvGsBaseTraditionalDevice::kUpdateScreen);
  EXPECT_EQ(draws, kEntities) << "the inner call drew nothing";
  EXPECT_TRUE(device->isValid());
  EXPECT_EQ(classicView->updateStatus(), KvGsBaseTraditionalDevice::kNotUpdating);
}

TEST_F(WindowUpdate, TheDragBracketNestsAndAnUpdateLeavesTheDragSurface) {
  // The depth goes to 2 here, to 1 at the first end and to 0 at the second; the third end leaves
  // it at 0. Drag mode is entered by the update of kind kUpdateDragBegin below, not by the bracket
  // alone.
  classicView->beginDragDraw();
  classicView->beginDragDraw();
  classicView->beginUpdate(KvGsBaseTraditionalDevice::kUpdateDragBegin);
  classicView->endUpdate();
  EXPECT_TRUE(classicView->isDragMode());
  classicView->endDragDraw();
  EXPECT_TRUE(classicView->isDragMode()) << "the inner end keeps the drag";
  EXPECT_EQ(classicView->dragDepth(), 1);
  classicView->endDragDraw();
  EXPECT_FALSE(classicView->isDragMode());
  classicView->endDragDraw();
  EXPECT_EQ(classicView->dragDepth(), 0) << "an unmatched end changes nothing";

  classicView->beginDragDraw();
  classicView->beginUpdate(KvGsBaseTraditionalDevice::kUpdateDragBegin);
  classicView->endUpdate();
  ASSERT_TRUE(classicView->isDragMode());
  // An ordinary update inside an open bracket: it ends drag mode but not the bracket, so depth 1
  // and no drag mode hold together, and the end below is still needed to bring the depth back to
  // 0.
  device->update();
  EXPECT_FALSE(classicView->isDragMode()) << "an update leaves the drag surface";
  EXPECT_EQ(classicView->dragDepth(), 1) << "and keeps the bracket's depth";
  classicView->endDragDraw();
}

TEST_F(WindowUpdate, AnAbortLeavesTheDeviceInvalidAndTheNextUpdateDrawsEverything) {
  // Collects over both updates and is not cleared in between. Entities recorded before the abort
  // may come from the cache the second time, so it is the union that must reach 40.
  std::set<const Entity*> everDrawn;
  onDraw = [&](const Entity& entity) {
    everDrawn.insert(&entity);
    // The count runs on through the second update and so passes 10 once: the abort is not raised
    // again after the test clears it.
    if (++draws == 10)
      context->abort = true;
  };
  device->update();
  EXPECT_EQ(draws, 10) << "the regeneration stops at the abort";
  EXPECT_FALSE(device->isValid());
  EXPECT_FALSE(view->isValid());

  context->abort = false;
  device->update();
  EXPECT_EQ(everDrawn.size(), static_cast<size_t>(kEntities));
  EXPECT_TRUE(device->isValid());
}

TEST_F(WindowUpdate, AnAbortOnFourWorkersLeavesNothingHalfRecorded) {
  put(L"EnableMultithread", KvVariant(true));
  put(L"MaxRegenThreads", KvVariant(uint16_t{4}));
  std::set<const Entity*> everDrawn;
  onDraw = [&](const Entity& entity) {
    std::lock_guard lock(drawLock);
    everDrawn.insert(&entity);
    // Counting under the lock means that exactly one worker sees the value 10.
    if (++draws == 10)
      context->abort = true;
  };
  device->update();
  // Less than 40 rather than exactly 10: the other workers may be in the middle of entities when
  // the abort is raised, so a few more draws can follow.
  EXPECT_LT(draws, kEntities) << "the workers stop at the abort";
  EXPECT_FALSE(device->isValid());

  context->abort = false;
  device->update();
  EXPECT_EQ(everDrawn.size(), static_cast<size_t>(kEntities));
  EXPECT_TRUE(device->isValid());
}

TEST_F(WindowUpdate, AnExceptionInsideAnUpdateClosesItAndTheNextUpdateDraws) {
  std::set<const Entity*> everDrawn;
  bool fail = true;
  onDraw = [&](const Entity& entity) {
    everDrawn.insert(&entity);
    // While `fail` is set the fifth draw throws. Once it is false the count is not even raised, so
    // the next update runs through.
    if (fail && ++draws == 5)
      throw KvError(Kvix::eInvalidInput, "an entity failed to draw");
  };
  EXPECT_THROW(device->update(), KvError);
  // The status must be back to this value, or the next update would be taken for one from inside
  // an update and return at once.
  EXPECT_EQ(classicView->updateStatus(), KvGsBaseTraditionalDevice::kNotUpdating);
  EXPECT_FALSE(device->isValid());
  fail = false;
  device->update();
  EXPECT_EQ(everDrawn.size(), static_cast<size_t>(kEntities));
  EXPECT_TRUE(device->isValid());
}

TEST_F(WindowUpdate, AOnePixelWideClientAreaNeverUpdates) {
  // A second device on the fixture's window, with a view and model of its own. It shows the same
  // model space, so its draws arrive in the same `draws` and `drawn`; the fixture's own device is
  // not updated in this test.
  KvSmartPtr<KvGsDevice> narrow(classic->createDevice(), kKvRxObjAttach);
  KvSmartPtr<KvGsView> narrowView(classic->createView(), kKvRxObjAttach);
  KvSmartPtr<KvGsModel> narrowModel(narrow->createModel(), kKvRxObjAttach);
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database->modelSpaceId());
  narrowView->add(space.get(), narrowModel.get());
  space->close();
  narrow->setUserGiContext(context.get());
  KvSmartPtr<KvRxDictionary> narrowProperties = narrow->properties();
  narrowProperties->putAt(KvString(L"WindowHWND"),
                          makeRxVariant(KvVariant(static_cast<int64_t>(reinterpret_cast<intptr_t>(window)))).get());
  narrowProperties->putAt(KvString(L"WindowHDC"),
                          makeRxVariant(KvVariant(static_cast<int64_t>(reinterpret_cast<intptr_t>(dc)))).get());
  ASSERT_TRUE(narrow->add(narrowView.get()));
  narrow->onSize(KvGsDCRect(0, 1, 120, 0));
  narrow->update();
  narrow->update();
  EXPECT_EQ(draws, 0);
  EXPECT_FALSE(narrow->isValid());

  // Two pixels are enough: the same device, refused at width 1, now draws all 40 entities.
  narrow->onSize(KvGsDCRect(0, 2, 120, 0));
  narrow->update();
  EXPECT_EQ(drawn.size(), static_cast<size_t>(kEntities));
  // Takes the view out of the device before the local references to both go.
  narrow->eraseAll();
}

TEST_F(WindowUpdate, TheWindowClosesAfterUseAndTheTableOutlivesTheDevice) {
  device->update();
  device->invalidate();
  device->update();
  EXPECT_TRUE(device->isValid());
  device->eraseAll();
  // Cleared together with `device`, because it points to the same object.
  classicView = nullptr;
  device = nullptr;
  EXPECT_EQ(value(L"DPI"), KvVariant(int32_t{96})) << "the dictionary outlives the device";
  // The dictionary comes from kvgs.dll too and is dropped while the library is still loaded.
  properties = nullptr;
  ReleaseDC(window, dc);
  // Setting this and `window` to null keeps TearDown from releasing or destroying them a second
  // time.
  dc = nullptr;
  EXPECT_TRUE(DestroyWindow(window));
  window = nullptr;
}

// The counter behind the host's progress is shared by the regeneration workers: four of them record the forty
// entities into their metafiles and step the progress exactly as often as one does.
TEST_F(WindowUpdate, FourRegenerationWorkersStepTheProgressAsOneDoes) {
  put(L"EnableMultithread", KvVariant(true));
  put(L"MaxRegenThreads", KvVariant(uint16_t{4}));
  // This is the first update of the test, so nothing is cached yet and every entity draws and is
  // recorded.
  redrawAll();
  auto* vectorizeView = static_cast<KvGsBaseVectorizeViewMT*>(view.get());
  EXPECT_EQ(vectorizeView->statistics().recorded, static_cast<uint32_t>(kEntities));
  EXPECT_EQ(drawn.size(), static_cast<size_t>(kEntities));
  // Four workers need three clones, since the first one draws through the view itself.
  EXPECT_EQ(vectorizeView->numThreadClones(), 3) << "workers 2 to 4 draw through clones of the view";
  // The total must be 40 / 16 = 2. Were each worker to count for itself, an even share of ten
  // entities would not reach 16 and no step would come.
  EXPECT_EQ(progress.steps, kEntities / 16);
}

}  // namespace
