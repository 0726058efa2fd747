// The output devices of the plain GDI back end. The GDI window device draws into a compatible bitmap selected into a
// memory context (its back buffer) and presents it by block transfer; while dragging it draws into a backup bitmap.
// The GDI bitmap device draws into a DIB section of a chosen depth that it owns, and is at the same time the raster
// image of that DIB, so the finished picture can be handed out as an image ("RasterImage", "BitPerPixel").
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "output/base/KvGiOutputQueries.h"
#include "output/gdi/KvGiGDIGeometry.h"
#include "devices/properties/KvGsWin32Device.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "pixels/win32/GdiHandles.h"

class KvGsWinGDIDevice : public KvGsWin32Device, public KvGiGDIOutputDevice {
 public:
  KvGsWinGDIDevice();
  ~KvGsWinGDIDevice() override;
  KvGsWinGDIDevice(const KvGsWinGDIDevice&) = delete;
  KvGsWinGDIDevice& operator=(const KvGsWinGDIDevice&) = delete;

  // Draws into the back buffer (on) or straight into the target context. Without a back buffer nothing changes and
  // the answer is 0; otherwise the answer is the former setting.
  int32_t setBackBufferTarget(bool backBuffer) override;
  // Copies the part of the back buffer at (x, y, width, height), clipped to it, to (0, 0) of targetDC.
  bool copyPicture(intptr_t targetDC, int32_t x, int32_t y, int32_t width, int32_t height) override;
  // Switches drawing into the backup bitmap, with a copy of the picture when saveBackground is set.
  bool beginDragMode(bool saveBackground) override;
  void endDragMode() override;
  // The window's client rectangle: the back buffer follows its size (its picture is not kept).
  void setOutputRect(const KvGsDCRect& rect) override;
  intptr_t drawingDC() const override { return reinterpret_cast<intptr_t>(drawDC()); }

  HDC drawDC() const override { return m_useBackBuffer ? m_memory.get() : m_targetDC; }
  HDC memoryDC() const { return m_memory.get(); }
  HDC targetDC() const { return m_targetDC; }
  HBITMAP backBitmap() const { return m_backBitmap; }
  bool isValid() const { return m_backBitmap || m_targetDC; }
  bool usesBackBuffer() const { return m_useBackBuffer; }
  // The back buffer's size, or the client size while there is none.
  int32_t width() const override { return m_width; }
  int32_t height() const override { return m_height; }
  // Presents the part (x, y, width, height) of the back buffer, clipped to it, at the same place of the target.
  void presentRect(int32_t x, int32_t y, int32_t width, int32_t height);

 protected:
  void createOutputContext(const KvGsDevice* paletteSource) override;
  void releaseOutputContext() override;
  void defaultPresent() override;

  // Makes the back buffer for the client rectangle when double buffering is on; without one drawing goes straight
  // to the window device context.
  void createDrawTarget(const RECT& client);
  void releaseDrawTarget();
  RECT clientRect() const;

 private:
  bool makeBackBitmap(int32_t width, int32_t height, const RECT& client);
  bool clip(int32_t x, int32_t y, int32_t width, int32_t height, RECT& clipped) const;

  bool m_useBackBuffer = false;
  // The window's context; not owned.
  HDC m_targetDC = nullptr;
  MemoryDc m_memory;
  GdiBitmap m_ownBackBitmap;
  // The bitmap drawn into: the own back buffer, or during a drag the backup bitmap (not owned here).
  HBITMAP m_backBitmap = nullptr;
  HGDIOBJ m_previousBitmap = nullptr;
  int32_t m_width = -1;
  int32_t m_height = -1;
  RECT m_client = {};
  // Whether a backup bitmap is selected in place of the own back buffer.
  bool m_dragging = false;
  // The backup bitmap made for this device alone when the process-wide one serves another device.
  GdiBitmap m_privateBackup;
  bool m_holdsSharedBackup = false;
};

// The DIB section of the bitmap device, its memory context and its colour table.
struct KvGsDIBSectionPalette {
  ~KvGsDIBSectionPalette();
  // Deselects and deletes the DIB; the memory context stays.
  void releaseDib();

  GdiBitmap dib;
  HGDIOBJ previousBitmap = nullptr;
  MemoryDc memoryDC;
  uint8_t* bits = nullptr;
  // The depth asked for while there is no DIB, the DIB's afterwards, 0 after a release.
  int32_t bitsPerPixel = 0;
  // 256 RGBQUAD entries for 8-bit DIBs, else empty.
  std::vector<uint8_t> colourTable;
};

class KvGsGDIBitmapDevice : public KvGsWinGDIDevice, public KvGiRasterImage {
 public:
  KvGsGDIBitmapDevice();
  ~KvGsGDIBitmapDevice() override;

  KvRxClass* isA() const override { return KvGsWinGDIDevice::isA(); }
  KvRxObject* subQueryX(const KvRxClass* protocol) const override;
  KvRxDictionary* propertiesMap() const override;

  intptr_t offscreenDC() const override { return reinterpret_cast<intptr_t>(m_dib.memoryDC.get()); }
  // Bits per pixel of the DIB, or the depth asked for while there is none.
  uint32_t colorDepth() const override;
  // Releases an existing DIB when the depth changes; the next context makes one of the new depth. 0 takes the
  // screen's depth; depths other than 1, 4, 8, 16, 24 and 32 make none.
  void setColorDepth(int32_t bitsPerPixel);
  bool hasExternalDC() const { return m_externalDC; }
  // A new size makes a new DIB of it once the context exists; the picture is not kept.
  void setOutputRect(const KvGsDCRect& rect) override;

  // The raster image of the DIB.
  uint32_t pixelWidth() const override;
  uint32_t pixelHeight() const override;
  uint32_t numColors() const override { return paletteDataSize() / 4; }
  // Palette entry i as 0x00BBGGRR.
  uint32_t color(uint32_t index) const override;
  uint32_t paletteDataSize() const { return uint32_t(m_dib.colourTable.size()); }
  void paletteData(uint8_t* out) const;
  // The layout of the DIB's pixels: BGR for 24 bits, BGR with an unused byte for 32, 5-5-5 for 16, palette indexes
  // below.
  tagPixelFormatInfo pixelFormat() const override;
  uint32_t scanLinesAlignment() const override { return 4; }
  void scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const override;
  const uint8_t* scanLines() const override { return m_dib.bits; }
  bool defaultResolution(double& xPerMetre, double& yPerMetre) const;

 protected:
  void createOutputContext(const KvGsDevice* paletteSource) override;
  void releaseOutputContext() override;
  void onWindowDCChanged() override;

 private:
  bool dibInfo(BITMAP& info) const;
  void createDib(int32_t width, int32_t height, int32_t depth);
  void fillColourTable(const KvGsDevice* paletteSource);
  void setOwnDC(HDC dc);

  KvGsDIBSectionPalette m_dib;
  bool m_externalDC = false;
  bool m_changingDC = false;
};
