// The self-draw kernel's devices: each pairs its window device with its geometry, and a pass through the device's
// geometry interface ends on the window after the window device presents.
#include "devices/selfdraw/KvGsSelfDrawVectorizeDevices.h"

#include <gtest/gtest.h>

#include "SelfDrawFixture.h"
#include "gdi/DibCanvas.h"

namespace {

using outputtest::TestView;

TEST(SelfDrawDevices, NamesKindsAndPairing) {
  const auto wireframe = KvRxObjectImpl<KvGsSelfDrawVectorizeDevice>::createObject();
  const auto preview = KvRxObjectImpl<KvGsBitmapVectorizeDeviceForSD>::createObject();
  EXPECT_STREQ(KvGsSelfDrawVectorizeDevice::kName, L"Wireframe(Optimized2d)");
  EXPECT_STREQ(KvGsBitmapVectorizeDeviceForSD::kName, L"Preview(GDI)");
  EXPECT_EQ(wireframe->kind(), KvGsDeviceKind::kWindow);
  EXPECT_EQ(preview->kind(), KvGsDeviceKind::kBitmap);
  EXPECT_TRUE(wireframe->isOptimized2dSupported());
  EXPECT_FALSE(preview->isOptimized2dSupported());
  EXPECT_FALSE(preview->supportPartialUpdate());
  EXPECT_EQ(wireframe->currentOutputDevice(), &wireframe->windowDevice());
  // The cast gives both sides one pointer type. The interface must be the very geometry object the
  // device owns: the next test opens the pass through one and the viewport through the other.
  EXPECT_EQ(wireframe->primaryGeometry(), static_cast<KvGsDeviceGeometry*>(&wireframe->geometry()));
  EXPECT_NE(&wireframe->windowDevice(), &preview->windowDevice());
  // The geometries ask the device about drags and real-time display through one unambiguous base.
  const KvGsBaseVectorizeDevice* base = wireframe.get();
  // A dynamic_cast to a base that the object holds twice gives null, so a non-null result shows
  // that exactly one is reachable.
  EXPECT_NE(dynamic_cast<const KvGiOutputDeviceQueries*>(base), nullptr);
}

TEST(SelfDrawDevices, APassThroughTheDeviceGeometryClearsTheViewportAndThePresentShowsIt) {
  constexpr KvddColor kRed = kvddRgb(255, 0, 0);
  DibCanvas window(40, 30, true, RGB(0, 0, 0));
  const auto device = KvRxObjectImpl<KvGsSelfDrawVectorizeDevice>::createObject();
  KvGsSelfDrawDevice& output = device->windowDevice();
  output.setDeviceContext(reinterpret_cast<KvddDeviceContext>(window.dc()));
  device->onSize(KvGsDCRect(0, 40, 30, 0));
  device->setBackgroundColor(kRed);
  output.createContext(device.get());
  ASSERT_TRUE(output.isValid());

  auto view = KvRxObjectImpl<TestView>::createObject();
  device->add(view.get());
  // The rectangle's arguments run left, right, bottom, top, so this viewport covers columns 10 to
  // 30 and rows 5 to 25: pixel 20,15 is inside, and 5,15 is left of it.
  view->setViewport(KvGsDCRect(10, 30, 25, 5));
  KvGsDeviceGeometry* geometry = device->primaryGeometry();
  geometry->setupForPass(device.get(), dynamic_cast<KvGiOutputDevice*>(device->currentOutputDevice()));
  // No shape is drawn between the two viewport calls and the canvas starts black, so red on the
  // window comes from the clear.
  device->geometry().beginViewport(view.get(), true, false);
  device->geometry().endViewport();
  geometry->endPass();
  output.present(*device, 0);
  // GDI may batch its calls, so they are flushed before the DIB's pixels are checked.
  GdiFlush();
  EXPECT_EQ(window.at(20, 15), kRed);
  EXPECT_EQ(window.at(5, 15), RGB(0, 0, 0)) << "outside the viewport";
}

}  // namespace
