// The GDI bitmap device's DIB and the pixel formats its image reports, its two properties, and the window device's
// back buffer: clipped presents and drag backups for two devices at once.
#include "devices/gdi/KvGsGDIDevice.h"

#include <gtest/gtest.h>

#include "gdi/DibCanvas.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/rx/KvRxVariant.h"

namespace {

using Format = KvGiRasterImage::tagPixelFormatInfo;

// The depth is asked of the screen at run time, so the test that uses it holds on whatever display
// mode the machine has.
int screenDepth() {
  const HDC screen = GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return depth;
}

struct DepthCase {
  int32_t asked;
  uint32_t depth;  // of the DIB made, 0 for none
  Format format;
  uint32_t lineSize;  // of 10 pixels
};

TEST(GdiBitmapDevice, ItsImageReportsThePixelFormatOfTheDibItMade) {
  // Rows of a DIB are padded to a multiple of 4 bytes. Ten pixels take 30 bytes at 24 bits, padded
  // to 32; 10 bytes at 8 bits, padded to 12; and 10 bits at 1 bit per pixel, padded to 4 bytes.
  // The last two rows ask for depths that yield no DIB.
  const DepthCase cases[] = {
      {32, 32, {16, 8, 8, 8, 0, 8, 0, 0, 32}, 40},
      {24, 24, Format::bgr24(), 32},
      {16, 16, {10, 5, 5, 5, 0, 5, 0, 0, 16}, 20},
      {8, 8, {0, 0, 0, 0, 0, 0, 0, 0, 8}, 12},
      {1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 1}, 4},
      {12, 0, {}, 0},
      {64, 0, {}, 0},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.asked);
    KvStaticRxObject<KvGsGDIBitmapDevice> device;
    // The depth is set through the property by name and read back the same way below, so both
    // directions of the property are covered along with the DIB.
    device.putAt(L"BitPerPixel", makeInt32Variant(c.asked).get());
    device.setOutputRect(KvGsDCRect(0, 10, 6, 0));
    device.createContext(nullptr);
    // An unsupported depth shows as a width of 0 and no scan lines; the format checks are skipped
    // because there is no DIB to describe.
    if (c.depth == 0) {
      EXPECT_EQ(device.pixelWidth(), 0u) << "no DIB for this depth";
      EXPECT_EQ(device.scanLines(), nullptr);
      continue;
    }
    EXPECT_EQ(device.pixelWidth(), 10u);
    EXPECT_EQ(device.pixelHeight(), 6u);
    EXPECT_EQ(kvrxVariantOf(device.getAt(L"BitPerPixel").get()).getInt32(), int32_t(c.depth));
    const Format f = device.pixelFormat();
    EXPECT_EQ(f.bitsPerPixel, c.format.bitsPerPixel);
    EXPECT_EQ(f.redOffset, c.format.redOffset);
    EXPECT_EQ(f.numRedBits, c.format.numRedBits);
    EXPECT_EQ(f.greenOffset, c.format.greenOffset);
    EXPECT_EQ(f.blueOffset, c.format.blueOffset);
    EXPECT_EQ(f.numBlueBits, c.format.numBlueBits);
    EXPECT_EQ(f.numAlphaBits, 0) << "the unused byte of 32-bit pixels is no alpha";
    EXPECT_EQ(device.scanLineSize(), c.lineSize);
    EXPECT_NE(device.scanLines(), nullptr);
  }
}

TEST(GdiBitmapDevice, DepthZeroTakesTheScreensAndAChangedDepthMakesANewDibWithItsPalette) {
  KvStaticRxObject<KvGsGDIBitmapDevice> device;
  device.setOutputRect(KvGsDCRect(0, 8, 4, 0));
  device.createContext(nullptr);
  EXPECT_EQ(int(device.colorDepth()), screenDepth());

  // The drawing device's logical palette becomes the 8-bit DIB's colour table.
  KvSmartPtr<KvGsBaseVectorizeDevice> source = KvRxObjectImpl<KvGsBaseVectorizeDevice>::createObject();
  std::array<uint32_t, 256> palette{};
  // Red rises and blue falls with the index, so each entry is unique and swapped channels would
  // show: entry 10 is red 10 and blue 245.
  for (uint32_t i = 0; i < palette.size(); ++i)
    palette[i] = kvddRgb(uint8_t(i), 0, uint8_t(255 - i));
  source->setLogicalPalette(palette.data(), int(palette.size()));
  device.putAt(L"BitPerPixel", makeInt32Variant(8).get());
  EXPECT_EQ(device.pixelWidth(), 0u) << "the old DIB is released at once";
  // The context has to be created again after the depth change, this time with the source device,
  // whose palette fills the colour table.
  device.createContext(source.get());
  EXPECT_EQ(device.colorDepth(), 8u);
  ASSERT_EQ(device.numColors(), 256u);
  EXPECT_EQ(device.color(10), kvddRgb(10, 0, 245));
  RGBQUAD table[256];
  // The table is read from the DIB selected into the offscreen context, which proves that GDI
  // itself holds the colours and not just the device's own list.
  ASSERT_EQ(GetDIBColorTable(reinterpret_cast<HDC>(device.offscreenDC()), 0, 256, table), 256u);
  EXPECT_EQ(table[10].rgbRed, 10);
  EXPECT_EQ(table[10].rgbBlue, 245);
}

TEST(GdiBitmapDevice, ANewSizeAfterTheContextMakesADibOfThatSizeInTheSameDrawingContext) {
  KvStaticRxObject<KvGsGDIBitmapDevice> device;
  device.setColorDepth(24);
  device.setOutputRect(KvGsDCRect(0, 8, 4, 0));
  device.createContext(nullptr);
  const HDC dc = device.drawDC();
  // No second createContext follows: the new rectangle alone replaces the DIB, while depth and
  // drawing context stay, so a handle fetched earlier remains usable.
  device.setOutputRect(KvGsDCRect(0, 20, 10, 0));
  EXPECT_EQ(device.pixelWidth(), 20u);
  EXPECT_EQ(device.pixelHeight(), 10u);
  EXPECT_EQ(device.colorDepth(), 24u);
  EXPECT_EQ(device.drawDC(), dc);
  // Column 19 exists only in the new DIB, as the old one was 8 pixels wide.
  SetPixel(dc, 19, 0, kvddRgb(0, 255, 0));
  // GDI may batch drawing calls, so they are flushed before the bits are read straight from
  // memory.
  GdiFlush();
  // Bottom-up rows: the top row is the last one, bytes blue, green, red.
  const uint8_t* top = device.scanLines() + device.scanLineSize() * 9;
  EXPECT_EQ(top[19 * 3 + 1], 255);
  EXPECT_EQ(top[19 * 3 + 2], 0);
}

TEST(GdiBitmapDevice, TheRasterImagePropertyIsTheDeviceItselfAndTakesOnlyImages) {
  KvStaticRxObject<KvGsGDIBitmapDevice> device;
  device.setOutputRect(KvGsDCRect(0, 4, 4, 0));
  device.createContext(nullptr);
  const KvRxObjectPtr value = device.getAt(L"RasterImage");
  ASSERT_NE(value.get(), nullptr);
  const KvRxObject* image = kvrxVariantOf(value.get()).getRxObject();
  // The cast to KvGiRasterImage matters: with several base classes the image part can have another
  // address than the device object, so the pointers are compared as the same type.
  EXPECT_EQ(kvrxCast<KvGiRasterImage>(image), static_cast<KvGiRasterImage*>(&device));

  const KvRxPropDesc* desc = nullptr;
  const KvRxObjectPtr entry = device.propertiesMap()->getAt(L"RasterImage");
  desc = static_cast<const KvRxPropDesc*>(entry.get());
  ASSERT_NE(desc, nullptr);
  // The descriptor's setter is called directly here, so that the exception for a value that is no
  // image reaches the test. The next call passes the device's own image, which is accepted.
  EXPECT_THROW(desc->set(static_cast<KvGsWinGDIDevice*>(&device), makeInt32Variant(3).get()), KvError);
  EXPECT_NO_THROW(desc->set(static_cast<KvGsWinGDIDevice*>(&device), makeRxVariant(KvVariant(image)).get()));
}

// The buffer flag, target context and size are all set before createContext, which then makes the
// back buffer. The device draws to the canvas's context, so the canvas must outlive the device's
// use of it; the tests declare it first.
KvSmartPtr<KvGsWinGDIDevice> backBuffered(DibCanvas& canvas) {
  KvSmartPtr<KvGsWinGDIDevice> device = KvRxObjectImpl<KvGsWinGDIDevice>::createObject();
  device->setDoubleBufferEnabled(true);
  device->setWindowDC(reinterpret_cast<intptr_t>(canvas.dc()));
  device->setOutputRect(KvGsDCRect(0, canvas.width(), canvas.height(), 0));
  device->createContext(nullptr);
  return device;
}

// ExtTextOutW with ETO_OPAQUE and no text paints the rectangle in the background colour, so there
// is no brush to create or delete. The background colour of the context stays changed.
void fill(HDC dc, RECT rect, COLORREF color) {
  SetBkColor(dc, color);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

TEST(GdiWindowDevice, PresentsOnlyTheClippedPartOfTheBackBuffer) {
  DibCanvas window(32, 16, true, kvddRgb(0, 0, 0));
  const auto device = backBuffered(window);
  ASSERT_NE(device->backBitmap(), nullptr);
  EXPECT_EQ(device->drawDC(), device->memoryDC());
  fill(device->drawDC(), {0, 0, 32, 16}, kvddRgb(255, 0, 0));
  // The rectangle starts 10 pixels left of the window and is 20 wide, so only its right half meets
  // the window.
  device->presentRect(-10, 0, 20, 16);
  GdiFlush();
  EXPECT_EQ(window.at(9, 5), kvddRgb(255, 0, 0));
  EXPECT_EQ(window.at(10, 5), kvddRgb(0, 0, 0)) << "x = -10, w = 20 presents columns 0 to 9";

  EXPECT_EQ(device->setBackBufferTarget(false), 1) << "answers the former setting";
  EXPECT_EQ(device->drawDC(), window.dc());
  // A second device without double buffering shows the refusal: the switch answers 0 and drawing
  // still goes to the window's context.
  const auto direct = KvRxObjectImpl<KvGsWinGDIDevice>::createObject();
  direct->setDoubleBufferEnabled(false);
  direct->setWindowDC(reinterpret_cast<intptr_t>(window.dc()));
  direct->createContext(nullptr);
  EXPECT_EQ(direct->setBackBufferTarget(true), 0) << "no back buffer to switch to";
  EXPECT_EQ(direct->drawDC(), window.dc());
}

TEST(GdiWindowDevice, TwoDevicesDragAtOnceEachOnABackupOfItsOwnPicture) {
  DibCanvas firstWindow(24, 16);
  DibCanvas secondWindow(24, 16);
  const auto first = backBuffered(firstWindow);
  const auto second = backBuffered(secondWindow);
  fill(first->drawDC(), {0, 0, 24, 16}, kvddRgb(255, 0, 0));
  fill(second->drawDC(), {0, 0, 24, 16}, kvddRgb(0, 0, 255));
  // The bitmaps are remembered before the drag, so that the end of it can be checked to bring back
  // these very handles and not copies.
  const HBITMAP firstOwn = first->backBitmap();
  const HBITMAP secondOwn = second->backBitmap();

  ASSERT_TRUE(first->beginDragMode(true));
  ASSERT_TRUE(second->beginDragMode(true));
  EXPECT_NE(first->backBitmap(), second->backBitmap()) << "one bitmap cannot be selected into two contexts";
  EXPECT_EQ(GetPixel(first->drawDC(), 5, 5), kvddRgb(255, 0, 0)) << "the first backup holds the first picture";
  EXPECT_EQ(GetPixel(second->drawDC(), 5, 5), kvddRgb(0, 0, 255));
  // Drawing during the drag leaves the own pictures alone.
  fill(first->drawDC(), {0, 0, 4, 4}, kvddRgb(0, 255, 0));
  first->endDragMode();
  second->endDragMode();
  EXPECT_EQ(first->backBitmap(), firstOwn);
  EXPECT_EQ(second->backBitmap(), secondOwn);
  // Pixel (1, 1) lay in the green square painted during the drag. Red here means the paint went
  // into the backup and was not carried over.
  EXPECT_EQ(GetPixel(first->drawDC(), 1, 1), kvddRgb(255, 0, 0));

  // Once free, the shared backup serves the second device again, grown to its size.
  second->setOutputRect(KvGsDCRect(0, 4000, 3000, 0));
  ASSERT_TRUE(second->beginDragMode(false));
  BITMAP info{};
  GetObjectW(second->backBitmap(), sizeof(info), &info);
  // The backup may be larger than asked, so only the lower limit is checked.
  EXPECT_GE(info.bmWidth, 4000);
  EXPECT_GE(info.bmHeight, 3000);
  second->endDragMode();
}

}  // namespace
