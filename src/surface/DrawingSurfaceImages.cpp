// The surface's images: an empty DIB image like another image, and the current layout's pictures.
#include <windows.h>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvError.h"
#include "layouts/KvGsLayout.h"
#include "pixels/win32/KvGiDibRasterImage.h"
#include "surface/KvGsDrawingSurface.h"
#include "util/KvScopedValue.h"

// Takes over only the size and colour depth of the source, not its pixels. Without a layout or a
// source the answer is null, while a class that is missing or creates another kind of object ends
// in an exception. The reference from the creation passes to the caller with the image.
KvGiRasterImage* KvGsDrawingSurface::createDibLike(void* dc, const KvGiRasterImage* source, void** bitmap) {
  if (!hasLayout() || !source)
    return nullptr;
  KvRxClass* cls = kvrxFindKvRxClass(L"KvGiDibRasterImage");
  KvRxObject* object = cls ? cls->create() : nullptr;
  auto* image = kvrxCast<KvGiDibRasterImage>(object);
  if (!image) {
    // The throw below leaves the method, so an object of the wrong kind is released first;
    // otherwise its reference would be lost.
    kvrxRelease(object);
    throw KvError(Kvix::eNotThatKindOfClass);
  }
  image->createDib(static_cast<int32_t>(source->pixelWidth()), static_cast<int32_t>(source->pixelHeight()),
                   static_cast<int32_t>(source->colorDepth()), static_cast<HDC>(dc));
  if (bitmap)
    *bitmap = image->bitmap();
  return image;
}

KvGiRasterImage* KvGsDrawingSurface::copyScreenToImage(int32_t x, int32_t y, int32_t width, int32_t height) {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->copyScreenToImage(x, y, width, height) : nullptr;
}

KvGiRasterImage* KvGsDrawingSurface::snapshotImage(const KvGiRasterImage* descriptor) {
  KvGsLayout* layout = currentLayout();
  if (!layout)
    return nullptr;
  // While the layout makes the snapshot, a call back into updateCursor finds the surface disabled
  // and returns at once.
  KvScopedValue<bool> held(m_enabled, false);
  return layout->snapshotImage(descriptor);
}

KvGiRasterImage* KvGsDrawingSurface::renderLayoutImage(const KvGiRasterImage* descriptor, uint32_t background,
                                                       const KvGsImageRegion* region) {
  KvGsLayout* layout = currentLayout();
  if (!layout)
    return nullptr;
  // Held off as in snapshotImage, so that rendering into an image does not set off cursor drawing.
  KvScopedValue<bool> held(m_enabled, false);
  return layout->renderToImage(descriptor, background, region);
}
