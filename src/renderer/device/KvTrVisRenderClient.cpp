/*
 * Supplies default answers for a device that does not override them: the bool and blending-mode
 * lookups share one helper that turns a missing, non-variant or void property into null, which
 * they read as false or 0.
 */
#include "renderer/device/KvTrVisRenderClient.h"

#include "kvbase/gi/KvGiSelectionStyle.h"
#include "kvbase/rx/KvRxVariant.h"

namespace {

// The property's variant, or null when the client lacks it or it holds no variant.
const KvVariant* variantOf(const KvTrVisRenderClient& client, const wchar_t* name, KvRxObjectPtr& holder) {
  if (!client.hasProperty(name))
    return nullptr;
  // The returned pointer points into this object, so the caller's holder must live for as long as
  // the variant is read.
  holder = client.getProperty(name);
  const auto* variant = dynamic_cast<const KvRxVariant*>(holder.get());
  return variant && !variant->isVoid() ? variant : nullptr;
}

}  // namespace

bool KvTrVisRenderClient::boolProperty(const wchar_t* name) const {
  KvRxObjectPtr holder;
  const KvVariant* variant = variantOf(*this, name, holder);
  return variant && variant->getBool();
}

uint32_t KvTrVisRenderClient::blendingMode() const {
  KvRxObjectPtr holder;
  const KvVariant* variant = variantOf(*this, L"BlendingMode", holder);
  return variant ? variant->getUInt32() : 0;
}

bool KvTrVisRenderClient::selectionStyle(int index, KvGiSelectionStyle& style) const {
  style.setForStippling();
  // The style is filled whatever the index, but just index 0 counts as having one.
  return index == 0;
}
