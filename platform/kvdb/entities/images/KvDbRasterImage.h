// A raster image placed in the drawing: an image file shown over the parallelogram origin, origin + u, origin + v
// (u along the image's rows, v up its columns, each spanning the whole image), optionally clipped to a polygon in
// image pixels. The pixels come from the raster module, loaded once when the image is first drawn.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/entities/images/KvRasterServices.h"

class KvDbRasterImage : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbRasterImage);

  // The image file, a full path.
  const std::wstring& imageFile() const { return m_file; }
  Kvix::ErrorStatus setImageFile(std::wstring path);
  KvGePoint3d origin() const { return m_origin; }
  KvGeVector3d uVector() const { return m_u; }
  KvGeVector3d vVector() const { return m_v; }
  // eInvalidInput for zero or parallel vectors or a non-finite value.
  Kvix::ErrorStatus setOrientation(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v);
  // The clip polygon in image pixels (two points: a rectangle); empty shows the whole image.
  const std::vector<KvGePoint2d>& clipBoundary() const { return m_clip; }
  Kvix::ErrorStatus setClipBoundary(std::vector<KvGePoint2d> boundary);
  double brightness() const { return m_brightness; }
  double contrast() const { return m_contrast; }
  double fade() const { return m_fade; }
  // Brightness and contrast 0 to 100 (50 leaves the pixels), fade 0 to 100 (0 leaves them).
  Kvix::ErrorStatus setDisplayValues(double brightness, double contrast, double fade);

  // The decoded image; null when the file cannot be read or the raster module is missing.
  KvGiRasterImagePtr image() const;

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  // The image through the raster primitive; without pixels, the outline of where the image would be.
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  std::wstring m_file;
  KvGePoint3d m_origin;
  KvGeVector3d m_u{1.0, 0.0, 0.0};
  KvGeVector3d m_v{0.0, 1.0, 0.0};
  std::vector<KvGePoint2d> m_clip;
  double m_brightness = 50.0;
  double m_contrast = 50.0;
  double m_fade = 0.0;

  // The decoded pixels, loaded on first use; views regenerate on several threads at once.
  mutable std::mutex m_imageMutex;
  mutable bool m_imageLoaded = false;
  mutable KvGiRasterImagePtr m_image;
};
