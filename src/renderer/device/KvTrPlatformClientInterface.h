// The module's bridge through which the renderer rasterises plot-style linetypes and fill styles with the base
// library's plot-style managers.
#pragma once

#include <cstdint>
#include <vector>

class KvTrPlatformClientInterface {
 public:
  virtual ~KvTrPlatformClientInterface() = default;
  // The linetype's pattern as bytes, moved into the caller's array; true when it was made.
  virtual bool rasterizeLinetype(uint32_t linetype, std::vector<uint8_t>& pattern, uint8_t flag) = 0;
  // The fill style's pattern of the given size as bytes, moved into the caller's array; true when it was made.
  virtual bool rasterizeFillstyle(uint32_t fillstyle, std::vector<uint8_t>& pattern, uint32_t first, uint32_t second,
                                  uint8_t flag) = 0;
};
