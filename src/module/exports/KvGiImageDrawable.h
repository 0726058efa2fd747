// The drawable that kvgsDisplayImage lays over a view: an image of 4-byte pixels (blue, green, red, alpha) drawn
// one image pixel per device pixel from a world point downwards, whatever the view's zoom.
#pragma once

#include <cstdint>
#include <memory>

#include "kvbase/ge/KvGePoint3d.h"
#include "util/KvGiDrawableImpl.h"

class KvGiImageDrawable : public KvGiDrawableImpl {
 public:
  // Copies width x height pixels when both are at least 1 (the image stays empty otherwise). Throws
  // std::bad_alloc when the pixels do not fit in memory.
  KvGiImageDrawable(int32_t width, int32_t height, int32_t transparent, const KvGePoint3d& position,
                    const void* pixels);

  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }
  const KvGePoint3d& position() const { return m_position; }
  const uint8_t* pixels() const { return m_pixels.get(); }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override;
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override { return false; }
  void subViewportDraw(KvGiViewportDraw* viewportDraw) const override;

 private:
  int32_t m_width;
  int32_t m_height;
  int32_t m_transparent;
  KvGePoint3d m_position;
  std::unique_ptr<uint8_t[]> m_pixels;
};
