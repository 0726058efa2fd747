// The module's drawable base and its accessory.
#include "util/KvGiDrawableImpl.h"

#include "kvbase/gs/vectorize/KvGsBaseModel.h"

KvGiDrawableImplAccessory::~KvGiDrawableImplAccessory() {
  // The graphics model links its nodes with itself as the accessory's model; only a model of the base library's
  // kind links here.
  auto* model = static_cast<KvGsBaseModel*>(m_model);
  auto* node = static_cast<KvGsNode*>(m_node);
  if (!model || !node)
    return;
  m_model = nullptr;
  m_node = nullptr;
  model->detach(node);
}

KvGiDrawableImpl::KvGiDrawableImpl() { KvGiDrawableAccessory::setImpl(this, new KvGiDrawableImplAccessory); }

uint32_t KvGiDrawableImpl::subSetAttributes(KvGiSubEntityTraits*) const {
  return static_cast<uint32_t>(KvGiDrawableFlag::kIsAnEntity);
}
