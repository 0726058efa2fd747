/*
 * Wraps the objects made by a concrete module's creation hooks and relays view and unload events
 * to registered reactors. Devices and views both get their module set before being returned, but
 * only views are announced. The reactor list is shared by all notifications, and each loop runs
 * over a copy of it.
 */
#include "kvbase/gs/KvGsBaseModule.h"

#include <algorithm>

#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeViewMT.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/gs/KvRxThreadPoolService.h"
#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvGsModule, KvRxModule, nullptr)
KVRX_DEFINE_MEMBERS(KvGsBaseModule, KvGsModule, nullptr)

KvGsBaseModule::~KvGsBaseModule() = default;

void KvGsBaseModule::initApp() {
  // The framework's classes, so that modules can name them as parents; and the thread pool that regeneration uses.
  KvGsView::desc();
  KvGsViewImpl::desc();
  KvGsBaseVectorizeView::desc();
  KvGsBaseVectorizeViewMT::desc();
  KvGsDevice::desc();
  KvGsBaseVectorizeDevice::desc();
  KvGsBaseDevice::desc();
  KvGsModel::desc();
  KvGsBaseModel::desc();
  KvGsLayoutHelper::desc();
  KvGsModelLayoutHelper::desc();
  KvGsPaperLayoutHelper::desc();
  kvrxEnsureThreadPoolService();
}

void KvGsBaseModule::uninitApp() {
  // The copy lets a callback add or remove reactors without invalidating the loop. A reactor
  // removed during the round is still called, so it must stay alive until the round ends.
  for (KvGsReactor* reactor : std::vector<KvGsReactor*>(m_reactors))
    reactor->gsToBeUnloaded(this);
}

KvGsDevice* KvGsBaseModule::adoptDevice(KvGsBaseDevice* device) {
  if (device)
    device->setBaseModule(this);
  return device;
}

KvGsView* KvGsBaseModule::adoptView(KvGsBaseVectorizeView* view) {
  if (!view)
    return nullptr;
  // Set before the reactors hear of the view, so that they receive one already tied to its module.
  view->setBaseModule(this);
  for (KvGsReactor* reactor : std::vector<KvGsReactor*>(m_reactors))
    reactor->viewWasCreated(view);
  return view;
}

KvGsDevice* KvGsBaseModule::createDevice() { return adoptDevice(createInnerDevice()); }
KvGsDevice* KvGsBaseModule::createBitmapDevice() { return adoptDevice(createInnerBitmapDevice()); }
KvGsView* KvGsBaseModule::createView() { return adoptView(createInnerVisualView()); }
KvGsView* KvGsBaseModule::createBitmapView() { return adoptView(createInnerView()); }
KvGsView* KvGsBaseModule::createPreviewView() { return adoptView(createInnerPreviewView()); }

void KvGsBaseModule::addReactor(KvGsReactor* reactor) {
  // Registering twice has no effect, so a reactor gets each event once and a single removal is
  // enough.
  if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
    m_reactors.push_back(reactor);
}

void KvGsBaseModule::removeReactor(KvGsReactor* reactor) {
  m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

void KvGsBaseModule::onViewDestroyed(KvGsView* view) {
  for (KvGsReactor* reactor : std::vector<KvGsReactor*>(m_reactors))
    reactor->viewToBeDestroyed(view);
}
