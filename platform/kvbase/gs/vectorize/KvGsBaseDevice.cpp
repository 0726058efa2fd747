#include "kvbase/gs/vectorize/KvGsBaseDevice.h"

#include <algorithm>

#include "kvbase/gi/KvGiTransientManager.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvGsBaseDevice, KvGsBaseVectorizeDevice, nullptr)

KvGsBaseDevice* KvGsBaseDevice::cast(KvRxObject* object) { return kvrxCast<KvGsBaseDevice>(object); }

bool KvGsBaseDevice::addDrawHook(DrawHook hook) {
  if (!hook || std::find(m_drawHooks.begin(), m_drawHooks.end(), hook) != m_drawHooks.end())
    return false;
  m_drawHooks.push_back(hook);
  return true;
}

bool KvGsBaseDevice::removeDrawHook(DrawHook hook) {
  auto it = std::find(m_drawHooks.begin(), m_drawHooks.end(), hook);
  if (it == m_drawHooks.end())
    return false;
  m_drawHooks.erase(it);
  return true;
}

KvGsBaseDevice::DrawHook KvGsBaseDevice::getDrawHook(int index) const {
  return index >= 0 && index < numDrawHooks() ? m_drawHooks[index] : nullptr;
}

KvGsView* KvGsBaseDevice::castInnerView(KvGsView* view) const {
  if (!view)
    return nullptr;
  for (const auto& own : m_views) {
    if (own.get() == view)
      return view;
  }
  // A view of a wrapping or companion device maps to the view at the same index here.
  auto* impl = kvrxCast<KvGsViewImpl>(view);
  auto* other = impl ? impl->baseDevice() : nullptr;
  if (!other || other == this)
    return nullptr;
  for (int i = 0; i < other->numViews(); ++i) {
    if (other->viewAt(i) == view)
      return viewAt(i);
  }
  return nullptr;
}

void KvGsBaseDevice::updateTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) {
  if (KvGiTransientManager* manager = transientManager())
    manager->updateTransient(drawable, viewportIds);
  for (auto& view : m_views) {
    const int32_t id = view->getClientViewInfo().viewportId;
    const bool listed = viewportIds.empty() || std::find(viewportIds.begin(), viewportIds.end(),
                                                         static_cast<uint32_t>(id)) != viewportIds.end();
    if (listed)
      view->invalidate();
  }
}

void KvGsBaseDevice::setRtpanCenter(const KvGsDCPoint& point) {
  m_rtpanCenter = point;
  m_rtpanState = point == kRtpanUnset ? kRtpanEnded : kRtpanStarted;
}

void KvGsBaseDevice::setRtJigCenter(const KvGePoint3d& point) {
  m_rtJigCenter = point;
  m_rtJigActive = !point.isEqualTo(kRtJigUnset);
}

void KvGsBaseDevice::modifyLayer(KvGiObjectId layer) {
  for (auto& view : m_views) {
    for (KvGsModel* model : view->models())
      model->invalidate(view.get());
    view->invalidate();
  }
}

void KvGsBaseDevice::modifyLayer(const KvGiDrawable*) { modifyLayer(KvGiObjectId{}); }

void KvGsBaseDevice::setCursor(KvGiDrawable* cursor, KvGsView* view) {
  m_cursor = cursor;
  m_cursorView = view;
}

void KvGsBaseDevice::showCursor(bool show) { m_cursorShown = show; }

void KvGsBaseDevice::setSupportBlocks(bool on) {
  m_capabilities = on ? (m_capabilities | kSupportBlocks) : (m_capabilities & ~kSupportBlocks);
}

void KvGsBaseDevice::updateScreen() {
  // The hooks see each view once it has been drawn.
  for (auto& view : m_views) {
    auto* vectorizeView = KvGsBaseVectorizeView::safeCast(view.get());
    if (!vectorizeView || !needsUpdate(*view))
      continue;
    vectorizeView->updateScreen();
    for (DrawHook hook : std::vector<DrawHook>(m_drawHooks))
      hook(view.get());
  }
}
