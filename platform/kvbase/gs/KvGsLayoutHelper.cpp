/*
 * Passes device operations on to the wrapped device, with a neutral answer when there is none, and
 * keeps the remembered view pointers in step as views come and go. The base class tracks the
 * active view, and the paper-space helper also clears its overall and inner views. These are plain
 * pointers, so a view has to be erased through the helper for them to be cleared. The model-space
 * helper adds a hit test against the viewports of the visible views.
 */
#include "kvbase/gs/KvGsLayoutHelper.h"

#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvGsLayoutHelper, KvGsDevice, nullptr)
KVRX_DEFINE_MEMBERS(KvGsModelLayoutHelper, KvGsLayoutHelper, nullptr)
KVRX_DEFINE_MEMBERS(KvGsPaperLayoutHelper, KvGsLayoutHelper, nullptr)

KvGsLayoutHelper::KvGsLayoutHelper(KvGsDevice* device, KvGiObjectId layoutId, KvSmartPtr<KvGsModel> model)
    : m_device(device), m_layoutId(layoutId), m_model(std::move(model)) {
  // The first view starts out active; on a device without views the active view stays null until
  // add or insertView supplies one.
  if (m_device && m_device->numViews() > 0)
    m_activeView = m_device->viewAt(0);
}

KvGsLayoutHelper::~KvGsLayoutHelper() = default;

bool KvGsLayoutHelper::makeViewActive(KvGsView* view) {
  if (!m_device || !view)
    return false;
  // Membership is tested by pointer alone, and a view that is not found leaves the active view
  // unchanged.
  for (int i = 0; i < m_device->numViews(); ++i) {
    if (m_device->viewAt(i) == view) {
      m_activeView = view;
      return true;
    }
  }
  return false;
}

void KvGsLayoutHelper::releaseCache() {
  if (m_device)
    m_device->invalidate();
}

// Called after the device has erased the view, which may be gone by then, so the pointer is only
// compared and never followed.
void KvGsLayoutHelper::forgetView(KvGsView* view) {
  if (m_activeView != view)
    return;
  m_activeView = nullptr;
  // The first remaining view takes over: with views A and B and A active, erasing A makes B
  // active. With none left the active view stays null.
  for (int i = 0; m_device && i < m_device->numViews() && !m_activeView; ++i) {
    if (m_device->viewAt(i) != view)
      m_activeView = m_device->viewAt(i);
  }
}

KvSmartPtr<KvRxDictionary> KvGsLayoutHelper::properties() { return m_device ? m_device->properties() : nullptr; }

void KvGsLayoutHelper::invalidate() {
  if (m_device)
    m_device->invalidate();
}

void KvGsLayoutHelper::invalidate(const KvGsDCRect& screenRect) {
  if (m_device)
    m_device->invalidate(screenRect);
}

// Without a device there is nothing to redraw, so the helper counts as valid.
bool KvGsLayoutHelper::isValid() const { return !m_device || m_device->isValid(); }

void KvGsLayoutHelper::update(KvGsDCRect* updatedRect) {
  // A vetoed update never reaches the device, and updatedRect keeps whatever the caller put in it.
  if (m_device && !isUpdateVetoed())
    m_device->update(updatedRect);
}

void KvGsLayoutHelper::onSize(const KvGsDCRect& outputRect) {
  if (m_device)
    m_device->onSize(outputRect);
}

void KvGsLayoutHelper::onSize(const KvGsDCRectDouble& outputRect) {
  if (m_device)
    m_device->onSize(outputRect);
}

KvGsView* KvGsLayoutHelper::createView(const KvGsClientViewInfo* info, bool enableLayerVisibilityPerView) {
  return m_device ? m_device->createView(info, enableLayerVisibilityPerView) : nullptr;
}

KvGsModel* KvGsLayoutHelper::createModel() { return m_device ? m_device->createModel() : nullptr; }

bool KvGsLayoutHelper::add(KvGsView* view) {
  if (!m_device || !m_device->add(view))
    return false;
  // Only a view that the device accepted can become active, and a later one does not displace the
  // current choice.
  if (!m_activeView)
    m_activeView = view;
  return true;
}

void KvGsLayoutHelper::insertView(int index, KvGsView* view) {
  if (!m_device)
    return;
  m_device->insertView(index, view);
  if (!m_activeView)
    m_activeView = view;
}

bool KvGsLayoutHelper::erase(KvGsView* view) {
  if (!m_device || !m_device->erase(view))
    return false;
  forgetView(view);
  return true;
}

bool KvGsLayoutHelper::eraseView(int index) {
  KvGsView* view = viewAt(index);
  // The virtual erase is called, so a derived helper's own clean-up runs for erasing by index too.
  return view && erase(view);
}

void KvGsLayoutHelper::eraseAll() {
  if (m_device)
    m_device->eraseAll();
  m_activeView = nullptr;
}

int KvGsLayoutHelper::numViews() const { return m_device ? m_device->numViews() : 0; }
KvGsView* KvGsLayoutHelper::viewAt(int index) const { return m_device ? m_device->viewAt(index) : nullptr; }

bool KvGsLayoutHelper::setBackgroundColor(uint32_t color) { return m_device && m_device->setBackgroundColor(color); }

uint32_t KvGsLayoutHelper::getBackgroundColor() const { return m_device ? m_device->getBackgroundColor() : 0; }

void KvGsLayoutHelper::setLogicalPalette(const uint32_t* palette, int count) {
  if (m_device)
    m_device->setLogicalPalette(palette, count);
}

const uint32_t* KvGsLayoutHelper::getLogicalPalette(int& count) const {
  // Zeroed first so that without a device the caller gets a count of 0 along with the null
  // palette.
  count = 0;
  return m_device ? m_device->getLogicalPalette(count) : nullptr;
}

void KvGsLayoutHelper::setUserGiContext(KvGiContext* context) {
  if (m_device)
    m_device->setUserGiContext(context);
}

KvGiContext* KvGsLayoutHelper::userGiContext() const { return m_device ? m_device->userGiContext() : nullptr; }

KvGsView* KvGsPaperLayoutHelper::viewForViewport(KvGiObjectId viewportId) const {
  // A null id is also what views without a viewport object carry by default, so searching for it
  // would return an unrelated view.
  if (!viewportId)
    return nullptr;
  for (int i = 0; i < numViews(); ++i) {
    // The client information is read from KvGsViewImpl; a view of another class casts to null and
    // is passed over.
    auto* view = kvrxCast<KvGsViewImpl>(viewAt(i));
    if (view && view->getClientViewInfo().viewportObjectId == viewportId)
      return view;
  }
  return nullptr;
}

bool KvGsPaperLayoutHelper::erase(KvGsView* view) {
  // The base call also picks a new active view; if the device refuses, the special views must stay
  // as they are.
  if (!KvGsLayoutHelper::erase(view))
    return false;
  if (m_overallView == view)
    m_overallView = nullptr;
  if (m_innerView == view)
    m_innerView = nullptr;
  return true;
}

bool KvGsPaperLayoutHelper::eraseView(int index) {
  KvGsView* view = viewAt(index);
  return view && erase(view);
}

void KvGsPaperLayoutHelper::eraseAll() {
  KvGsLayoutHelper::eraseAll();
  m_overallView = nullptr;
  m_innerView = nullptr;
}

// Counts the visible views whose viewport, widened by kSplitterReach on every side, holds the
// pixel; two or more mean a shared border. With tiles spanning x 0 to 99 and 100 to 199, x from 98
// to 101 is on the splitter, while 97 and 102 are near one tile only.
int32_t KvGsModelLayoutHelper::pointQuery(int32_t x, int32_t y) const {
  int near = 0;
  for (int i = 0; i < numViews(); ++i) {
    const KvGsView* view = viewAt(i);
    if (!view || !view->isVisible())
      continue;
    KvGsDCRect rect;
    view->getViewport(rect);
    // Viewports may come bottom-up, with m_min.y above m_max.y; without the swap isNull would
    // reject them and the range tests would fail.
    rect.normalize();
    if (rect.isNull())
      continue;
    if (x >= rect.m_min.x - kSplitterReach && x <= rect.m_max.x + kSplitterReach &&
        y >= rect.m_min.y - kSplitterReach && y <= rect.m_max.y + kSplitterReach)
      ++near;
  }
  return near >= 2 ? kSplitter : kInView;
}
