// The classic window device made through the loaded kvgs.dll, as the host makes it for a view window: its
// property table, and a window closed after the device has drawn into it.
#include <gmock/gmock.h>
#include <windows.h>

#include "kvbase/gs/KvGsBaseModule.h"
#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/rx/KvError.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvgs/KvixGraphicSystemService.h"
#include "lib/KvHostModules.h"

namespace {

class ClassicDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    module = kvhostLoadModule(L"kvgs.dll");
    const auto* service =
        dynamic_cast<const KvixGraphicSystemService*>(kvrxSysRegistry()->at(kKvixGraphicsSystemServiceKey));
    ASSERT_TRUE(service);
    auto* classic = kvrxCast<KvGsBaseModule>(service->graphicsModule());
    ASSERT_TRUE(classic);
    device = KvSmartPtr<KvGsDevice>(classic->createDevice(), kKvRxObjAttach);
    ASSERT_TRUE(device);
    properties = device->properties();
    ASSERT_TRUE(properties);
  }
  void TearDown() override {
    properties = nullptr;
    device = nullptr;
    if (module)
      module->unload();
  }
  KvVariant value(const wchar_t* key) {
    KvRxObjectPtr found = properties->getAt(KvString(key));
    return found ? kvrxVariantOf(found.get()) : KvVariant();
  }
  void put(const wchar_t* key, const KvVariant& v) {
    EXPECT_TRUE(properties->putAt(KvString(key), makeRxVariant(v).get())) << "put refused";
  }

  std::unique_ptr<KvHostModule> module;
  KvSmartPtr<KvGsDevice> device;
  KvSmartPtr<KvRxDictionary> properties;
};

TEST_F(ClassicDevice, PropertyTableHasEveryKeyInOrderFixedAndTyped) {
  const wchar_t* kKeys[] = {L"DrawDragging",      L"RtDisplaying",  L"DoubleBufferEnabled", L"ClearScreen",
                            L"DiscardBackFaces",  L"HardwareAccelerated", L"EnableMultithread",
                            L"ForcePartialUpdate", L"MaxRegenThreads", L"AntialiasDraw", L"WindowHDC",
                            L"WindowHWND",        L"DPI",           L"KernelDevice",        L"OffscreenHDC",
                            L"ClearDrawCallback", L"DrawCallback",  L"Redirect"};
  ASSERT_EQ(properties->numEntries(), std::size(kKeys));
  for (uint32_t i = 0; i < std::size(kKeys); ++i)
    EXPECT_EQ(properties->keyAt(i), KvString(kKeys[i])) << i;
  EXPECT_EQ(value(L"DoubleBufferEnabled"), KvVariant(true));
  EXPECT_EQ(value(L"DPI"), KvVariant(int32_t{1})) << "no DC yet";

  EXPECT_FALSE(properties->putAt(KvString(L"ClearScreen"), device.get())) << "a device is no variant";
  try {
    properties->remove(KvString(L"DPI"));
    ADD_FAILURE() << "a key was removed";
  } catch (const KvError& error) {
    EXPECT_EQ(error.code(), 2);
  }
}

TEST_F(ClassicDevice, DrawsIntoAWindowAndTheWindowClosesAfterwards) {
  HWND window = CreateWindowExW(0, L"STATIC", L"classic device", WS_POPUP | WS_VISIBLE, 0, 0, 160, 120, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  HDC dc = GetDC(window);
  put(L"WindowHWND", static_cast<int64_t>(reinterpret_cast<intptr_t>(window)));
  put(L"WindowHDC", static_cast<int64_t>(reinterpret_cast<intptr_t>(dc)));
  EXPECT_EQ(value(L"DPI"), KvVariant(int32_t{96}));
  device->onSize(KvGsDCRect(0, 160, 120, 0));
  device->update();
  device->invalidate();
  device->update();
  EXPECT_TRUE(device->isValid());
  device = nullptr;
  EXPECT_EQ(value(L"DPI"), KvVariant(int32_t{96})) << "the dictionary outlives the device";
  properties = nullptr;
  ReleaseDC(window, dc);
  EXPECT_TRUE(DestroyWindow(window));
}

}  // namespace
