// Creation and release of a layout's graphics, its lookups and the suspension of its model while it is cached.
#include "layouts/KvGsLayout.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <algorithm>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "layouts/KvGsLayoutHost.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/layouts/KvDbGsManager.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/KvDbObject.h"
#include "model/contexts/KvGiGraphicContext.h"
#include "kvbase/gs/KvGsBaseModule.h"
#include "layouts/KvGsServingModule.h"
#include "layouts/KvGsModelSpaceLayout.h"
#include "model/gsmodel/KvixGsModel.h"
#include "kvcore/CJnHostAppService.h"
#include "layouts/KvGsLayoutReactor.h"
#include "layouts/KvGsPaperSpaceLayout.h"
#include "layouts/KvGsViewportReactor.h"
#include "views/KvGsBaseTraditionalView.h"

KVGS_DEFINE_MEMBERS(KvGsLayout);

namespace {

// How context and device are told how TrueType text is drawn (outlines as polygons).
constexpr bool kTtfPolyDraw = true;

// Looks the class up by its registered name, so the caller needs only the base type T. An
// unregistered name gives null, which the callers here test for.
template <class T>
KvSmartPtr<T> createByName(const wchar_t* name) {
  KvRxClass* cls = kvrxFindKvRxClass(name);
  if (!cls)
    return nullptr;
  KvRxObjectPtr object(cls->create(), kKvRxObjAttach);
  return KvSmartPtr<T>::cast(object.get());
}

// Keys the dictionary lacks are skipped, so one list of keys can be offered to devices with
// different property sets.
void putIfKnown(KvRxDictionary* properties, const wchar_t* key, const KvVariant& value) {
  if (properties && properties->has(KvString(key)))
    properties->putAt(KvString(key), makeRxVariant(value).get());
}

// The device of the surface's window, made by the module that serves the window.
KvGsBaseDevice* createWindowDevice(KvGsLayoutHost* surface, bool shader) {
  KvGsBaseModule* module = kvgsServingModule(shader);
  if (!module)
    return nullptr;
  KvGsDevice* made = module->createDevice();
  KvGsBaseDevice* device = made ? KvGsBaseDevice::cast(made) : nullptr;
  // A device of another class cannot be used here, but its reference has already been received and
  // must be given back.
  if (!device) {
    if (made)
      kvrxRelease(made);
    return nullptr;
  }
  KvSmartPtr<KvRxDictionary> properties = device->properties();
  putIfKnown(properties.get(), L"WindowHWND", int64_t(reinterpret_cast<intptr_t>(surface->windowHandle())));
  putIfKnown(properties.get(), L"WindowHDC", int64_t(reinterpret_cast<intptr_t>(surface->windowDC())));
  if (shader) {
    for (const wchar_t* key :
         {L"UseVisualStyles", L"UseOverlays", L"UseExtendedMaterials", L"DoubleBufferEnabled", L"DynamicSubEntHlt"})
      putIfKnown(properties.get(), key, true);
  }
  // The reference from createDevice passes to the caller, which either stores it as m_device or
  // releases it with kvrxRelease.
  return device;
}

}  // namespace

KvGsLayout::~KvGsLayout() {
  // Reactors were attached with a pointer to this layout, so they are detached before anything
  // they could reach is taken down.
  releaseReactors();
  // The model may be held beyond the helper: it lets go of the device and the surface while both still stand.
  if (KvixGsModel* model = this->model())
    model->leaveLayout();
  // Views first, while helper and device still stand; then the helper, which refers to the device it wraps without
  // owning it, and last the device. Each goes exactly once.
  if (m_device) {
    for (int i = 0; i < m_device->numViews(); ++i) {
      if (KvGsView* view = m_device->viewAt(i))
        view->eraseAll();
    }
  }
  if (m_helper)
    kvrxRelease(m_helper);
  if (m_device)
    kvrxRelease(m_device);
}

void KvGsLayout::releaseReactors() {
  std::vector<KvGsViewportReactor*> reactors;
  // The member list is emptied before the first detach, so a call back into the layout finds no
  // reactor that is half gone.
  reactors.swap(m_viewportReactors);
  for (KvGsViewportReactor* reactor : reactors) {
    // Detaching is separate from releasing: another holder may keep the reactor alive, and it must
    // no longer refer to this layout.
    reactor->detach(this);
    kvrxRelease(reactor);
  }
  if (m_layoutReactor) {
    m_layoutReactor->detach();
    kvrxRelease(m_layoutReactor);
    m_layoutReactor = nullptr;
  }
}

namespace {

// A graphics context of the database as every layout's device gets it.
KvSmartPtr<KvGiGraphicContext> newLayoutContext(KvDbDatabase* database) {
  auto context = createByName<KvGiGraphicContext>(L"KvGiGraphicContext");
  if (!context)
    return context;
  context->setDatabase(database);
  context->setTtfPolyDrawMode(kTtfPolyDraw);
  // The database's own graphics node belongs to no layout's model.
  kvdbSetDatabaseGsNode(database, nullptr);
  return context;
}

void tellDeviceKind(KvGsBaseDevice* device, bool paperSpace) {
  // Devices of other classes are left alone, as the cast then gives null.
  if (auto* traditional = kvrxCast<KvGsBaseTraditionalDevice>(device))
    traditional->setLayoutKind(paperSpace ? KvGsBaseTraditionalDevice::LayoutKind::kPaperSpace
                                          : KvGsBaseTraditionalDevice::LayoutKind::kModelSpace);
}

}  // namespace

// Builds the database's active layout. Device and helper come before the layout object, because
// only the helper can tell which of the two layout classes is needed. The pointer returned carries
// no reference of its own: the local smart pointer lets go on return, so the layout lives on
// through whoever else holds it.
KvGsLayout* KvGsLayout::createForSurface(KvGsLayoutHost* surface) {
  if (!surface)
    return nullptr;
  const bool shader = surface->isGles2Module();
  KvGsBaseDevice* device = createWindowDevice(surface, shader);
  if (!device)
    return nullptr;
  KvSmartPtr<KvGiGraphicContext> context = newLayoutContext(surface->database());
  KvGsLayoutHelper* helper = context ? KvDbGsManager::setupActiveLayoutViews(device, context.get()) : nullptr;
  // Until the layout takes them over, device and helper are bare references, so each early return
  // has to release them by hand, the helper before the device it wraps.
  if (!helper) {
    kvrxRelease(device);
    return nullptr;
  }
  const bool modelSpace = helper->isModelSpace();
  KvSmartPtr<KvGsLayout> layout =
      createByName<KvGsLayout>(modelSpace ? L"KvGsModelSpaceLayout" : L"KvGsPaperSpaceLayout");
  if (!layout) {
    kvrxRelease(helper);
    kvrxRelease(device);
    return nullptr;
  }
  tellDeviceKind(device, !modelSpace);
  layout->m_shader = shader;
  layout->m_context = context.get();
  layout->m_module = kvgsServingModule(shader);
  // From here the layout owns device and helper, and its destructor releases them if a later step
  // returns null.
  layout->m_device = device;
  layout->m_helper = helper;
  layout->m_surface = surface;
  if (!layout->installViewportReactors())
    return nullptr;
  layout->finishCreation();
  if (!surface->database())
    return nullptr;
  layout->setBorderSettings(surface->activeBorderWeight(), surface->lockedBorderWeight(),
                            surface->lockedBorderColorIndex());
  surface->insertLayoutAtFront(layout.get());
  return layout.get();
}

// Builds a given layout instead of the active one. The layout's block id decides the class, so the
// layout object can be made before the device, which it then owns from the start; that is why the
// failures further down need no release calls. The result joins the end of the surface's list, not
// its front.
KvGsLayout* KvGsLayout::createForLayout(const KvDbObjectId& layoutId, KvGsLayoutHost* surface) {
  if (!surface || layoutId.isNull())
    return nullptr;
  KvDbObjectId blockId;
  // Opened just long enough to read the block id, and closed before the device and the views are
  // set up.
  if (KvSmartPtr<KvDbLayout> layout = kvdbOpenObjectAs<KvDbLayout>(layoutId)) {
    blockId = layout->getBlockTableRecordId();
    layout->close();
  } else {
    return nullptr;
  }
  if (blockId.isNull())
    return nullptr;
  KvDbDatabase* database = surface->database();
  const CJnHostAppService* host = CJnHostAppService::get();
  if (!database || !host)
    return nullptr;
  // Comparing block ids tells the kinds apart: the host's model-space block means model space, and
  // another block is treated as paper space.
  const bool modelSpace = blockId == host->modelSpaceId(database);
  if (!modelSpace) {
    // Only the layout whose block is the current paper-space block can be shown; it gets its default viewport.
    if (blockId != host->paperSpaceId(database) || !KvGsPaperSpaceLayout::ensureDefaultViewport(blockId, database))
      return nullptr;
  }
  KvSmartPtr<KvGsLayout> layout =
      createByName<KvGsLayout>(modelSpace ? L"KvGsModelSpaceLayout" : L"KvGsPaperSpaceLayout");
  if (!layout)
    return nullptr;
  const bool shader = surface->isGles2Module();
  layout->m_shader = shader;
  layout->m_module = kvgsServingModule(shader);
  layout->m_surface = surface;
  layout->m_device = createWindowDevice(surface, shader);
  if (!layout->m_device)
    return nullptr;
  tellDeviceKind(layout->m_device, !modelSpace);
  if (!layout->setupViews(layoutId))
    return nullptr;
  layout->finishCreation();
  layout->setBorderSettings(surface->activeBorderWeight(), surface->lockedBorderWeight(),
                            surface->lockedBorderColorIndex());
  surface->appendLayout(layout.get());
  return layout.get();
}

// A null id stands for the active layout. Needs m_surface and m_device. If the helper cannot be
// made the members stay as they were; if the reactors fail, the helper is already stored and goes
// with the layout.
bool KvGsLayout::setupViews(const KvDbObjectId& layoutId) {
  KvSmartPtr<KvGiGraphicContext> context = newLayoutContext(m_surface->database());
  if (!context)
    return false;
  KvGsLayoutHelper* helper = layoutId.isNull() ? KvDbGsManager::setupActiveLayoutViews(m_device, context.get())
                                               : KvDbGsManager::setupLayoutViews(layoutId, m_device, context.get());
  if (!helper)
    return false;
  m_context = context.get();
  m_helper = helper;
  return installViewportReactors();
}

// Runs once module, device, helper and surface are set, since m_helper and m_surface are used
// unchecked. Model and device learn of the surface before background, borders and size are
// applied.
void KvGsLayout::finishCreation() {
  if (KvixGsModel* model = this->model()) {
    model->setDevice(m_device);
    model->setSurface(m_surface);
  }
  if (auto* traditional = kvrxCast<KvGsBaseTraditionalDevice>(m_device)) {
    traditional->setDrawingSurface(m_surface);
    traditional->setGsModel(m_helper->gsModel());
  }
  applyBackground(false);
  refreshViewBorders();
  m_helper->onSize(m_surface->getClientRect());
  applyPlotStyleTable();
  // The object that carries the viewports: the layout object of a paper-space layout, the viewport table of
  // model space.
  auto reactor = createByName<KvGsLayoutReactor>(L"KvGsLayoutReactor");
  // Without the reactor class the layout is complete but does not watch its viewport object.
  if (!reactor)
    return;
  KvDbDatabase* database = m_surface->database();
  // Paper space watches its own layout object. Model space watches the database's viewport table,
  // or a null id when there is no database.
  const KvDbObjectId target = isPaperSpace() ? layoutId() : database ? database->viewportTableId() : KvDbObjectId();
  m_layoutReactor = reactor.get();
  // The member is a plain pointer, so it takes its own reference before the local smart pointer
  // drops its one; releaseReactors gives it back.
  kvrxAddRef(m_layoutReactor);
  m_layoutReactor->attach(this, target);
}

// Cuts the layout off from its surface but keeps device and helper. Afterwards isCurrent answers
// false, and eraseView no longer asks for decorations to be placed.
void KvGsLayout::leaveSurface() {
  releaseReactors();
  if (KvixGsModel* model = this->model())
    model->leaveLayout();
  m_surface = nullptr;
}

// A null view or id, or an unregistered reactor class, leaves the viewport unwatched without a
// report. viewForViewport and reactorIndexOfViewport then do not find it.
void KvGsLayout::watchViewport(KvGsView* view, const KvDbObjectId& viewportId) {
  if (!view || viewportId.isNull())
    return;
  auto reactor =
      createByName<KvGsViewportReactor>(isPaperSpace() ? L"KvGsPSViewportReactor" : L"KvGsMSViewportReactor");
  if (!reactor)
    return;
  reactor->attachTo(this, view, viewportId);
  // This reference belongs to the list and is given back by eraseView or releaseReactors.
  kvrxAddRef(reactor.get());
  m_viewportReactors.push_back(reactor.get());
}

// The index is a position in the reactor list, so it shifts when eraseView removes an earlier
// entry; -1 means the viewport is not watched.
int32_t KvGsLayout::reactorIndexOfViewport(const KvDbObjectId& viewportId) const {
  for (size_t i = 0; i < m_viewportReactors.size(); ++i) {
    if (m_viewportReactors[i]->viewportId() == viewportId)
      return static_cast<int32_t>(i);
  }
  return -1;
}

void KvGsLayout::eraseView(KvGsView* view) {
  if (!view || !m_helper)
    return;
  // The reactor goes before the view, since it holds a pointer to the view that is about to be
  // erased.
  auto found = std::find_if(m_viewportReactors.begin(), m_viewportReactors.end(),
                            [view](const KvGsViewportReactor* r) { return r->view() == view; });
  if (found != m_viewportReactors.end()) {
    KvGsViewportReactor* reactor = *found;
    m_viewportReactors.erase(found);
    reactor->detach(this);
    kvrxRelease(reactor);
  }
  // Read before the erase and kept by pointer. Erasing the second of three views while the first
  // is active makes the first active again; erasing the active view itself passes the role to the
  // first one left, if there is one.
  KvGsView* active = activeView();
  m_helper->erase(view);
  if (active != view)
    m_helper->makeViewActive(active);
  else if (m_helper->numViews() > 0)
    m_helper->makeViewActive(m_helper->viewAt(0));
  if (m_surface)
    m_surface->updateSystemTransients(KvGsSystemTransientAction::kPlaceDecorations);
}

// Holds at most one id, the one viewportIdAtPoint finds, and is empty when that id is not valid.
std::vector<KvDbObjectId> KvGsLayout::viewportIdsAtPoint(double x, double y) const {
  std::vector<KvDbObjectId> ids;
  const KvDbObjectId id = viewportIdAtPoint(x, y);
  if (id.isValid())
    ids.push_back(id);
  return ids;
}

bool KvGsLayout::isCurrent() const { return m_surface && m_surface->currentLayout() == this; }

// Null without a helper, and also when the helper's model is of another class, so callers test the
// result.
KvixGsModel* KvGsLayout::model() const { return m_helper ? kvrxCast<KvixGsModel>(m_helper->gsModel()) : nullptr; }

KvDbObjectId KvGsLayout::layoutId() const {
  return m_helper ? KvDbObjectId(static_cast<KvDbStub*>(m_helper->layoutId())) : KvDbObjectId();
}

// Empty when the layout object cannot be reached, for instance without a helper.
std::wstring KvGsLayout::layoutName() const {
  std::wstring name;
  if (const auto* layout = kvdbPeekObject<KvDbLayout>(layoutId()))
    layout->getLayoutName(name);
  return name;
}

KvGsView* KvGsLayout::viewForViewport(const KvDbObjectId& viewportId) const {
  for (const KvGsViewportReactor* reactor : m_viewportReactors) {
    if (reactor->viewportId() == viewportId)
      return reactor->view();
  }
  return nullptr;
}

uint32_t KvGsLayout::backgroundColor() const { return CJnSystem::instance()->displayColors()->backgroundColor(0); }

void KvGsLayout::setBorderSettings(int32_t activeWeight, int32_t lockedWeight, int32_t lockedColorIndex) {
  m_activeBorderWeight = activeWeight;
  m_lockedBorderWeight = lockedWeight;
  m_lockedBorderColorIndex = lockedColorIndex;
}

bool KvGsLayout::blockExtents(const KvDbObjectId& blockId, KvGeExtents3d& extents, bool real) const {
  const auto* block = kvdbPeekObject<KvDbBlockTableRecord>(blockId, true);
  if (!block)
    return false;
  // The block's node in this layout's model (the drawable's accessory holds the node of one model only).
  auto* model = m_helper ? kvrxCast<KvGsBaseModel>(m_helper->gsModel()) : nullptr;
  auto* node = model ? KvGsContainerNode::cast(model->drawableGsNode(block)) : nullptr;
  if (!node)
    return false;
  // The children's extents as the active view drew them; without an active view nothing was drawn. (real asks for
  // the same: the container keeps no extents of its own beside its views'.)
  auto* view = kvrxCast<KvGsViewImpl>(activeView());
  if (!view || !node->realExtents(view->localViewportId(m_helper->gsModel()), extents))
    return false;
  // realExtents has already been given the caller's box at this point, so its contents count only
  // when the answer is true.
  return extents.isValidExtents();
}

// Answers true only when a table was loaded; false also covers the ordinary case of plot styles
// being switched off. Needs the context and helper, so finishCreation calls it after both are
// stored.
bool KvGsLayout::applyPlotStyleTable() {
  if (!m_context || !m_helper || layoutId().isErased())
    return false;
  try {
    KvSmartPtr<KvDbLayout> layout = kvdbOpenObjectAs<KvDbLayout>(layoutId());
    if (!layout)
      return false;
    // Dropped before the new choice is made, so that switched-off styles, an empty name or a file
    // that is not found leave no former table in force.
    m_context->releasePlotStyleTable();
    // Plotting and display have separate switches in the layout: a context that generates a plot
    // obeys the first, others the second.
    const bool show = m_context->isPlotGeneration() ? layout->plotPlotStyles() : layout->showPlotStyles();
    std::wstring name;
    if (show)
      layout->getCurrentStyleSheet(name);
    layout->close();
    if (name.empty())
      return false;
    const KvDbHostApplicationServices* host = kvdbHostApplicationServices();
    const std::wstring path =
        host ? host->findFile(name.c_str(), nullptr, KvDb::FindFileHint::kPlotStyleFile) : std::wstring();
    return !path.empty() && m_context->loadPlotStyleTable(path.c_str());
  } catch (const KvError&) {
    // An error during the load must not leave part of a table in the context.
    m_context->releasePlotStyleTable();
    return false;
  }
}

bool KvGsLayout::layoutBlockNodeQuery(KvGeExtents3d& extents) const {
  if (!m_helper || !m_surface)
    return false;
  KvDbObjectPtr block = m_surface->openLayoutBlockRecord(layoutId());
  if (!block)
    return false;
  // The block as the active view drew it.
  const auto* view = kvrxCast<KvGsBaseTraditionalView>(activeView());
  // Starts as an inverted box, with its minimum above its maximum. In a box grown by minimum and
  // maximum, a first point (5, 5, 5) would become both corners.
  KvGeExtents3d found(KvGePoint3d(1e20, 1e20, 1e20), KvGePoint3d(-1e20, -1e20, -1e20));
  const bool known = view && view->drawableNodeExtents(block.get(), found);
  // Closed before the result is tested, so both outcomes leave the block closed.
  block->close();
  if (!known)
    return false;
  // The caller's box is written only on success and keeps its old value otherwise.
  extents = found;
  return true;
}

// Answers false when there is no model to suspend. A repeated call skips the steps that cut the
// model's links but still releases the helper's cache.
bool KvGsLayout::suspendModelGraphics() {
  KvixGsModel* model = this->model();
  if (!model)
    return false;
  if (!model->isSuspended()) {
    model->setSuspended(true);
    model->cutDrawableLinks();
    model->setTemporaryFile(L"");
    model->resetLinkCount();
  }
  // No check of m_helper is needed, because model() gives a model only through it.
  if (m_surface && m_surface->database())
    m_helper->releaseCache();
  return true;
}

void KvGsLayout::setModelNotify(bool on) {
  if (KvixGsModel* model = this->model())
    model->setEnableNotify(on);
}

bool KvGsLayout::isModelNotifyEnabled() const {
  KvixGsModel* model = this->model();
  // Without a model notification counts as enabled, although setModelNotify has no effect in that
  // state.
  return model ? model->isEnableNotify() : true;
}
