// The window properties of the classic output devices, read and written by name, and the context protocol that a
// new window DC restarts.
#include <gmock/gmock.h>
#include <windows.h>

#include "devices/properties/KvGsWin32Device.h"

namespace {

// An output device that counts the calls of its own context operations.
class CountingOutput : public KvGsWin32Device {
 public:
  bool beginDragMode(bool) override { return true; }
  void endDragMode() override {}
  void setOutputRect(const KvGsDCRect&) override {}
  int created = 0;
  int released = 0;

 protected:
  // These hooks only count and build nothing, so what isContextCreated reports comes from the base
  // class's own bookkeeping.
  void createOutputContext(const KvGsDevice*) override { ++created; }
  void releaseOutputContext() override { ++released; }
  void defaultPresent() override {}
};

KvVariant valueOf(const KvRxDictionary& dictionary, const wchar_t* key) {
  KvRxObjectPtr value = dictionary.getAt(KvString(key));
  return value ? kvrxVariantOf(value.get()) : KvVariant();
}

// ASSERT_TRUE needs a void function and leaves only this helper, so the calling test carries on
// after a refused put. Success means that putAt returned a non-null old value.
void put(KvRxDictionary& dictionary, const wchar_t* key, const KvVariant& value) {
  ASSERT_TRUE(dictionary.putAt(KvString(key), makeRxVariant(value).get())) << "put refused";
}

TEST(Win32Device, WindowKeysFollowTheCommonOnesWithTheirDefaults) {
  auto device = KvRxObjectImpl<CountingOutput>::createObject();
  const struct {
    const wchar_t* key;
    KvVariant initial;
  } kKeys[] = {
      {L"WindowHDC", int64_t{0}},    {L"WindowHWND", int64_t{0}},   {L"DPI", int32_t{1}},
      {L"KernelDevice", false},      {L"OffscreenHDC", int64_t{0}}, {L"ClearDrawCallback", int64_t{0}},
      {L"DrawCallback", int64_t{0}}, {L"Redirect", false},
  };
  // The common keys take indices 0 to 9, which puts WindowHDC at 10 and Redirect at 17.
  ASSERT_EQ(device->numEntries(), 10 + std::size(kKeys));
  EXPECT_EQ(device->keyAt(0), KvString(L"DrawDragging"));
  for (uint32_t i = 0; i < std::size(kKeys); ++i) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(kKeys[i].key)));
    EXPECT_EQ(device->keyAt(10 + i), KvString(kKeys[i].key));
    EXPECT_EQ(valueOf(*device, kKeys[i].key), kKeys[i].initial);
  }
}

TEST(Win32Device, CallbacksAndHandlesKeepAll64Bits) {
  auto device = KvRxObjectImpl<CountingOutput>::createObject();
  // Needs more than 32 bits: a value cut to its low half would read back as 0x12345678 and fail
  // the comparison.
  const int64_t address = 0x00007FF6'12345678;
  for (const wchar_t* key : {L"DrawCallback", L"ClearDrawCallback", L"WindowHWND"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(key)));
    put(*device, key, address);
    EXPECT_EQ(valueOf(*device, key), KvVariant(address));
  }
  EXPECT_EQ(device->drawCallback(), address);
  put(*device, L"KernelDevice", true);
  put(*device, L"Redirect", true);
  EXPECT_TRUE(device->isKernelDevice());
  EXPECT_TRUE(device->isRedirect());
}

TEST(Win32Device, DpiFollowsTheDrawingDCAndIgnoresPuts) {
  HDC screen = GetDC(nullptr);
  auto device = KvRxObjectImpl<CountingOutput>::createObject();
  // The handle goes through intptr_t to become an integer of pointer size before it is widened to
  // the 64-bit property.
  put(*device, L"WindowHDC", static_cast<int64_t>(reinterpret_cast<intptr_t>(screen)));
  EXPECT_EQ(valueOf(*device, L"DPI"), KvVariant(int32_t{96}));
  // The put is accepted, since the helper asserts a non-null answer, yet 300 is not kept and the
  // next read still gives 96.
  put(*device, L"DPI", int32_t{300});
  EXPECT_EQ(valueOf(*device, L"DPI"), KvVariant(int32_t{96}));
  EXPECT_EQ(device->colorDepth(), GetDeviceCaps(screen, BITSPIXEL));
  EXPECT_EQ(valueOf(*device, L"OffscreenHDC"), KvVariant(int64_t{0})) << "the window DC is the drawing DC";
  // Takes the handle out of the device before ReleaseDC, so the device does not hold a released DC
  // when it is destroyed.
  put(*device, L"WindowHDC", int64_t{0});
  ReleaseDC(nullptr, screen);
}

TEST(Win32Device, ANewWindowDCDropsTheContextAndTheNextEnsureMakesItAgain) {
  auto device = KvRxObjectImpl<CountingOutput>::createObject();
  device->ensureContext(nullptr);
  // The second call finds the context in place and creates nothing, which keeps the count at 1.
  device->ensureContext(nullptr);
  EXPECT_EQ(device->created, 1);
  EXPECT_TRUE(device->isContextCreated());
  // The property already held 0, so the put itself drops the context, even when the handle does
  // not change.
  put(*device, L"WindowHDC", int64_t{0});
  EXPECT_FALSE(device->isContextCreated());
  EXPECT_EQ(device->released, 1);
  // The drop alone creates nothing; created goes from 1 to 2 only with this call.
  device->ensureContext(nullptr);
  EXPECT_EQ(device->created, 2);
}

}  // namespace
