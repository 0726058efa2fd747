// The transient manager of the surface: which manager the host gets, how the classic devices find the surface's
// own, the clears of one-draw and one-redraw transients, and the viewports that "every viewport" stands for.
#include <algorithm>

#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsTransientManagerImpl.h"
#include "layouts/KvGsLayout.h"
#include "surface/KvGsDrawingSurface.h"
#include "views/KvGsBaseTraditionalView.h"

KvGiTransientManager* KvGsDrawingSurface::transientManager() const {
  if (!m_shaderModule)
    return const_cast<KvGiTransientManagerImpl*>(&m_transients);
  KvGsLayout* layout = currentLayout();
  return layout && layout->device() ? layout->device()->transientManager() : nullptr;
}

void KvGsDrawingSurface::allTransientViewportIds(KvVector<uint32_t>& ids) const {
  KvGsLayout* layout = currentLayout();
  KvGsBaseDevice* device = layout ? layout->device() : nullptr;
  if (!device)
    return;
  for (int32_t i = 0; i < device->numViews(); ++i) {
    const auto* view = kvrxCast<KvGsBaseTraditionalView>(device->viewAt(i));
    if (!view)
      continue;
    const uint32_t id = view->windowId();
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
      ids.append(id);
  }
}

// Classic devices draw the transients of this book. A shader device keeps its own book (the base library's), which
// the host reaches through transientManager(); like this one, it has the window draw again after every change.
void KvGsDrawingSurface::attachTransientManager(KvGsLayout* layout) {
  KvGsBaseDevice* device = layout ? layout->device() : nullptr;
  if (!device)
    return;
  if (auto* book = dynamic_cast<KvGsTransientManagerImpl*>(device->transientManager()))
    book->setChangeHandler([this] { onTransientsChanged(false); });
  else if (!device->transientManager())
    device->setTransientManager(&m_transients);
}

void KvGsDrawingSurface::detachTransientManager(KvGsLayout* layout) {
  KvGsBaseDevice* device = layout ? layout->device() : nullptr;
  if (!device)
    return;
  if (auto* book = dynamic_cast<KvGsTransientManagerImpl*>(device->transientManager()))
    book->setChangeHandler(nullptr);
  else if (device->transientManager() == &m_transients)
    device->setTransientManager(nullptr);
}

bool KvGsDrawingSurface::clearSingleDrawTransients() {
  KvGsLayout* layout = currentLayout();
  if (!layout || !layout->clearSingleDrawTransients())
    return false;
  postRedraw(nullptr, 1, false);
  return true;
}

bool KvGsDrawingSurface::clearSingleRedrawTransients() {
  m_vectors.clear();
  KvGsLayout* layout = currentLayout();
  if (!layout || !layout->clearSingleRedrawTransients())
    return false;
  postRedraw(nullptr, 1, false);
  return true;
}

void KvGsDrawingSurface::eraseOwnTransients() {
  std::vector<KvGiDrawable*> drawables;
  m_transients.visitEntries([&](const KvGsViewportTransientSource::Entry& entry) {
    drawables.push_back(const_cast<KvGiDrawable*>(entry.drawable));
  });
  for (KvGiDrawable* drawable : drawables)
    m_transients.eraseTransient(drawable, {});
}

void KvGsDrawingSurface::adoptTransientImage(KvGiDrawable* image) {
  if (!image)
    return;
  if (m_shaderModule)
    m_shaderImages.push_back(image);
  else
    m_transients.appendOwnedDrawable(image);
}

void KvGsDrawingSurface::dropOwnedTransients() {
  m_transients.clearOwnedDrawables();
  std::vector<KvGiDrawable*> images;
  images.swap(m_shaderImages);
  KvGiTransientManager* manager = m_shaderModule ? transientManager() : nullptr;
  for (KvGiDrawable* image : images) {
    if (manager)
      manager->eraseTransient(image, {});
    kvrxRelease(image);
  }
}
