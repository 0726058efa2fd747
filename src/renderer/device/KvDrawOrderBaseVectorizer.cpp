#include "renderer/device/KvDrawOrderBaseVectorizer.h"

#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "renderer/device/KvDrawOrderBaseMetafile.h"
#include "util/KvScopedValue.h"

KvDrawOrderBaseVectorizer::KvDrawOrderBaseVectorizer() = default;

KvDrawOrderBaseVectorizer::~KvDrawOrderBaseVectorizer() = default;

void KvDrawOrderBaseVectorizer::displayAllOverlays(KvGsBaseVectorizeView& view) {
  switchOverlay(m_overlay);
  KvScopedValue<uint32_t> flags(m_vectorizingFlags, kDisplayAllOverlaysFlags);
  view.display(false);
}

void KvDrawOrderBaseVectorizer::setCurrentMetafile(KvDrawOrderBaseMetafile* metafile) { m_metafile = metafile; }

bool KvDrawOrderBaseVectorizer::isViewRegenerated() const { return view() && !view()->isValid(); }
