// The window side of a draw device in the tests: a device context and a size.
#pragma once

#include <windows.h>

#include "pixels/render/KvddDrawDevice.h"

class TestDeviceProperty : public KvddDeviceProperty {
 public:
  TestDeviceProperty(HDC dc, int32_t width, int32_t height) : m_dc(dc), m_width(width), m_height(height) {}
  KvddWindowHandle windowHandle() const override { return nullptr; }
  void setWindowHandle(KvddWindowHandle) override {}
  KvddDeviceContext deviceContext() const override { return reinterpret_cast<KvddDeviceContext>(m_dc); }
  void setDeviceContext(KvddDeviceContext dc) override { m_dc = reinterpret_cast<HDC>(dc); }
  int32_t width() const override { return m_width; }
  int32_t height() const override { return m_height; }
  void setSize(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
  }

 private:
  HDC m_dc;
  int32_t m_width;
  int32_t m_height;
};

// A memory device context of the screen's depth, as a window's stand-in for devices that never present.
class ScreenMemoryDc {
 public:
  ScreenMemoryDc() : m_dc(CreateCompatibleDC(nullptr)) {}
  ~ScreenMemoryDc() { DeleteDC(m_dc); }
  HDC get() const { return m_dc; }

 private:
  HDC m_dc;
};
