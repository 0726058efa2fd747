/*
 * Runs a layer's drawable once against a stack-held world draw and packs what it set on the taker
 * into plain values.
 */
#include "kvbase/gi/traits/KvGiLayerTraitsDraw.h"

#include "kvbase/gi/KvGiDrawable.h"

KvGiLayerTraits KvGiLayerTraitsTaker::layerTraits() const {
  KvGiLayerTraits traits;
  traits.flags = m_layerFlags;
  traits.color = m_data.trueColor().color();
  traits.plotStyleNameType = m_data.plotStyleNameType();
  traits.lineWeight = static_cast<int32_t>(m_data.lineWeight());
  // Ids become pointer-sized integers, carrying identity but no reference to the object.
  traits.lineType = reinterpret_cast<uintptr_t>(m_data.lineType());
  traits.plotStyle = reinterpret_cast<uintptr_t>(m_data.plotStyleNameId());
  traits.material = reinterpret_cast<uintptr_t>(m_data.material());
  traits.transparency = m_data.transparency();
  return traits;
}

KvGiLayerWorldTraits kvgiLayerWorldTraits(const KvGiDrawable& layer, KvGiContext* context) {
  KvGiLayerTraitsDraw draw(context);
  KvGiLayerWorldTraits result;
  result.attributes = layer.setAttributes(&draw.taker());
  result.viewIndependent = layer.worldDraw(&draw);
  // Read last, since both calls above can set traits.
  result.traits = draw.taker().layerTraits();
  return result;
}
