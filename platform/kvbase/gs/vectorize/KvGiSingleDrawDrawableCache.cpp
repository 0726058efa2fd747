#include "kvbase/gs/vectorize/KvGiSingleDrawDrawableCache.h"

#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvGiSingleDrawDrawableCache, KvGiDrawable, nullptr)

namespace {

// A wrapper lives for one draw, but the model that drew it keeps a cache node for it: the node goes with the wrapper,
// so that no model keeps a node of a gone drawable.
class SingleDrawAccessory : public KvGiDrawableAccessory {
 public:
  ~SingleDrawAccessory() override {
    auto* model = static_cast<KvGsBaseModel*>(m_model);
    auto* node = static_cast<KvGsNode*>(m_node);
    m_model = nullptr;
    m_node = nullptr;
    if (model && node)
      model->detach(node);
  }
};

}  // namespace

KvGiSingleDrawDrawableCache::KvGiSingleDrawDrawableCache() {
  KvGiDrawableAccessory::setImpl(this, new SingleDrawAccessory);
}

KvGiSingleDrawDrawableCache::~KvGiSingleDrawDrawableCache() = default;

void KvGiSingleDrawDrawableCache::set(KvGiDrawable* drawable, uint32_t code) {
  m_drawable = drawable;
  m_code = code;
}

uint32_t KvGiSingleDrawDrawableCache::subSetAttributes(KvGiSubEntityTraits* traits) const {
  if (!m_drawable)
    return 0;
  if (m_code == kCodeHighlightLinetype)
    if (KvGiSubEntityTraitsEx* ex = KvGiSubEntityTraitsEx::safeCast(traits))
      ex->setLineType2(2);
  return m_drawable->setAttributes(traits) | static_cast<uint32_t>(KvGiDrawableFlag::kIsAnEntity);
}

bool KvGiSingleDrawDrawableCache::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  return !m_drawable || m_drawable->worldDraw(worldDraw);
}

void KvGiSingleDrawDrawableCache::subViewportDraw(KvGiViewportDraw* viewportDraw) const {
  if (m_drawable)
    m_drawable->viewportDraw(viewportDraw);
}
