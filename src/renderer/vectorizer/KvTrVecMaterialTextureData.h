// The texture of a material as the shader renderer keeps it between the material's vectorization and the moment the
// renderer turns it into a texture record: a standalone copy of the image's pixels, so that the database's image may
// change or go meanwhile.
#pragma once

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "registration/KvGsClassCache.h"

class KvTrVecMaterialTextureData : public KvGiMaterialTextureData {
 public:
  KVGS_DECLARE_MEMBERS(KvTrVecMaterialTextureData);
  // A new, empty texture data object, reference-counted (the class's pseudo-constructor).
  static KvRxObject* pseudoConstructor();

  // Copies the image's pixels (32-bit BGRA); a null image leaves the object without data.
  void setTextureData(void* device, const KvGiRasterImage* image) override;
  bool haveData() const override { return m_image != nullptr; }
  // The copy, null before the first image.
  const KvGiRasterImage* image() const { return m_image.get(); }

 private:
  KvSmartPtr<KvGiRasterImage> m_image;
};
