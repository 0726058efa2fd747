#include "metafile/records3d/KvMfImageRecords3d.h"

// Without a device context there is nothing to render into.
KvSmartPtr<KvGiRasterImage> kvmfRenderOwnerDrawBitmap(const KvGiSelfGdiDrawable&, void*,
                                                      const KvMfOwnerDrawBitmapSize&) {
  return {};
}
