// The render environment of a viewport: the image that surrounds the scene, which reflective materials show where
// they have no reflection map of their own. The image is a material map (its mapper and adjustments included), so
// that it loads like any texture source.
#pragma once

#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxObject.h"

class KvGsRenderEnvironmentProperties : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGsRenderEnvironmentProperties);

  bool isEnvironmentImageEnabled() const { return m_enabled; }
  void setEnvironmentImageEnabled(bool enabled) { m_enabled = enabled; }
  const KvGiMaterialMapEx& environmentImage() const { return m_image; }
  void setEnvironmentImage(const KvGiMaterialMapEx& image) { m_image = image; }
  // The environment's texture source: the image when it is enabled and has one, else null.
  const KvGiMaterialMapEx* environmentTexture() const { return m_enabled && m_image.hasImage() ? &m_image : nullptr; }

 private:
  bool m_enabled = false;
  KvGiMaterialMapEx m_image;
};
