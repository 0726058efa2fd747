// Pictures of a layout as raster images: a copy of what the window shows, the layout drawn again at another size,
// and the layout drawn at another size with a background of its own. The last two put the window back as it was
// (size, background, palette, the zoomed view and the views' clip regions) and draw it again.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "devices/properties/KvGsDeviceProps.h"
#include "devices/properties/KvGsWin32Device.h"
#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvgs/IKvixDrawingSurface.h"
#include "layouts/KvGsLayout.h"
#include "pixels/win32/KvGiDibRasterImage.h"
#include "views/KvGsBaseTraditionalView.h"

namespace {

using PixelFormat = KvGiRasterImage::PixelFormatInfo;

KvSmartPtr<KvGiDibRasterImage> newDibImage() {
  KvSmartPtr<KvGiDibRasterImage> image;
  if (KvRxClass* cls = kvrxFindKvRxClass(L"KvGiDibRasterImage"))
    image = KvSmartPtr<KvGiDibRasterImage>(kvrxCast<KvGiDibRasterImage>(cls->create()), kKvRxObjAttach);
  return image;
}

// The channel layout of the snapshots, with the depth the image really has.
PixelFormat snapshotFormat(uint32_t depth) {
  PixelFormat format{0, 8, 8, 8, 16, 8, 24, 8, 32};
  if (depth != 32) {
    format.alphaOffset = 0;
    format.numAlphaBits = 0;
  }
  format.bitsPerPixel = static_cast<uint8_t>(depth);
  return format;
}

// The image as the answer: its device context given back, or, for images that are to be saved as they are, only
// the packed-DIB copy kept.
KvGiRasterImage* finish(KvSmartPtr<KvGiDibRasterImage>& image, bool keepSection) {
  if (keepSection) {
    image->releaseMemoryDC();
  } else {
    image->createBitmapRaw();
    image->releaseMemoryDib();
  }
  return image.detach();
}

KvGsDCRect imageRect(int32_t width, int32_t height) { return KvGsDCRect(0, width, height, 0); }

KvGsDCRect normalisedForOnSize(KvGsDCRect rect) {
  if (rect.m_min.y < rect.m_max.y)
    std::swap(rect.m_min.y, rect.m_max.y);
  return rect;
}

// Puts the device's output size back, also when drawing stops on an exception.
struct SizeRestore {
  KvGsLayoutHelper* helper;
  KvGsDCRect saved;
  ~SizeRestore() {
    helper->onSize(normalisedForOnSize(saved));
    helper->update(nullptr);
  }
};

}  // namespace

KvGiRasterImage* KvGsLayout::copyScreenToImage(int32_t x, int32_t y, int32_t width, int32_t height) const {
  if (!m_device)
    return nullptr;
  const int32_t deviceWidth = std::abs(m_device->width());
  const int32_t deviceHeight = std::abs(m_device->height());
  const int64_t x1 = int64_t(x) + (width < 1 ? deviceWidth : width);
  const int64_t y1 = int64_t(y) + (height < 1 ? deviceHeight : height);
  const int32_t left = std::max(x, 0);
  const int32_t top = std::max(y, 0);
  const int64_t right = std::min<int64_t>(x1, deviceWidth);
  const int64_t bottom = std::min<int64_t>(y1, deviceHeight);
  if (left > right || top > bottom || right - left < 2 || bottom - top < 2)
    return nullptr;
  const auto w = static_cast<int32_t>(right - left);
  const auto h = static_cast<int32_t>(bottom - top);
  // Only the classic window devices can copy their picture.
  auto* props = dynamic_cast<KvGsDeviceProps*>(m_device);
  KvGsWin32Device* output = props ? props->outputWindowDevice() : nullptr;
  if (m_shader || !output)
    return nullptr;
  KvSmartPtr<KvGiDibRasterImage> image = newDibImage();
  if (!image)
    return nullptr;
  image->createDib(w, h, 24, nullptr);
  image->setPixelFormat(snapshotFormat(24));
  // The copy starts at the clipped corner, so that the image shows what lies under it.
  if (!image->hasDib() || !output->copyPicture(reinterpret_cast<intptr_t>(image->memoryDC()), left, top, w, h))
    return nullptr;
  GdiFlush();
  return finish(image, true);
}

KvGiRasterImage* KvGsLayout::snapshotImage(const KvGiRasterImage* descriptor) {
  auto* traditional = kvrxCast<KvGsBaseTraditionalDevice>(m_device);
  if (!descriptor || !m_helper || !traditional || m_shader)
    return nullptr;
  const auto w = static_cast<int32_t>(descriptor->pixelWidth());
  const auto h = static_cast<int32_t>(descriptor->pixelHeight());
  if (w < 1 || h < 1)
    return nullptr;
  KvSmartPtr<KvGiDibRasterImage> image = newDibImage();
  if (!image)
    return nullptr;
  image->createDib(w, h, static_cast<int32_t>(descriptor->colorDepth()), nullptr);
  if (!image->hasDib() || !image->memoryDC())
    return nullptr;
  image->setPixelFormat(snapshotFormat(image->colorDepth()));
  {
    SizeRestore restore{m_helper, m_device->outputRect()};
    m_helper->onSize(imageRect(w, h));
    traditional->drawViewsToImage(reinterpret_cast<intptr_t>(image->memoryDC()), true);
    GdiFlush();
  }
  return finish(image, descriptor->imageSource() != KvGiRasterImage::ImageSource::kFromDwg);
}

KvGiRasterImage* KvGsLayout::renderToImage(const KvGiRasterImage* descriptor, uint32_t background,
                                           const KvGsImageRegion* region) {
  auto* traditional = kvrxCast<KvGsBaseTraditionalDevice>(m_device);
  if (!descriptor || !m_helper || !traditional || m_shader)
    return nullptr;
  const auto w = static_cast<int32_t>(descriptor->pixelWidth());
  const auto h = static_cast<int32_t>(descriptor->pixelHeight());
  if (w < 1 || h < 1)
    return nullptr;
  // Checked before anything of the window changes.
  if (!kvrxCast<KvGiContextForDbDatabase>(m_device->userGiContext()))
    throw KvError(Kvix::eNotThatKindOfClass);
  KvSmartPtr<KvGiDibRasterImage> image = newDibImage();
  if (!image)
    return nullptr;
  image->setPixelFormat(descriptor->pixelFormat());
  const auto depth = static_cast<int32_t>(descriptor->colorDepth());
  image->createDib(w, h, depth, nullptr);
  if (!image->hasDib() || !image->memoryDC())
    return nullptr;

  KvGsView* overall = traditional->getOverallView();
  const KvGeMatrix3d deviceToWorld = overall ? overall->worldToDeviceMatrix().inverse() : KvGeMatrix3d();
  KvGsViewImpl* zoomed = nullptr;
  if (region && m_device->numViews() == 1)
    zoomed = kvrxCast<KvGsBaseTraditionalView>(activeView()) ? kvrxCast<KvGsViewImpl>(activeView()) : nullptr;
  const std::vector<uint32_t> savedPalette = m_device->getPalette();
  const uint32_t oldBackground = m_device->getBackgroundColor() & 0xFFFFFFu;
  const uint32_t b = background & 0xFFFFFFu;
  const bool dark = (b & 0xFF) < 0x80 && ((b >> 8) & 0xFF) < 0x80 && ((b >> 16) & 0xFF) < 0x80;
  const uint32_t* palette = dark ? kvcmDarkPalette() : kvcmLightPalette();

  // The clip regions of the views that keep their old picture, to be put back afterwards.
  struct SavedClip {
    KvGsViewImpl* view;
    std::vector<int> counts;
    std::vector<KvGePoint2d> points;
  };
  std::vector<SavedClip> clips;
  {
    struct Restore {
      KvGsLayout& layout;
      KvGsBaseTraditionalDevice* device;
      KvGsViewImpl* zoomed;
      bool pushed = false;
      bool recoloured = false;
      uint32_t oldBackground;
      const std::vector<uint32_t>& savedPalette;
      std::vector<SavedClip>& clips;
      KvGsDCRect savedRect;
      ~Restore() {
        device->setDisplaySnapshot(false);
        device->setRtdisplay(false);
        if (recoloured) {
          device->setBackgroundColor(oldBackground);
          if (!savedPalette.empty())
            device->setLogicalPalette(savedPalette.data(), static_cast<int>(savedPalette.size()));
        }
        for (SavedClip& clip : clips)
          clip.view->setViewportClipRegion(clip.counts, clip.points);
        layout.m_helper->onSize(normalisedForOnSize(savedRect));
        // Popping puts the camera back through the view's camera change.
        if (pushed)
          zoomed->popView(true);
        layout.m_helper->update(nullptr);
      }
    } restore{*this, traditional, zoomed, false, false, oldBackground, savedPalette, clips, m_device->outputRect()};

    if (zoomed) {
      zoomed->pushView();
      restore.pushed = true;
    }
    m_helper->onSize(imageRect(w, h));
    if (zoomed) {
      if (region->kind == KvGsImageRegion::kWorldExtents && region->data) {
        const KvGeMatrix3d toEye = zoomed->viewingMatrix();
        KvGePoint3d low(region->data[0], region->data[1], region->data[2]);
        KvGePoint3d high(region->data[3], region->data[4], region->data[5]);
        zoomed->zoomExtents(low.transformBy(toEye), high.transformBy(toEye));
      }
      const double scale = region->scale;
      const double difference = std::abs(scale - 1.0);
      if (scale > 0 && difference > 1e-10 && difference > 1e-10 * std::max(std::abs(scale), 1.0))
        zoomed->zoom(scale);
    }
    if (depth < 9) {
      image->palette().assign(palette, palette + 256);
      RGBQUAD table[256];
      for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{BYTE((palette[i] >> 16) & 0xFF), BYTE((palette[i] >> 8) & 0xFF), BYTE(palette[i] & 0xFF), 0};
      SetDIBColorTable(image->memoryDC(), 0, 256, table);
    }
    if (b != oldBackground) {
      restore.recoloured = true;
      m_device->setBackgroundColor(b);
      m_device->setLogicalPalette(palette, 256);
    }
    if (overall) {
      // Views that are not redrawn keep the clip regions of their old device position, moved to the new one.
      const KvGeMatrix3d oldToNew = overall->worldToDeviceMatrix() * deviceToWorld;
      for (int i = 0; i < m_device->numViews(); ++i) {
        auto* view = kvrxCast<KvGsViewImpl>(m_device->viewAt(i));
        if (!view || view == overall || !kvrxCast<KvGsBaseTraditionalView>(view) || view->isValid() ||
            !view->isVisible() || !view->isViewportOnScreen())
          continue;
        SavedClip clip{view, {}, {}};
        view->viewportClipRegion(clip.counts, clip.points);
        std::vector<KvGePoint2d> moved = clip.points;
        for (KvGePoint2d& point : moved) {
          KvGePoint3d p(point.x, point.y, 0);
          p.transformBy(oldToNew);
          point = KvGePoint2d(p.x, p.y);
        }
        view->setViewportClipRegion(clip.counts, moved);
        clips.push_back(std::move(clip));
      }
    }
    traditional->setDisplaySnapshot(true);
    traditional->drawViewsToImage(reinterpret_cast<intptr_t>(image->memoryDC()), false);
    GdiFlush();
  }
  return finish(image, descriptor->imageSource() != KvGiRasterImage::ImageSource::kFromDwg);
}
