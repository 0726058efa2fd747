// What a viewport object gives the views that show it: its lighting and its visual style. The view hands these
// traits to the viewport's drawable (setAttributes), which sets what it has.
#pragma once

#include <optional>

#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gi/traits/KvGiLightTraitsData.h"

class KvGiViewportTraits : public KvGiLayerTraitsTaker {
 public:
  void setLighting(const KvGiViewportLighting& lighting) { m_lighting = lighting; }
  // The viewport's lighting record, or null when the viewport set none.
  const KvGiViewportLighting* lighting() const { return m_lighting ? &*m_lighting : nullptr; }

  void setVisualStyle(KvGiObjectId style) { m_visualStyle = style; }
  KvGiObjectId visualStyle() const { return m_visualStyle; }

 private:
  std::optional<KvGiViewportLighting> m_lighting;
  KvGiObjectId m_visualStyle = nullptr;
};
