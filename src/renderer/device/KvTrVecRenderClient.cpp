// What the rendition asks of a renderer device through the render client: its properties by name, the output size,
// selection colours, error and warning reporting, the scaled output bracket and the host's draw hooks.
#include <functional>
#include <vector>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiSelectionStyle.h"
#include "kvbase/gs/KvGsDbRootLinkage.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvError.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecView.h"
#include "renderer/rendition/KvTrVisRendition.h"
#include "renderer/rendition/TrVisError.h"

bool KvTrVecDevice::hasProperty(const wchar_t* name) const {
  const KvRxDictionary* dictionary = clientProperties();
  return dictionary && dictionary->has(KvString(name));
}

KvRxObjectPtr KvTrVecDevice::getPropertyObject(const wchar_t* name) const {
  const KvRxDictionary* dictionary = clientProperties();
  return dictionary ? dictionary->getAt(KvString(name)) : KvRxObjectPtr();
}

KvRxObjectPtr KvTrVecDevice::getProperty(const wchar_t* name) const {
  KvRxObjectPtr value = getPropertyObject(name);
  if (value && !value->isKindOf(KvRxObject::desc()))
    throw KvError_NotThatKindOfClass();
  return value;
}

void KvTrVecDevice::setProperty(const wchar_t* name, const KvRxObjectPtr& value) {
  if (KvRxDictionary* dictionary = clientProperties())
    dictionary->putAt(KvString(name), value.get());
}

long KvTrVecDevice::outputWidth() const { return width(); }
long KvTrVecDevice::outputHeight() const { return height(); }

int KvTrVecDevice::antiAliasingMode() const {
  const KvGiContextEx* context = KvGiContextEx::cast(userGiContext());
  return context ? context->antiAliasingMode() : 0;
}

bool KvTrVecDevice::selectionStyle(int index, KvGiSelectionStyle& style) const {
  const KvGiContextEx* context = KvGiContextEx::cast(userGiContext());
  const bool answer = context && context->selectionStyle(static_cast<uint32_t>(index), style) != 0;
  // Indexed colours that the style asks for become the device palette's true colours.
  for (int entry = 0; entry < KvGiSelectionStyle::kNumEntries; ++entry)
    for (KvGiSelectionStyle::Slot& slot : style.entry(entry).slots) {
      if (!(slot.flags & KvGiSelectionStyle::kColorSet) || slot.color.colorMethod() == KvCmColorMethod::kByColor)
        continue;
      const uint32_t bgr = getColor(slot.color.colorIndex());
      slot.color = KvCmEntityColor::fromHostColor(bgr);
    }
  return answer;
}

void KvTrVecDevice::reportError(const KvAnsiString& text) { throwTrVisError(text.c_str()); }

void KvTrVecDevice::reportWarning(const KvAnsiString& text) {
  KvGsDbRootLinkage::displayWarning(userGiContext() ? userGiContext()->database() : nullptr, KvString(text));
}

bool KvTrVecDevice::beginScaledOutput() {
  const int32_t scale = std::max<int32_t>(static_cast<int32_t>(m_rendition->pixelScale()), 1);
  const KvGsDCRect& output = outputRect();
  KvDrawOrderBaseDevice::onSize(
      KvGsDCRect(output.m_min.x * scale, output.m_max.x * scale, output.m_min.y * scale, output.m_max.y * scale));
  // Every renderer view takes the scaled output for the render and tells the rendition; it keeps what it had.
  m_scaledRestores.clear();
  KvTrVisRendition& rendition = *m_rendition;
  for (int i = 0; i < numViews(); ++i) {
    auto* view = dynamic_cast<KvTrVecView*>(viewAt(i));
    if (!view)
      continue;
    KvTrVecView::ScaledRenderSave save;
    view->applyOutputScale(save, rendition);
    if (save.view)
      m_scaledRestores.push_back([save] {
        save.view->restoreOutputScale(save);
        save.view->raiseSyncFlags(KvTrVisSyncFlags::kViewportRect);
        save.view->syncViewParams(*save.rendition);
        save.view->syncViewportRecord(*save.rendition);
      });
  }
  return true;
}

bool KvTrVecDevice::endScaledOutput() {
  // Signed division, and a scale of 0 taken as 1: an output rectangle may lie left of or above the origin.
  const int32_t scale = std::max<int32_t>(static_cast<int32_t>(m_rendition->pixelScale()), 1);
  const KvGsDCRect& output = outputRect();
  KvDrawOrderBaseDevice::onSize(
      KvGsDCRect(output.m_min.x / scale, output.m_max.x / scale, output.m_min.y / scale, output.m_max.y / scale));
  // The views get back what they had and the rendition hears of it.
  const std::vector<std::function<void()>> restores = std::move(m_scaledRestores);
  m_scaledRestores.clear();
  for (const auto& restore : restores)
    restore();
  return true;
}

namespace {

// A draw hook and the view it is called with, handed through the rendition's direct render as one argument.
struct DrawHookCall {
  KvGsBaseDevice::DrawHook hook;
  const KvGsView* view;
};

void callDrawHook(void* argument) {
  const auto* call = static_cast<const DrawHookCall*>(argument);
  call->hook(call->view);
}

}  // namespace

void KvTrVecDevice::runDrawHooks(KvGsView* view) {
  if (numDrawHooks() == 0)
    return;
  m_rendition->beginDirectRender(view);
  for (int i = 0; i < numDrawHooks(); ++i) {
    DrawHookCall call{getDrawHook(i), view};
    m_rendition->invokeDirectRender(&call, callDrawHook);
  }
  m_rendition->endDirectRender();
}
