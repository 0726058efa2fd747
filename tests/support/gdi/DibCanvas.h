// A 32-bit DIB section in a memory device context, for tests that draw with GDI or with the software rasteriser and
// read the pixels back: either row order, pixels read as COLORREF words, pictures drawn as text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "pixels/render/KvddDrawDevice.h"

class DibCanvas {
 public:
  DibCanvas(int width, int height, bool topDown = true, COLORREF fill = 0);
  ~DibCanvas();
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;

  HDC dc() const { return m_dc; }
  int width() const { return m_width; }
  int height() const { return m_height; }

  // The pixel at (x, y), y counted from the top whatever the row order, as a COLORREF word.
  COLORREF at(int x, int y) const;
  void set(int x, int y, COLORREF color);
  void fill(COLORREF color);
  // The rows of the rectangle as text: each pixel becomes the legend's character for its colour, '?' for others.
  std::string picture(const std::map<COLORREF, char>& legend, RECT area) const;
  std::string picture(const std::map<COLORREF, char>& legend) const {
    return picture(legend, {0, 0, m_width, m_height});
  }
  int count(COLORREF color) const;

 private:
  uint32_t* row(int y) const;

  int m_width;
  int m_height;
  bool m_topDown;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
  uint32_t* m_bits = nullptr;
};

// The rows of a picture given as text lines, joined as DibCanvas::picture gives them.
std::string rows(std::initializer_list<const char*> lines);

// A draw device over a canvas, for renders that need one: drawing goes to the canvas's device context.
class CanvasDrawDevice : public KvddDrawDevice {
 public:
  explicit CanvasDrawDevice(DibCanvas& canvas) : m_canvas(canvas) {}
  KvddSurfaceRender* render() override { return nullptr; }
  KvddDeviceProperty* deviceProperty() override { return nullptr; }
  void refreshDeviceContext() override {}
  KvGsSelfDrawDevice* ownerDevice() const override { return nullptr; }
  void setOwnerDevice(KvGsSelfDrawDevice*) override {}
  bool create(int32_t, int32_t, int32_t) override { return true; }
  void release() override {}
  bool resize(int32_t, int32_t) override { return false; }
  void clear(KvddColor color) override { m_canvas.fill(color); }
  void fillRect(int32_t, int32_t, int32_t, int32_t, KvddColor) override {}
  bool presentRect(int32_t, int32_t, int32_t, int32_t) override { return false; }
  bool present() override { return false; }
  bool copyTo(KvddDeviceContext, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  KvddDeviceContext windowDC() const override { return reinterpret_cast<KvddDeviceContext>(m_canvas.dc()); }
  int32_t width() const override { return m_canvas.width(); }
  int32_t height() const override { return m_canvas.height(); }
  void setPresentContext(KvGsDeviceContext*) override {}
  bool isValid() const override { return true; }

 private:
  DibCanvas& m_canvas;
};
