// The graphics kernels of the loaded kvgs.dll, as the host reaches them: the kernel that acquire hands out, the
// window devices, models and contexts that the kernels make, and the line-weight display the host sets on a device.
#include <gmock/gmock.h>
#include <windows.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/KvGsGraphicsKernel.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvgs/KvgsDrawingExports.h"
#include "lib/KvHostModules.h"

namespace {

using AcquireFn = KvGsGraphicsKernel* (*)(const KvGsKernelDescriptor&);

// Drives the graphics kernels through a function looked up by symbol name in a loaded kvgs.dll, so
// the calls cross the module boundary as a host's do. SetUp fills module and acquire; a test takes
// a kernel from acquire and makes devices, views, models or a context from it. What the kernel
// makes is held by smart pointers local to the test body, so it is let go before TearDown unloads
// the module. Background colour and settings belong to the process-wide CJnSystem, which is why
// TearDown puts them back.
class GraphicsKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    module = kvhostLoadModule(L"kvgs.dll");
    ASSERT_TRUE(module);
    // The string is the mangled form of KvGsManager::acquireGraphicsKernel(const
    // KvGsKernelDescriptor&), so a change of name, scope or parameter type makes the lookup fail.
    // The return type is not part of it: AcquireFn has to be kept in step by hand.
    acquire =
        reinterpret_cast<AcquireFn>(module->symbol("_ZN11KvGsManager21acquireGraphicsKernelERK20KvGsKernelDescriptor"));
    ASSERT_TRUE(acquire) << "acquireGraphicsKernel is not exported";
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a failed assertion in SetUp, and not every test makes a
    // window, so window and module may be null here.
    if (window)
      DestroyWindow(window);
    CJnSystem::instance()->displayColors()->setBackgroundColor(0, m_savedBackground);
    CJnSystem::instance()->resetSettings();
    if (module)
      module->unload();
  }

  std::unique_ptr<KvHostModule> module;
  AcquireFn acquire = nullptr;
  HWND window = nullptr;
  // Read while the fixture is constructed, before the test body can change the colour.
  uint32_t m_savedBackground = CJnSystem::instance()->displayColors()->backgroundColor(0);
};

TEST_F(GraphicsKernel, AcquireHandsOutTheSameKernelWhateverIsAsked) {
  KvGsGraphicsKernel* first = acquire(KvGsKernelDescriptor());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(acquire(KvGsKernelDescriptor(L"Display|Plot")), first);
  EXPECT_EQ(acquire(KvGsKernelDescriptor()), first);
}

TEST_F(GraphicsKernel, WindowDeviceIsSizedToTheClientAreaWithThePaletteOfTheHostBackground) {
  CJnSystem::instance()->displayColors()->setBackgroundColor(0, 0xAA203040u);
  // A popup without border or caption has no frame, so its client area is the full 210 x 130
  // expected of the device.
  window = CreateWindowExW(0, L"STATIC", L"kernel device", WS_POPUP | WS_VISIBLE, 0, 0, 210, 130, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_TRUE(window);
  KvGsGraphicsKernel* kernel = acquire(KvGsKernelDescriptor());
  ASSERT_TRUE(kernel);
  // The creators return an object that already carries the caller's reference, so the pointer
  // attaches; the plain constructor would add a second one that nobody drops.
  KvSmartPtr<KvGsDevice> device(kernel->createDevice(window), kKvRxObjAttach);
  ASSERT_TRUE(device);

  KvGsBaseDevice* base = KvGsBaseDevice::cast(device.get());
  ASSERT_TRUE(base);
  EXPECT_EQ(base->outputRect().m_min, (KvGsDCPoint{0, 0}));
  EXPECT_EQ(base->outputRect().m_max, (KvGsDCPoint{210, 130}));
  EXPECT_EQ(device->getBackgroundColor() & 0x00FFFFFFu, 0x00203040u) << "the top byte is dropped";

  int count = 0;
  const uint32_t* palette = device->getLogicalPalette(count);
  ASSERT_EQ(count, 256);
  // Compared without a mask: the host's 0xAA203040 must arrive here as 0x00203040.
  EXPECT_EQ(palette[0], 0x00203040u);
  const uint32_t* standard = kvcmDispPalette(0x00203040u);
  for (int i = 1; i < 256; ++i)
    ASSERT_EQ(palette[i], standard[i]) << "entry " << i;

  KvSmartPtr<KvGsDevice> offScreen(kernel->createDevice(window, 1), kKvRxObjAttach);
  ASSERT_TRUE(offScreen) << "kind 1 is an off-screen device";
  KvSmartPtr<KvGsDevice> direct(kernel->createOffScreenDevice(), kKvRxObjAttach);
  ASSERT_TRUE(direct);
  // typeid of the dereferenced pointer gives the run-time class, so the concrete devices are
  // compared without being named.
  EXPECT_STREQ(typeid(*offScreen).name(), typeid(*direct).name());
  EXPECT_STRNE(typeid(*offScreen).name(), typeid(*device).name());
  EXPECT_EQ(kernel->createDevice(window, 2), nullptr) << "kind 2 makes no device";
}

// The self-draw kernel, which acquire hands out, makes the classic vectorize view for its devices.
TEST_F(GraphicsKernel, TheSelfDrawKernelMakesVectorizeViews) {
  KvGsGraphicsKernel* kernel = acquire(KvGsKernelDescriptor());
  ASSERT_TRUE(kernel);
  KvSmartPtr<KvGsView> view(kernel->createView(), kKvRxObjAttach);
  ASSERT_TRUE(view);
  EXPECT_EQ(std::wstring(view->isA()->name()), L"KvGsVectorizeView");
}

// Destroying what a kernel made drops the caller's reference: a view somebody else still holds stays alive.
TEST_F(GraphicsKernel, DestroyingAViewThatIsStillHeldOnlyLetsGoOfIt) {
  KvGsGraphicsKernel* kernel = acquire(KvGsKernelDescriptor());
  ASSERT_TRUE(kernel);
  KvGsView* made = kernel->createView();
  ASSERT_TRUE(made);
  KvSmartPtr<KvGsView> held(made);
  // One reference came with createView and stays with the raw pointer, the other was added by
  // held.
  ASSERT_EQ(kvrxNumRefs(made), 2u);
  kernel->destroyObject(made);
  EXPECT_EQ(kvrxNumRefs(held.get()), 1u);
  EXPECT_EQ(std::wstring(held->isA()->name()), L"KvGsVectorizeView");
  kernel->destroyObject(nullptr);
}

TEST_F(GraphicsKernel, ModelsOfKindsZeroAndTwoOnlyAndADefaultContext) {
  KvGsGraphicsKernel* kernel = acquire(KvGsKernelDescriptor());
  ASSERT_TRUE(kernel);
  for (int kind : {0, 2}) {
    KvSmartPtr<KvGsModel> model(kernel->createModel(kind), kKvRxObjAttach);
    EXPECT_TRUE(model) << kind;
  }
  // 1 lies between the accepted kinds, 3 and -1 just outside them, so a mere range check from 0 to
  // 2 would fail.
  for (int kind : {1, 3, -1})
    EXPECT_EQ(kernel->createModel(kind), nullptr) << kind;
  KvSmartPtr<KvGiContext> context = kernel->createDefaultContext();
  ASSERT_TRUE(context);
  EXPECT_EQ(std::wstring(context->isA()->name()), L"KvGiDefaultContextEx");
}

TEST_F(GraphicsKernel, LineWeightDisplayGivesEveryViewOfAClassicDeviceTheTableOfTheHostScale) {
  const auto setLineWeightDisplay =
      reinterpret_cast<KvgsSetLineWeightDisplayFn>(module->symbol("kvgsSetLineWeightDisplay"));
  ASSERT_TRUE(setLineWeightDisplay) << "kvgsSetLineWeightDisplay is not exported";
  KvGsGraphicsKernel* kernel = acquire(KvGsKernelDescriptor());
  ASSERT_TRUE(kernel);
  KvSmartPtr<KvGsDevice> device(kernel->createOffScreenDevice(), kKvRxObjAttach);
  ASSERT_TRUE(device);
  std::vector<KvSmartPtr<KvGsView>> views;
  for (int i = 0; i < 2; ++i) {
    views.emplace_back(device->createView(), kKvRxObjAttach);
    ASSERT_TRUE(views.back());
    device->add(views.back().get());
  }
  // The table belongs to KvGsViewImpl, not to the KvGsView interface. The cast is to a reference,
  // so a view of another class throws instead of passing for one with an empty table.
  auto tableOf = [](const KvSmartPtr<KvGsView>& view) { return dynamic_cast<KvGsViewImpl&>(*view).lineweightEnum(); };

  struct Scale {
    double scale;
    std::vector<uint8_t> table;
  };
  // Each entry at 0.25 is a quarter of the one at 1.0, halves rounded up: 30 gives 7.5 and so 8, 6
  // gives 1.5 and so 2, 2 gives 0.5 and so 1.
  const Scale scales[] = {
      {1.0, {2, 2, 2, 2, 2, 2, 2, 2, 6, 6, 8, 10, 10, 12, 14, 16, 18, 20, 20, 24, 26, 28, 30, 30}},
      {0.25, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 7, 7, 8, 8}},
  };
  for (const Scale& s : scales) {
    // The scale has to be set before the call, whose tables follow it. The second pass also shows
    // that switching on again replaces a table already there.
    CJnSystem::instance()->settings()->setLineWeightDisplayScale(s.scale);
    setLineWeightDisplay(device.get(), true);
    for (const auto& view : views)
      EXPECT_EQ(tableOf(view), s.table) << "scale " << s.scale;
  }

  // Off after on: the table goes, so that every weight is drawn with the thinnest pen.
  setLineWeightDisplay(device.get(), false);
  for (const auto& view : views) {
    EXPECT_TRUE(tableOf(view).empty());
    EXPECT_EQ(view->lineweightToDcScale(), 0.0);
    EXPECT_EQ(dynamic_cast<KvGsViewImpl&>(*view).lineweightToPixels(50), 0.0);
  }

  // A device that is no classic device, a null device and a host without settings are left alone.
  KvSmartPtr<KvGsDevice> plain = KvRxObjectImpl<KvGsBaseDevice>::createObject();
  // This view comes from the same kernel as the classic ones, so only the class of its device can
  // explain an empty table.
  KvSmartPtr<KvGsView> plainView(kernel->createView(), kKvRxObjAttach);
  plain->add(plainView.get());
  setLineWeightDisplay(plain.get(), true);
  EXPECT_TRUE(tableOf(plainView).empty());
  setLineWeightDisplay(nullptr, true);
  // The tables were emptied by switching off above, so one still empty after the next call shows
  // that nothing was built without settings. TearDown's resetSettings follows for later tests.
  CJnSystem::instance()->setSettings(nullptr);
  setLineWeightDisplay(device.get(), true);
  EXPECT_TRUE(tableOf(views.front()).empty());
  // Locals die in reverse order, the views before their devices, so both devices are emptied while
  // the views still exist.
  plain->eraseAll();
  device->eraseAll();
}

}  // namespace
