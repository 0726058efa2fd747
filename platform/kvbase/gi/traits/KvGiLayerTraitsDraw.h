// The world draw that learns a layer's traits: the layer's drawable sets them on the taker through
// subEntityTraits, and any geometry it sends is dropped. It carries the graphics context the layer may ask for.
// A short-lived object on the stack, never reference counted.
#pragma once

#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiNullGeometry.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"

class KvGiLayerTraitsDraw : public KvGiWorldDraw {
 public:
  explicit KvGiLayerTraitsDraw(KvGiContext* context = nullptr) : m_context(context) {}

  KvGiLayerTraitsTaker& taker() { return m_taker; }
  const KvGiLayerTraitsTaker& taker() const { return m_taker; }

  // KvGiWorldDraw
  KvGiGeometry* rawGeometry() const override { return static_cast<KvGiWorldGeometry*>(&m_geometry); }
  KvGiSubEntityTraits& subEntityTraits() const override { return m_taker; }
  KvGiContext* context() const override { return m_context; }
  KvGiRegenType regenType() const override { return KvGiRegenType::kStandardDisplay; }
  bool regenAbort() const override { return false; }
  double deviation(KvGiDeviationType, const KvGePoint3d&) const override { return 0.0; }
  KvGiWorldGeometry& geometry() const override { return m_geometry; }

 private:
  KvGiContext* m_context;
  mutable KvGiLayerTraitsTaker m_taker;
  mutable KvGiNullGeometry m_geometry;
};

// A layer's traits in every viewport: its attribute word (which a layer answers as its state flags, see
// KvGiLayerTraitsTaker::LayerFlag) and what its world draw set. `viewIndependent` tells whether the world draw
// answered true; when false the layer has to be drawn per viewport to learn its traits there.
struct KvGiLayerWorldTraits {
  uint32_t attributes = 0;
  bool viewIndependent = false;
  KvGiLayerTraits traits;
};
KvGiLayerWorldTraits kvgiLayerWorldTraits(const KvGiDrawable& layer, KvGiContext* context);
