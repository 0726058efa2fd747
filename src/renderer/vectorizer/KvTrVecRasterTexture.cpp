#include "renderer/vectorizer/KvTrVecRasterTexture.h"

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"

namespace {

// Below this the image's u and v vectors are taken as parallel.
constexpr double kParallelLength = 1e-300;

}  // namespace

KvSmartPtr<KvTrVecRasterImageSubProcessingPersonal> KvTrVecRasterImageSubProcessingPersonal::createObject() {
  return KvRxObjectImpl<KvTrVecRasterImageSubProcessingPersonal>::createObject();
}

// With M the frame at the origin with axes u, -v and their normal, M's inverse takes a point O + a u + c v to
// (a, -c, d); its first row over the width gives u = a / width, its second over the height, subtracted from 1 by
// the reader of the rows, v = 1 + c / height.
void KvTrVecRasterImageSubProcessingPersonal::setPlacement(const KvGePoint3d& origin, const KvGeVector3d& u,
                                                           const KvGeVector3d& v, const KvGiRasterImage& image) {
  KvGeMatrix3d frame;
  KvGeVector3d normal = u.crossProduct(-v);
  if (normal.length() > kParallelLength) {
    normal = normal / normal.length();
    KvGeMatrix3d inverse;
    if (frame.setCoordSystem(origin, u, -v, normal).inverse(inverse))
      frame = inverse;
    else
      frame = KvGeMatrix3d();
  }
  const double width = double(image.pixelWidth() ? image.pixelWidth() : 1);
  const double height = double(image.pixelHeight() ? image.pixelHeight() : 1);
  for (int k = 0; k < 4; ++k) {
    m_rows.u[k] = frame(0, k) / width;
    m_rows.v[k] = frame(1, k) / height;
  }
}

bool KvTrVecRasterImageSubProcessingPersonal::showsTransparency(bool requested, const KvGiRasterImage& image) {
  if (!requested || image.transparencyMode() == KvGiRasterImage::TransparencyMode::kOff)
    return false;
  const uint32_t depth = image.colorDepth();
  return depth == 1 || depth == 32 || (depth <= 8 && image.transparentColor() >= 0);
}

void KvTrVecRasterImageSubProcessingPersonal::setTransparency(bool requested, const KvGiRasterImage& image) {
  m_transparent = showsTransparency(requested, image) ? 1 : 0;
}
