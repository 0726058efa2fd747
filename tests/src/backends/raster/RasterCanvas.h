// A small raster surface for tests: its pixels sit inside a guard band that no drawing may touch, and a picture of
// them can be compared with a pattern drawn as text.
#pragma once

#include <cstdint>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "pixels/raster/KvddRasterSurface.h"
#include "pixels/raster/KvddSelfDrawRender.h"

class RasterCanvas {
 public:
  static constexpr uint32_t kGuard = 0xA5C3E1F7;
  static constexpr size_t kBandPixels = 256;  // guard pixels before and after the surface's rows

  RasterCanvas(int32_t width, int32_t height, uint32_t background = 0)
      : width_(width),
        height_(height),
        storage_(size_t(width) * size_t(height) + 2 * kBandPixels, kGuard),
        render(surface) {
    pixels_ = storage_.data() + kBandPixels;
    std::fill(pixels_, pixels_ + size_t(width) * size_t(height), background);
    kvddBindSurface(surface, pixels_, width, height);
  }

  // The readers of the pixels see every line the render has kept back, as every reader of a frame must.
  uint32_t& at(int32_t x, int32_t y) {
    render.flushLines();
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
  }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // True when nothing outside the width x height pixels was written.
  bool guardIntact() const {
    const size_t used = size_t(width_) * size_t(height_);
    for (size_t i = 0; i < kBandPixels; ++i)
      if (storage_[i] != kGuard || storage_[kBandPixels + used + i] != kGuard)
        return false;
    return true;
  }

  // One character a pixel, rows separated by newlines: '.' for 0, '#' for `ink`, others from the legend, '?' else.
  std::string picture(uint32_t ink = 0xFFFFFF, const std::map<uint32_t, char>& legend = {}) {
    render.flushLines();
    std::string text;
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) {
        const uint32_t p = at(x, y);
        auto found = legend.find(p);
        text += found != legend.end() ? found->second : p == 0 ? '.' : p == ink ? '#' : '?';
      }
      text += '\n';
    }
    return text;
  }

  std::vector<uint32_t> snapshot() const {
    render.flushLines();
    return {pixels_, pixels_ + size_t(width_) * size_t(height_)};
  }

  KvddRasterSurface surface;

 private:
  int32_t width_, height_;
  std::vector<uint32_t> storage_;
  uint32_t* pixels_ = nullptr;

 public:
  KvddSelfDrawRender render;
};

// Joins rows of a pattern into the form `picture` returns.
inline std::string rows(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

constexpr KvddColor kWhite = kvddRgb(255, 255, 255);
