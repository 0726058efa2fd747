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
#include "model/contexts/KvGiDefaultContextEx.h"
#include "pixels/win32/KvGiDibRasterImage.h"
#include "views/KvGsBaseTraditionalView.h"

namespace {

using PixelFormat = KvGiRasterImage::tagPixelFormatInfo;

// Looks the image class up by name at run time and gives null when the class is not registered, so
// each caller tests the result before using it. The attach flag makes the smart pointer take over
// the reference that create() returned instead of adding a second one.
KvSmartPtr<KvGiDibRasterImage> newDibImage() {
  KvSmartPtr<KvGiDibRasterImage> image;
  if (KvRxClass* cls = kvrxFindKvRxClass(L"KvGiDibRasterImage"))
    image = KvSmartPtr<KvGiDibRasterImage>(kvrxCast<KvGiDibRasterImage>(cls->create()), kKvRxObjAttach);
  return image;
}

// The channel layout of the snapshots, with the depth the image really has.
PixelFormat snapshotFormat(uint32_t depth) {
  // Starts from a 32-bit pixel: three 8-bit colour channels at bits 0, 8 and 16, and 8 bits of
  // alpha at bit 24. A depth of 24 keeps the colour offsets and loses the alpha.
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
    // The packed copy has to be made first, while the DIB it is taken from still exists.
    image->createBitmapRaw();
    image->releaseMemoryDib();
  }
  // detach hands the smart pointer's reference to the caller and leaves the passed pointer empty.
  return image.detach();
}

// The larger y goes in first, the same flipped form that normalisedForOnSize produces: an image of
// 800 by 600 has y running from 600 to 0.
KvGsDCRect imageRect(int32_t width, int32_t height) { return KvGsDCRect(0, width, height, 0); }

// Puts the larger y into m_min, so y from 0 to 600 becomes 600 to 0. A rectangle that is already
// flipped passes unchanged, so it does not matter which form the device reported.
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
    // The size has to be back before the update, which would otherwise redraw the window at the
    // image's size.
    helper->onSize(normalisedForOnSize(saved));
    helper->update(nullptr);
  }
};

// Paints the image outside the region (eye extents taken to image pixels by toScreen) in the background colour.
void paintOutside(HDC dc, KvGeExtents3d region, const KvGeMatrix3d& toScreen, int32_t w, int32_t h,
                  uint32_t background) {
  // The region is a copy, so the caller's extents stay in eye coordinates. Rounding goes outwards,
  // so that pixels the region only partly covers are kept: 10.4 to 89.6 becomes 10 to 90.
  region.transformBy(toScreen);
  int32_t left = int32_t(std::floor(region.minPoint().x));
  int32_t right = int32_t(std::ceil(region.maxPoint().x));
  int32_t bottom = int32_t(std::floor(region.minPoint().y));
  int32_t top = int32_t(std::ceil(region.maxPoint().y));
  // An edge that lies almost on the image's border snaps to it, so that no thin strip is painted
  // there. With w = 100, a left of 1 becomes 0 and a right of 99 becomes 100, while 2 and 98 stay.
  if (left < 2)
    left = 0;
  if (bottom < 2)
    bottom = 0;
  if (right > w - 2)
    right = w;
  if (top > h - 2)
    top = h;
  HBRUSH brush = CreateSolidBrush(background);
  HPEN pen = CreatePen(PS_SOLID, 1, background);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  const auto fill = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const RECT rect{x0, y0, x1, y1};
    FillRect(dc, &rect, brush);
  };
  // FillRect leaves out the right and bottom edges of its rectangle. With w = 100, h = 80, left
  // 10, right 90, bottom 5 and top 70, the strips cover rows 0 to 4, rows 71 to 79, and columns 0
  // to 9 and 91 to 99 between them. The side strips overlap the first strip by one row, so no gap
  // is left at the corners.
  if (bottom > 0)
    fill(0, 0, w, bottom);
  if (top < h)
    fill(0, top + 1, w, h);
  if (left > 0)
    fill(0, bottom - 1, left, top + 1);
  if (right < w)
    fill(right + 1, bottom - 1, w, top + 1);
  // GDI objects must be out of the device context before they are deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  DeleteObject(brush);
  // GDI may batch its calls; the flush makes sure that the pixels have reached the DIB before its
  // memory is read.
  GdiFlush();
}

}  // namespace

KvGiRasterImage* KvGsLayout::copyScreenToImage(int32_t x, int32_t y, int32_t width, int32_t height) const {
  if (!m_device)
    return nullptr;
  const int32_t deviceWidth = std::abs(m_device->width());
  const int32_t deviceHeight = std::abs(m_device->height());
  // A width or height below 1 stands for the device's whole size. The sums are 64-bit so that a
  // large offset plus a large size cannot overflow. On a device 800 wide, x = -10 with width 100
  // ends at 90, and clipping leaves columns 0 to 90, a copy 90 wide.
  const int64_t x1 = int64_t(x) + (width < 1 ? deviceWidth : width);
  const int64_t y1 = int64_t(y) + (height < 1 ? deviceHeight : height);
  const int32_t left = std::max(x, 0);
  const int32_t top = std::max(y, 0);
  const int64_t right = std::min<int64_t>(x1, deviceWidth);
  const int64_t bottom = std::min<int64_t>(y1, deviceHeight);
  // What remains after clipping must be at least 2 pixels each way; a rectangle wholly outside the
  // device also ends here.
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

// Only the size, depth and source of the descriptor are used; its pixels are not read. The
// window's helper is resized to the image for the drawing, so the layout fills the image at its
// own resolution instead of being stretched from the window's picture.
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
  // Takes the depth from the new image, not from the descriptor, so that the format describes the
  // pixels that were really allocated.
  image->setPixelFormat(snapshotFormat(image->colorDepth()));
  {
    // The output rectangle is read here, before onSize changes it. The inner block ends before
    // finish is called, so the window is already restored when the image is handed over.
    SizeRestore restore{m_helper, m_device->outputRect()};
    m_helper->onSize(imageRect(w, h));
    traditional->drawViewsToImage(reinterpret_cast<intptr_t>(image->memoryDC()), true);
    GdiFlush();
  }
  return finish(image, descriptor->imageSource() != KvGiRasterImage::ImageSource::kFromDwg);
}

// Everything that can refuse the request comes first; then the old state is recorded, a guard
// object is set up, and only after that are the camera, size, colours and clip regions changed.
// The guard undoes them when the block ends, normally or by an exception.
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
  // The module's contexts also draw the layout paper in a palette background of their own.
  auto* paperContext = kvrxCast<KvGiDefaultContextEx>(m_device->userGiContext());
  KvSmartPtr<KvGiDibRasterImage> image = newDibImage();
  if (!image)
    return nullptr;
  image->setPixelFormat(descriptor->pixelFormat());
  const auto depth = static_cast<int32_t>(descriptor->colorDepth());
  image->createDib(w, h, depth, nullptr);
  if (!image->hasDib() || !image->memoryDC())
    return nullptr;

  KvGsView* overall = traditional->getOverallView();
  // Must be taken before the resize: it leads from the window's old pixels back to the world, and
  // the clip regions are moved with it later.
  const KvGeMatrix3d deviceToWorld = overall ? overall->worldToDeviceMatrix().inverse() : KvGeMatrix3d();
  KvGsViewImpl* zoomed = nullptr;
  // The region counts only when the device has a single view and the active view is a classic one.
  // Otherwise zoomed stays null and the whole layout is drawn, with no error.
  if (region && m_device->numViews() == 1)
    zoomed = kvrxCast<KvGsBaseTraditionalView>(activeView()) ? kvrxCast<KvGsViewImpl>(activeView()) : nullptr;
  const std::vector<uint32_t> savedPalette = m_device->getPalette();
  // Both colours are cut to 24 bits, so a difference in the top byte alone does not count as a new
  // background.
  const uint32_t oldBackground = m_device->getBackgroundColor() & 0xFFFFFFu;
  const uint32_t b = background & 0xFFFFFFu;
  // Dark means that all three channels are below 0x80: 0x404040 takes the dark palette, 0x0000FF
  // the light one because one channel is 255.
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
    // The references to savedPalette and clips hold because both are declared outside this block
    // and so outlive the guard. The two flags record which changes were really made, so an early
    // exception undoes only those.
    struct Restore {
      KvGsLayout& layout;
      KvGsBaseTraditionalDevice* device;
      KvGsViewImpl* zoomed;
      bool pushed = false;
      bool recoloured = false;
      uint32_t oldBackground;
      KvGiDefaultContextEx* paperContext;
      uint32_t oldPaperBackground;
      const std::vector<uint32_t>& savedPalette;
      std::vector<SavedClip>& clips;
      KvGsDCRect savedRect;
      struct {
        KvGePoint3d position, target;
        KvGeVector3d up;
        double fieldWidth = 0, fieldHeight = 0;
        KvGsView::Projection projection = KvGsView::kParallel;
      } camera;
      ~Restore() {
        device->setDisplaySnapshot(false);
        device->setRtdisplay(false);
        if (recoloured) {
          if (paperContext)
            paperContext->setPaletteBackground(oldPaperBackground);
          device->setBackgroundColor(oldBackground);
          if (!savedPalette.empty())
            device->setLogicalPalette(savedPalette.data(), static_cast<int>(savedPalette.size()));
        }
        for (SavedClip& clip : clips)
          clip.view->setViewportClipRegion(clip.counts, clip.points);
        layout.m_helper->onSize(normalisedForOnSize(savedRect));
        // The pushed record goes; the camera comes back as it was before the zoom, whatever the view's limits say.
        if (pushed) {
          zoomed->popView(false);
          zoomed->setView(camera.position, camera.target, camera.up, camera.fieldWidth, camera.fieldHeight,
                          camera.projection);
        }
        // Comes last, so that the window is redrawn once, with size, colours, clip regions and
        // camera all back.
        layout.m_helper->update(nullptr);
      }
    } restore{*this,
              traditional,
              zoomed,
              false,
              false,
              oldBackground,
              paperContext,
              paperContext ? paperContext->paletteBackground() : 0,
              savedPalette,
              clips,
              m_device->outputRect()};

    if (zoomed) {
      // Read before pushView and before the resize, so that these are the window's own camera
      // values. The pushed flag is set only once pushView has returned, which keeps popView paired
      // with it.
      restore.camera = {zoomed->position(),    zoomed->target(),
                        zoomed->upVector(),    zoomed->fieldWidth(),
                        zoomed->fieldHeight(), zoomed->isPerspective() ? KvGsView::kPerspective : KvGsView::kParallel};
      zoomed->pushView();
      restore.pushed = true;
    }
    m_helper->onSize(imageRect(w, h));
    // The region in the eye coordinates of the view before the zoom, for the edges painted afterwards.
    KvGeExtents3d regionInEye;
    KvGeMatrix3d eyeBeforeToAfter;
    if (zoomed) {
      // Taken after the resize but before the zoom, since the zoom changes the viewing matrix.
      const KvGeMatrix3d eyeToWorld = zoomed->viewingMatrix().inverse();
      const double* d = region->data;
      KvGePoint3d worldLow, worldHigh;
      // region cannot be null here, as zoomed is only set when there is one. Its data may be: then
      // there is no zoom to a rectangle, but the scale below still applies.
      bool zoomTo = d != nullptr;
      if (zoomTo && region->kind == KvGsImageRegion::kWorldExtents) {
        worldLow = KvGePoint3d(d[0], d[1], d[2]);
        worldHigh = KvGePoint3d(d[3], d[4], d[5]);
        regionInEye = KvGeExtents3d(worldLow, worldHigh);
        regionInEye.transformBy(zoomed->viewingMatrix());
      } else if (zoomTo &&
                 (region->kind == KvGsImageRegion::kEyeCorners || region->kind == KvGsImageRegion::kScreenCorners)) {
        KvGePoint3d a(d[0], d[1], 0), b(d[2], d[3], 0);
        if (region->kind == KvGsImageRegion::kScreenCorners) {
          const KvGeMatrix3d screenToEye = zoomed->eyeToScreenMatrix().inverse();
          a.transformBy(screenToEye);
          b.transformBy(screenToEye);
          // Puts both corners back on the eye plane, whatever depth the inverse matrix gave them.
          a.z = b.z = 0;
        }
        regionInEye = KvGeExtents3d();
        regionInEye.addPoint(a);
        regionInEye.addPoint(b);
        // transformBy changes the point itself, so regionInEye has to collect the eye coordinates
        // before these two lines.
        worldLow = a.transformBy(eyeToWorld);
        worldHigh = b.transformBy(eyeToWorld);
      } else {
        zoomTo = false;
      }
      if (zoomTo) {
        // Adding the points one by one sorts each axis, as a turned view can swap them: (5, 1) and
        // (2, 4) give a minimum of (2, 1) and a maximum of (5, 4).
        KvGeExtents3d world;
        world.addPoint(worldLow);
        world.addPoint(worldHigh);
        zoomed->zoomExtents(world.minPoint(), world.maxPoint());
      }
      const double scale = region->scale;
      const double difference = std::abs(scale - 1.0);
      // Zero and negative scales are ignored, and so is a scale that equals 1 within a relative
      // tolerance of 1e-10.
      if (scale > 0 && difference > 1e-10 && difference > 1e-10 * std::max(std::abs(scale), 1.0))
        zoomed->zoom(scale);
      if (!zoomTo)
        regionInEye = KvGeExtents3d();
      // Applied right to left: from the old eye coordinates to the world, then to the eye
      // coordinates after the zoom.
      eyeBeforeToAfter = zoomed->viewingMatrix() * eyeToWorld;
    }
    if (depth < 9) {
      image->palette().assign(palette, palette + 256);
      RGBQUAD table[256];
      // Palette entries hold red in the low byte, while RGBQUAD starts with blue, so the bytes are
      // swapped: 0xFF8000 becomes blue 255, green 128, red 0.
      for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{BYTE((palette[i] >> 16) & 0xFF), BYTE((palette[i] >> 8) & 0xFF), BYTE(palette[i] & 0xFF), 0};
      SetDIBColorTable(image->memoryDC(), 0, 256, table);
    }
    if (b != oldBackground) {
      // Set before the first change, so that an exception between the calls below still brings the
      // old colours back.
      restore.recoloured = true;
      m_device->setBackgroundColor(b);
      m_device->setLogicalPalette(palette, 256);
      if (paperContext)
        paperContext->setPaletteBackground(b);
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
        // Only the points move; the counts stay valid because no point is added or dropped. The
        // saved clip keeps the original points for the guard.
        view->setViewportClipRegion(clip.counts, moved);
        clips.push_back(std::move(clip));
      }
    }
    traditional->setDisplaySnapshot(true);
    traditional->drawViewsToImage(reinterpret_cast<intptr_t>(image->memoryDC()), false);
    GdiFlush();
    // Runs after the drawing, to cover what the views drew beyond the region, and inside the
    // block, while the zoomed view still has the matrices the picture was drawn with. A region
    // that gave only a scale leaves the extents invalid, and nothing is painted over.
    if (zoomed && regionInEye.isValidExtents())
      paintOutside(image->memoryDC(), regionInEye, zoomed->eyeToScreenMatrix() * eyeBeforeToAfter, w, h, b);
  }
  return finish(image, descriptor->imageSource() != KvGiRasterImage::ImageSource::kFromDwg);
}
