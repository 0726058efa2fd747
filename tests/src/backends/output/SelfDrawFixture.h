// A classic window in miniature for the output-geometry tests: a vectorize device with a palette, views on it, a
// self-draw window device on a memory device context of the screen's depth (so its draw device is the 32-bit DIB
// device) and the self-draw geometry drawing into it. Pixels are read from the DIB as 0x00BBGGRR words.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "output/base/KvGiOutputQueries.h"
#include "output/selfdraw/KvGiSelfDrawGeometry.h"
#include "devices/selfdraw/KvGsSelfDrawDevice.h"
#include "pixels/drawdevices/KvddSelfDraw32Device.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace outputtest {

constexpr KvddColor kBackground = kvddRgb(255, 255, 255);
constexpr KvddColor kForeground = kvddRgb(0, 0, 0);
constexpr KvddColor kIndexRed = kvddRgb(255, 0, 0);

class TestDevice : public KvGsBaseVectorizeDevice, public KvGiOutputDeviceQueries {
 public:
  bool isDrawDragging() const override { return dragging; }
  bool isRtdisplay() const override { return false; }
  bool isUpdateDraw() const override { return true; }
  bool dragging = false;
};

class TestView : public KvGsViewImpl, public KvGiOutputViewQueries {
 public:
  bool isActive() const override { return active; }
  bool isViewportSplitterBoxVisible() const override { return splitterBox; }
  bool isOverallView() const override { return overall; }
  void update() override {}
  void select(const KvGsDCPoint*, int, KvGsSelectionReactor*, SelectionMode) override {}
  bool active = false;
  bool splitterBox = false;
  bool overall = false;
};

class SelfDrawWindow : public ::testing::Test {
 protected:
  static constexpr int kWidth = 40;
  static constexpr int kHeight = 30;

  void SetUp() override {
    ASSERT_EQ(GetDeviceCaps(memory, BITSPIXEL), 32) << "needs a 24-bit display";
    palette.fill(kForeground);
    palette[0] = kBackground;
    palette[1] = kIndexRed;
    palette[7] = kForeground;
    device->setLogicalPalette(palette.data(), int(palette.size()));
    device->setBackgroundColor(kBackground);
    device->onSize(KvGsDCRect(0, kWidth, kHeight, 0));
    window->setDeviceContext(reinterpret_cast<KvddDeviceContext>(memory));
    window->setOutputRect(KvGsDCRect(0, kWidth, kHeight, 0));
    window->createContext(nullptr);
    ASSERT_TRUE(window->isValid());
    geometry.setPalette(palette.data(), uint16_t(palette.size()));
    geometry.setFrameDrawingEnabled(true);
  }
  void TearDown() override {
    window->deleteContext();
    DeleteDC(memory);
  }

  // A view of the whole device or of a part of it, in device pixels.
  TestView& addView(const KvGsDCRect& rect) {
    auto view = KvRxObjectImpl<TestView>::createObject();
    device->add(view.get());
    view->setViewport(rect);
    views.push_back(view);
    return static_cast<TestView&>(*view);
  }

  void beginPass() { geometry.setupForView(device.get(), window.get()); }
  void endPass() { geometry.endView(); }

  KvddColor at(int x, int y) const {
    GdiFlush();
    const auto& surface = static_cast<KvddSelfDraw32Device*>(window->drawDevice())->surface();
    const uint32_t rgb = surface.bits[y * surface.rowLength + x];
    return kvddRgb(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
  }
  int count(KvddColor color) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        n += at(x, y) == color;
    return n;
  }

  HDC memory = CreateCompatibleDC(nullptr);
  std::array<KvddColor, 256> palette{};
  KvSmartPtr<TestDevice> device = KvRxObjectImpl<TestDevice>::createObject();
  std::vector<KvSmartPtr<TestView>> views;
  KvSmartPtr<KvGsSelfDrawDevice> window = KvRxObjectImpl<KvGsSelfDrawDevice>::createObject();
  KvGiSelfDrawGeometry geometry;
};

}  // namespace outputtest
