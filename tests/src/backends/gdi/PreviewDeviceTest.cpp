// The "Preview(GDI)" device: an update makes the bitmap device's DIB at the device's size, and what a pass of its GDI
// geometry draws is read back through the device's "RasterImage" property.
#include "devices/gdi/KvGsInnerBitmapVectorizeDevice.h"

#include <gtest/gtest.h>

#include "../output/SelfDrawFixture.h"
#include "module/creators/KvGsInnerCreator.h"
#include "kvbase/rx/KvRxVariant.h"

namespace {

using outputtest::TestView;

TEST(PreviewDevice, AnUpdateMakesTheDibAndAPassDrawsIntoTheImageItHandsOut) {
  constexpr KvddColor kBlue = kvddRgb(0, 0, 255);
  constexpr KvddColor kRed = kvddRgb(255, 0, 0);
  const auto device = KvRxObjectImpl<KvGsInnerBitmapVectorizeDevice>::createObject();
  EXPECT_STREQ(device->deviceName(), L"Preview(GDI)");
  EXPECT_EQ(device->kind(), KvGsDeviceKind::kBitmap);
  // Set before the size and the update, so that the DIB is made with 3 bytes a pixel, which the
  // offsets below rely on.
  device->properties()->putAt(L"BitPerPixel", makeInt32Variant(24).get());
  // Left 0, right 40, bottom 30, top 0: y grows downwards.
  device->onSize(KvGsDCRect(0, 40, 30, 0));
  device->setBackgroundColor(kBlue);
  auto view = KvRxObjectImpl<TestView>::createObject();
  device->add(view.get());
  view->setViewport(KvGsDCRect(0, 40, 30, 0));
  device->update(nullptr);

  const KvRxObjectPtr value = device->properties()->getAt(L"RasterImage");
  const auto* image = kvrxCast<KvGiRasterImage>(kvrxVariantOf(value.get()).getRxObject());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelWidth(), 40u);
  EXPECT_EQ(image->pixelHeight(), 30u);
  EXPECT_TRUE(image->pixelFormat().isBGR());

  KvGiGDIGeometry& geometry = device->geometry();
  // The pass is driven by hand here, in nested order: set up the pass, begin the viewport, draw,
  // end the viewport, end the pass.
  device->primaryGeometry()->setupForPass(device.get(), dynamic_cast<KvGiOutputDevice*>(device->currentOutputDevice()));
  geometry.beginViewport(view.get(), true, false);
  geometry.setRgbColor(kRed);
  const POINT line[2] = {{0, 0}, {39, 0}};
  geometry.drawPolyline(2, line, false);
  geometry.endViewport();
  device->primaryGeometry()->endPass();
  // GDI may hold drawing calls back in a batch; the DIB's bytes are only sure to show them after a
  // flush.
  GdiFlush();

  // Bottom-up rows, bytes blue, green, red: the top row is the last.
  const uint8_t* bottom = image->scanLines();
  // Row 29 of 0 to 29. The step is the scan line size, not 3 * 40, because DIB rows are padded to
  // four bytes.
  const uint8_t* top = bottom + image->scanLineSize() * 29;
  EXPECT_EQ(bottom[3 * 20 + 0], 255) << "the viewport is cleared to the blue background";
  EXPECT_EQ(bottom[3 * 20 + 2], 0);
  EXPECT_EQ(top[3 * 20 + 2], 255) << "the red line along the top";
  EXPECT_EQ(top[3 * 20 + 0], 0);
  // Pixel 39 is the line's end point, which a bare GDI polyline would leave out.
  EXPECT_EQ(top[3 * 39 + 2], 255) << "with its last pixel";
}

TEST(PreviewDevice, TheClassicCreatorMakesItAsItsBitmapDevice) {
  const KvSmartPtr<KvGsBaseDevice> device(kvgsInnerCreator()->bitmapDevice(), kKvRxObjAttach);
  const auto* preview = dynamic_cast<const KvGsInnerBitmapVectorizeDevice*>(device.get());
  // A device of another class makes the cast null, and the test stops before using it.
  ASSERT_NE(preview, nullptr);
  EXPECT_STREQ(preview->deviceName(), L"Preview(GDI)");
}

}  // namespace
