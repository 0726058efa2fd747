/*
 * Runs the overlay display and the start of a view's vectorization for the draw-order family, on
 * top of the material vectorizer.
 */
#include "renderer/device/KvDrawOrderBaseVectorizer.h"

#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "renderer/device/KvDrawOrderBaseMetafile.h"
#include "renderer/device/KvTrVecDevice.h"
#include "util/KvScopedValue.h"

KvDrawOrderBaseVectorizer::KvDrawOrderBaseVectorizer() = default;

KvDrawOrderBaseVectorizer::~KvDrawOrderBaseVectorizer() = default;

void KvDrawOrderBaseVectorizer::displayAllOverlays(KvGsBaseVectorizeView& view) {
  // Switching to the overlay that is already current still matters, since switchOverlay is virtual
  // and an override may do more than store the number.
  switchOverlay(m_overlay);
  KvScopedValue<uint32_t> flags(m_vectorizingFlags, kDisplayAllOverlaysFlags);
  view.display(false);
}

void KvDrawOrderBaseVectorizer::beginViewVectorization() {
  KvGsBaseMaterialVectorizer::beginViewVectorization();
  KvGsBaseVectorizeView* drawsFor = view();
  // Without a view, or on a device of another type, the cast gives null and no materials are
  // collected.
  if (auto* device = drawsFor ? dynamic_cast<KvTrVecDevice*>(drawsFor->baseDevice()) : nullptr)
    device->collectMaterialCacheNodes(*this);
}

void KvDrawOrderBaseVectorizer::setCurrentMetafile(KvDrawOrderBaseMetafile* metafile) { m_metafile = metafile; }

bool KvDrawOrderBaseVectorizer::isViewRegenerated() const { return view() && !view()->isValid(); }
