// The graphics kernels of the loaded kvgs.dll, as the host reaches them: the kernel that acquire hands out, and the
// window devices, models and contexts that the kernels make.
#include <gmock/gmock.h>
#include <windows.h>

#include <memory>
#include <typeinfo>

#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/KvGsBaseDevice.h"
#include "kvbase/gs/KvGsGraphicsKernel.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSystem.h"
#include "lib/KvHostModules.h"

namespace {

using AcquireFn = KvGsGraphicsKernel* (*)(const KvGsKernelDescriptor&);

class GraphicsKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    module = kvhostLoadModule(L"kvgs.dll");
    ASSERT_TRUE(module);
    acquire = reinterpret_cast<AcquireFn>(
        module->symbol("_ZN11KvGsManager21acquireGraphicsKernelERK20KvGsKernelDescriptor"));
    ASSERT_TRUE(acquire) << "acquireGraphicsKernel is not exported";
  }
  void TearDown() override {
    if (window)
      DestroyWindow(window);
    CJnSystem::instance()->displayColors()->setBackgroundColor(0, m_savedBackground);
    if (module)
      module->unload();
  }

  std::unique_ptr<KvHostModule> module;
  AcquireFn acquire = nullptr;
  HWND window = nullptr;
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
  window = CreateWindowExW(0, L"STATIC", L"kernel device", WS_POPUP | WS_VISIBLE, 0, 0, 210, 130, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_TRUE(window);
  KvGsGraphicsKernel* kernel = acquire(KvGsKernelDescriptor());
  ASSERT_TRUE(kernel);
  KvSmartPtr<KvGsDevice> device(kernel->createDevice(window), kKvRxObjAttach);
  ASSERT_TRUE(device);

  KvGsBaseDevice* base = KvGsBaseDevice::cast(device.get());
  ASSERT_TRUE(base);
  EXPECT_EQ(base->outputRect(), KvGsDCRect(0, 210, 130, 0));
  EXPECT_EQ(device->getBackgroundColor() & 0x00FFFFFFu, 0x00203040u) << "the top byte is dropped";

  int count = 0;
  const uint32_t* palette = device->getLogicalPalette(count);
  ASSERT_EQ(count, 256);
  EXPECT_EQ(palette[0], 0x00203040u);
  const uint32_t* standard = kvcmDispPalette(0x00203040u);
  for (int i = 1; i < 256; ++i)
    ASSERT_EQ(palette[i], standard[i]) << "entry " << i;

  KvSmartPtr<KvGsDevice> offScreen(kernel->createDevice(window, 1), kKvRxObjAttach);
  ASSERT_TRUE(offScreen) << "kind 1 is an off-screen device";
  KvSmartPtr<KvGsDevice> direct(kernel->createOffScreenDevice(), kKvRxObjAttach);
  ASSERT_TRUE(direct);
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

TEST_F(GraphicsKernel, ModelsOfKindsZeroAndTwoOnlyAndADefaultContext) {
  KvGsGraphicsKernel* kernel = acquire(KvGsKernelDescriptor());
  ASSERT_TRUE(kernel);
  for (int kind : {0, 2}) {
    KvSmartPtr<KvGsModel> model(kernel->createModel(kind), kKvRxObjAttach);
    EXPECT_TRUE(model) << kind;
  }
  for (int kind : {1, 3, -1})
    EXPECT_EQ(kernel->createModel(kind), nullptr) << kind;
  KvSmartPtr<KvGiContext> context = kernel->createDefaultContext();
  ASSERT_TRUE(context);
  EXPECT_EQ(std::wstring(context->isA()->name()), L"KvGiDefaultContextEx");
}

}  // namespace
