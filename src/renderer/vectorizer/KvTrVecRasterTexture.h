// A raster image drawn as textured faces: the texture it became in the device's image cache, whether the faces show
// its transparency, and the transform that gives every point of the faces its texture coordinates. The platform
// brackets its face output of one image with initTexture and uninitTexture; the vectorizer keeps one of these
// between the two, and channel 0's coordinates of the faces come from its rows.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/vectorizer/KvTrVecMaterialChannels.h"

class KvGiRasterImage;

class KvTrVecRasterImageSubProcessingPersonal : public KvRxObject {
 public:
  // A new object with identity rows, identifier 0 and no transparency.
  static KvSmartPtr<KvTrVecRasterImageSubProcessingPersonal> createObject();

  uint64_t textureId() const { return m_textureId; }
  void setTextureId(uint64_t id) { m_textureId = id; }
  bool transparent() const { return m_transparent != 0; }
  const KvTrVecRasterRows& rows() const { return m_rows; }

  // Sets the rows from the image's placement (origin at the image's lower-left corner, u and v one pixel along a
  // row and up a column): the origin maps to (0, 1) and the corner origin + width u + height v to (1, 2); the rows
  // are identity rows over the image size when u and v are parallel.
  void setPlacement(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                    const KvGiRasterImage& image);
  // Whether faces show the image's transparency: asked for, the image has a transparency mode, and it either has
  // 1 or 32 bits per pixel or a transparent palette entry at up to 8 bits.
  void setTransparency(bool requested, const KvGiRasterImage& image);
  static bool showsTransparency(bool requested, const KvGiRasterImage& image);

 protected:
  KvTrVecRasterImageSubProcessingPersonal() = default;

 private:
  uint64_t m_textureId = 0;
  uint32_t m_transparent = 0;
  KvTrVecRasterRows m_rows;
};

using KvTrVecRasterTexturePtr = KvSmartPtr<KvTrVecRasterImageSubProcessingPersonal>;
