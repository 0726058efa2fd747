// Construction, the window, destruction, and the operations that only pass a host request on to the current
// layout, its device or its views.
#include "surface/KvGsDrawingSurface.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/KvDbNames.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/KvEditor.h"
#include "model/contexts/KvGiGraphicContext.h"
#include "kvcore/CJnHostAppService.h"
#include "layouts/KvGsLayout.h"
#include "layouts/KvGsLayoutReactor.h"
#include "model/gsmodel/KvixGsModel.h"
#include "util/KvScopedValue.h"

// Construction makes no window and no layout. Until attachWindow succeeds in making one, the
// queries below answer with null, false or a default value, and the setters that need a device do
// nothing.
KvGsDrawingSurface::KvGsDrawingSurface(KvixGraphicsManager* owner, bool shaderModule)
    : m_owner(owner),
      m_immediateUpdate(!shaderModule),
      m_shaderModule(shaderModule),
      m_freeMemory(&kvReadFreePhysicalMemoryMiB) {
  // The reactor keeps a plain pointer to this surface, which is why the destructor both unhooks it
  // and makes it forget its owner.
  m_transientReactor = KvRxObjectImpl<GsTransientObjectReactor>::createObject(this);
  if (KvEditor* editor = KvEditor::registered())
    editor->addReactor(m_transientReactor.get());
  createSurfaceDecorations();
  createScreenLens();
}

// The notifiers are cut off before the layouts are released: first the editor's reactor, then the
// layout manager's. Otherwise a notice could arrive while the layouts are being taken apart.
KvGsDrawingSurface::~KvGsDrawingSurface() {
  releaseCursorClip();
  // The editor may outlive the surface: it must not keep a reactor that calls back into a surface that is gone.
  if (m_transientReactor) {
    if (KvEditor* editor = KvEditor::registered())
      editor->removeReactor(m_transientReactor.get());
    m_transientReactor->forgetOwner();
  }
  dropOwnedTransients();
  removeLayoutManagerReactor();
  releaseLayouts();
}

void KvGsDrawingSurface::attachWindow(void* window, KvDbDatabase* database) {
  if (!window || !database)
    return;
  m_database = database;
  m_window = window;
  // This device context is given back by detach, which needs the window handle for it.
  m_windowDC = GetDC(static_cast<HWND>(window));
  RECT client{};
  GetClientRect(static_cast<HWND>(window), &client);
  // The arguments run left, right, top, bottom, unlike the field order of a Windows RECT.
  m_clientRect = KvGsDCRect(client.left, client.right, client.top, client.bottom);
  // Both sides must exceed 1 pixel: an 800 by 600 client area counts as a size, a 0 by 0 or 1 by 1
  // one does not. The first layout is created either way.
  m_hasSize = std::abs(client.right - client.left) > 1 && std::abs(client.top - client.bottom) > 1;
  createFirstLayout();
}

void KvGsDrawingSurface::createFirstLayout() {
  if (KvGsLayout::createForSurface(this)) {
    addLayoutManagerReactor();
    // Comes after the layout exists, since the system transients are added to a device and the
    // device is reached through the current layout.
    updateSystemTransients(KvGsSystemTransientAction::kReAddAll);
  }
}

void KvGsDrawingSurface::addLayoutManagerReactor() {
  CJnHostAppService* host = CJnHostAppService::get();
  // A second call while a reactor is attached does nothing, so the host gets this surface's
  // reactor only once.
  if (m_layoutManagerReactor || !host || !m_database)
    return;
  KvRxClass* cls = kvrxFindKvRxClass(L"KvGsLayoutManagerReactor");
  // The class is looked up by name at run time. The smart pointer takes over the reference that
  // create() returned instead of adding one; if the class is not registered, the function ends
  // without a reactor.
  KvRxObjectPtr made(cls ? cls->create() : nullptr, kKvRxObjAttach);
  auto* reactor = kvrxCast<KvGsLayoutManagerReactor>(made.get());
  if (!reactor)
    return;
  // Set before the host learns of the reactor, so that a notice arriving during registration
  // already finds its surface.
  reactor->setSurface(this);
  host->addLayoutManagerReactor(m_database, reactor);
  // The surface's own reference; the smart pointer above gives up its one when the function ends.
  // removeLayoutManagerReactor releases this one.
  kvrxAddRef(reactor);
  m_layoutManagerReactor = reactor;
}

void KvGsDrawingSurface::removeLayoutManagerReactor() {
  auto* reactor = static_cast<KvGsLayoutManagerReactor*>(m_layoutManagerReactor);
  if (!reactor)
    return;
  // Cleared before the host is called, so a nested call finds nothing left to remove and the
  // reference is released once.
  m_layoutManagerReactor = nullptr;
  if (CJnHostAppService* host = CJnHostAppService::get(); host && m_database)
    host->removeLayoutManagerReactor(m_database, reactor);
  // The host or others may still hold the reactor after our release, so it has to lose its pointer
  // to the surface first.
  reactor->setSurface(nullptr);
  kvrxRelease(reactor);
}

void KvGsDrawingSurface::recreateDevice(bool shaderModule) {
  dropOwnedTransients();
  clearAllTransients();
  // Draw hooks live on the device, which goes with the layouts, so they are copied out before
  // releaseLayouts and added to the new device in the same order. The layout manager's reactor
  // stays attached throughout, as it belongs to the surface and the database, not to a layout.
  const int32_t hooks = numDrawHooks();
  std::vector<DrawHook> saved;
  for (int32_t i = 0; i < hooks; ++i)
    saved.push_back(drawHookAt(i));
  releaseLayouts();
  // Switched between teardown and creation: the old layouts leave under the value they were made
  // with, and the new one is made under the new value.
  m_shaderModule = shaderModule;
  if (KvGsLayout::createForSurface(this)) {
    for (DrawHook hook : saved)
      addDrawHook(hook);
    updateSystemTransients(KvGsSystemTransientAction::kReAddAll);
  }
}

void KvGsDrawingSurface::releaseLayouts() {
  // Emptied first, so that a layout going away sees no current layout of this surface. A layout held elsewhere
  // outlives the surface: it and its model are told to forget it.
  std::vector<KvGsLayout*> layouts;
  layouts.swap(m_layouts);
  for (KvGsLayout* layout : layouts) {
    if (!layout)
      continue;
    // The manager comes off and the layout forgets the surface while our reference still keeps the
    // layout alive; the release comes last because it may destroy it.
    detachTransientManager(layout);
    layout->leaveSurface();
    kvrxRelease(layout);
  }
}

void KvGsDrawingSurface::detach() {
  if (m_window && m_windowDC)
    ReleaseDC(static_cast<HWND>(m_window), static_cast<HDC>(m_windowDC));
  m_windowDC = nullptr;
  m_window = nullptr;
  // Needs m_database to reach the host, so the database pointer is cleared only at the end of the
  // function.
  removeLayoutManagerReactor();
  releaseLayouts();
  m_database = nullptr;
}

void KvGsDrawingSurface::release() {
  // The window's device context is given back here, before the object deletes itself. The surface
  // must therefore have been created with new, and the caller's pointer is dead afterwards.
  detach();
  delete this;
}

// The front of the list is the current layout, so the order of m_layouts carries meaning:
// inserting C in front of A, B makes C current, while appending C leaves A current.
KvGsLayout* KvGsDrawingSurface::currentLayout() const { return m_layouts.empty() ? nullptr : m_layouts.front(); }

KvGsLayout* KvGsDrawingSurface::layoutAt(int32_t index) const {
  // A bad index throws here, whereas the lookups around it answer a missing layout with null.
  if (index < 0 || index >= numLayouts())
    throw KvError(Kvix::eInvalidIndex);
  return m_layouts[index];
}

void KvGsDrawingSurface::insertLayoutAtFront(KvGsLayout* layout) {
  attachTransientManager(layout);
  // The list holds one reference to each layout, which releaseLayouts gives back.
  kvrxAddRef(layout);
  m_layouts.insert(m_layouts.begin(), layout);
}

void KvGsDrawingSurface::appendLayout(KvGsLayout* layout) {
  attachTransientManager(layout);
  kvrxAddRef(layout);
  m_layouts.push_back(layout);
}

KvGsModel* KvGsDrawingSurface::currentModel() const {
  KvGsLayout* layout = currentLayout();
  return layout && layout->helper() ? layout->helper()->gsModel() : nullptr;
}

KvGsDevice* KvGsDrawingSurface::device() const {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->device() : nullptr;
}

KvGsBaseDevice* KvGsDrawingSurface::baseDevice() const {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->device() : nullptr;
}

void KvGsDrawingSurface::setClientRect(const KvGsDCRect& rect) {
  // The host's bottom-up form is converted here, once; the layouts and their devices see the normalised one.
  m_clientRect = rect.normalized();
  m_hasSize = m_clientRect.width() > 1 && m_clientRect.height() > 1;
  // A collapsed window, such as one of 0 by 0, is remembered in m_clientRect but not passed on, so
  // the layouts keep the last usable size.
  if (!m_enabled || m_layouts.empty() || !m_hasSize)
    return;
  // While the layouts resize, a nested call to this method stops at the check above after storing
  // its rectangle, so resizing cannot recurse. The old value returns when the scope ends.
  KvScopedValue<bool> held(m_enabled, false);
  for (KvGsLayout* layout : m_layouts) {
    if (layout)
      layout->onSize(m_clientRect);
  }
}

bool KvGsDrawingSurface::activateViewportById(const KvDbObjectId& id) {
  KvGsLayout* layout = currentLayout();
  return layout && layout->activateViewportById(id);
}

bool KvGsDrawingSurface::activateViewportAtPoint(const KvGePoint2d& p) {
  KvGsLayout* layout = currentLayout();
  return layout && layout->activateViewportAtPoint(p.x, p.y);
}

KvDbObjectId KvGsDrawingSurface::activeViewportId() const {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->activeViewportId() : KvDbObjectId();
}

bool KvGsDrawingSurface::activateView(KvGsView* view) {
  KvGsLayout* layout = currentLayout();
  // A null view is refused here; in isPointInView and the matrix queries null stands for the
  // active view.
  return view && layout && layout->activateView(view);
}

KvGsView* KvGsDrawingSurface::activeView() const {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->activeView() : nullptr;
}

int32_t KvGsDrawingSurface::activeViewportNumber() const {
  const KvDbObjectId id = activeViewportId();
  // The answer is -1 when there is no active viewport or its object cannot be opened; an object of
  // another class throws instead.
  if (!id.isValid())
    return -1;
  KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(id, KvDb::OpenMode::kForRead, false);
  if (!object)
    return -1;
  // Model space shows tiled viewport records, paper space viewport entities; both carry the number.
  std::optional<int32_t> number;
  if (const auto* viewport = kvrxCast<KvDbViewport>(object.get()))
    number = viewport->number();
  else if (const auto* record = kvrxCast<KvDbViewportTableRecord>(object.get()))
    number = record->number();
  // Closed before the check, so the object is not left open when the exception is thrown. The
  // optional tells "wrong class" apart from any stored number, -1 included.
  object->close();
  if (!number)
    throw KvError_NotThatKindOfClass(object->isA()->name(), KvDbViewport::desc()->name());
  return *number;
}

KvGsView* KvGsDrawingSurface::viewForViewportNumber(int32_t number) const {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->viewForViewportNumber(number) : nullptr;
}

KvGsView* KvGsDrawingSurface::viewForViewport(const KvDbObjectId& id) const {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->viewForViewport(id) : nullptr;
}

KvGsView* KvGsDrawingSurface::overallView() const {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->overallView() : nullptr;
}

KvGsView* KvGsDrawingSurface::innerActiveView() const {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->innerActiveView() : nullptr;
}

KvDbObjectId KvGsDrawingSurface::viewportIdAtPoint(const KvGePoint2d& p) const {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->viewportIdAtPoint(p.x, p.y) : KvDbObjectId();
}

bool KvGsDrawingSurface::isPointInView(const KvGePoint2d& p, KvGsView* view) const {
  auto* impl = kvrxCast<KvGsViewImpl>(view ? view : activeView());
  // The cast cuts the fraction off towards zero: 10.9 tests pixel 10, and -0.5 tests pixel 0.
  return impl && impl->isPointInViewport(static_cast<int>(p.x), static_cast<int>(p.y));
}

bool KvGsDrawingSurface::hasNon2dView() const {
  KvGsLayout* layout = currentLayout();
  KvGsLayoutHelper* helper = layout ? layout->helper() : nullptr;
  // The helper is tested in the loop condition, so a surface without a layout or helper falls
  // through to false.
  for (int i = 0; helper && i < helper->numViews(); ++i) {
    if (helper->viewAt(i)->mode() != KvGsView::k2DOptimized)
      return true;
  }
  return false;
}

KvDbObjectPtr KvGsDrawingSurface::openLayoutBlockRecord(const KvDbObjectId& layoutId) const {
  KvSmartPtr<KvDbLayout> layout = kvdbOpenObjectAs<KvDbLayout>(layoutId, KvDb::OpenMode::kForRead, true);
  if (!layout)
    return nullptr;
  // The block's id is copied out before the layout is closed. The block record itself is handed
  // back open for read.
  const KvDbObjectId blockId = layout->getBlockTableRecordId();
  layout->close();
  if (blockId.isNull())
    return nullptr;
  return KvDbObjectIdImpl::safeOpenObject(blockId, KvDb::OpenMode::kForRead, false);
}

bool KvGsDrawingSurface::layoutBlockNodeQuery(KvGeExtents3d& extents) const {
  KvGsLayout* layout = currentLayout();
  return layout && layout->layoutBlockNodeQuery(extents);
}

KvDbObjectId KvGsDrawingSurface::currentLayoutId() const {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->layoutId() : KvDbObjectId();
}

bool KvGsDrawingSurface::isCurrentLayoutNamed(const std::wstring& name) const {
  KvGsLayout* layout = currentLayout();
  return layout && kvdbNamesEqual(layout->layoutName(), name);
}

std::wstring KvGsDrawingSurface::currentLayoutName() const {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->layoutName() : std::wstring();
}

void KvGsDrawingSurface::setTransientView(KvGsView* view, KvGiDrawable* drawable) {
  if (KvGsLayout* layout = currentLayout())
    layout->setTransientView(view, drawable);
  // The redraw is posted even when there was no layout to take the view.
  postRedraw(nullptr, 1, false);
}

void KvGsDrawingSurface::setTransientActiveViewOnly(KvGiDrawable* drawable, bool activeOnly) {
  if (KvGsLayout* layout = currentLayout())
    layout->setTransientActiveViewOnly(drawable, activeOnly);
  postRedraw(nullptr, 1, false);
}

// The real-time pan and jig states are kept by the current device, not by the surface. Setting
// them without a device is lost, and they read false then.
void KvGsDrawingSurface::setRtPan(bool on) {
  if (KvGsBaseDevice* device = baseDevice())
    device->setRtpan(on);
}

bool KvGsDrawingSurface::isRtPan() const {
  KvGsBaseDevice* device = baseDevice();
  return device && device->isRtpan();
}

void KvGsDrawingSurface::setRtPanCenter(const KvGsDCPoint& point) {
  if (KvGsBaseDevice* device = baseDevice())
    device->setRtpanCenter(point);
}

void KvGsDrawingSurface::setRtPanTo(const KvGsDCPoint& point) {
  if (KvGsBaseDevice* device = baseDevice())
    device->setRtpanTo(point);
}

void KvGsDrawingSurface::setRtJig(bool on) {
  KvGsBaseDevice* device = baseDevice();
  if (!device)
    return;
  device->setRtJig(on);
  // Ending a jig puts the centre back to the origin, so the next one does not start from the last
  // one's point.
  if (!on)
    device->setRtJigCenter(KvGePoint3d::kOrigin);
}

bool KvGsDrawingSurface::isRtJig() const {
  KvGsBaseDevice* device = baseDevice();
  return device && device->isRtJig();
}

void KvGsDrawingSurface::setRtJigCenter(const KvGePoint3d& point) {
  if (KvGsBaseDevice* device = baseDevice())
    device->setRtJigCenter(point);
}

void KvGsDrawingSurface::setRtJigTo(const KvGePoint3d& point) {
  if (KvGsBaseDevice* device = baseDevice())
    device->setRtJigTo(point);
}

void KvGsDrawingSurface::setRtDisplay(bool on) {
  KvGsLayout* layout = currentLayout();
  KvGsBaseDevice* device = baseDevice();
  if (!layout || !device)
    return;
  // The state is kept twice, on the device and as a host flag in the layout's context, and the two
  // must change together. isRtDisplay reads the device's copy.
  device->setRtdisplay(on);
  if (KvGiGraphicContext* context = layout->context())
    context->setHostFlag(KvGiDefaultContextEx::kRealTimeDisplay, on);
}

bool KvGsDrawingSurface::isRtDisplay() const {
  KvGsBaseDevice* device = baseDevice();
  return device && device->isRtdisplay();
}

void KvGsDrawingSurface::setDeviceFlag(bool on) {
  // Only a traditional device carries this flag; with another kind of device the call has no
  // effect and deviceFlag reads false.
  if (auto* device = kvrxCast<KvGsBaseTraditionalDevice>(baseDevice()))
    device->setDeviceFlag(on);
}

bool KvGsDrawingSurface::deviceFlag() const {
  auto* device = kvrxCast<KvGsBaseTraditionalDevice>(baseDevice());
  return device && device->deviceFlag();
}

void KvGsDrawingSurface::setContextValue(uint32_t value) {
  KvGsLayout* layout = currentLayout();
  if (KvGiGraphicContext* context = layout ? layout->context() : nullptr)
    context->setReactorValue(value);
}

uint32_t KvGsDrawingSurface::contextValue() const {
  KvGsLayout* layout = currentLayout();
  KvGiGraphicContext* context = layout ? layout->context() : nullptr;
  // 0 is also the answer when there is no context, so it does not prove that a value was set.
  return context ? context->reactorValue() : 0;
}

void KvGsDrawingSurface::setNotifyEnabled(bool on) {
  // Goes to every layout of the surface, while isNotifyEnabled asks only the current one and
  // answers true without a layout.
  for (KvGsLayout* layout : m_layouts) {
    if (layout)
      layout->setModelNotify(on);
  }
}

bool KvGsDrawingSurface::isNotifyEnabled() const {
  KvGsLayout* layout = currentLayout();
  return layout ? layout->isModelNotifyEnabled() : true;
}

KvGeMatrix3d KvGsDrawingSurface::viewingMatrix(KvGsView* view) const {
  KvGsView* v = view ? view : activeView();
  // Even a view passed in by the caller yields the default matrix when the surface has no layout.
  return v && hasLayout() ? v->viewingMatrix() : KvGeMatrix3d();
}

KvGeMatrix3d KvGsDrawingSurface::worldToDeviceMatrix(KvGsView* view) const {
  KvGsView* v = view ? view : activeView();
  return v && hasLayout() ? v->worldToDeviceMatrix() : KvGeMatrix3d();
}

void KvGsDrawingSurface::setLayoutOption(uint8_t value) {
  // Stored first, so the value is kept even when there is no current layout to receive it.
  m_layoutOption = value;
  if (KvGsLayout* layout = currentLayout())
    layout->setOption(static_cast<uint16_t>(value));
}

void KvGsDrawingSurface::addDrawHook(DrawHook hook) {
  // The hook belongs to the current device, so recreateDevice has to carry the hooks over to the
  // next one.
  if (KvGsBaseDevice* device = baseDevice())
    device->addDrawHook(hook);
}

void KvGsDrawingSurface::removeDrawHook(DrawHook hook) {
  if (KvGsBaseDevice* device = baseDevice())
    device->removeDrawHook(hook);
}

int32_t KvGsDrawingSurface::numDrawHooks() const {
  KvGsBaseDevice* device = baseDevice();
  return device ? device->numDrawHooks() : 0;
}

IKvixDrawingSurface::DrawHook KvGsDrawingSurface::drawHookAt(int32_t index) const {
  KvGsBaseDevice* device = baseDevice();
  return device ? device->getDrawHook(index) : nullptr;
}

// The two directions return different things. From 0x5, switching 0x2 on returns the new flags,
// 0x7; switching 0x1 off again returns the flags as they were before, 0x7, while 0x6 is stored.
uint32_t KvGsDrawingSurface::setFlags(uint32_t mask, bool on) {
  const uint32_t before = m_modifiedFlags;
  if (on) {
    m_modifiedFlags |= mask;
    return m_modifiedFlags;
  }
  m_modifiedFlags &= ~mask;
  return before;
}
