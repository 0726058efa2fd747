// Creation and release of a layout's graphics, its lookups and the suspension of its model while it is cached.
#include "layouts/KvGsLayout.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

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

KVGS_DEFINE_MEMBERS(KvGsLayout);

namespace {

// How context and device are told how TrueType text is drawn (outlines as polygons).
constexpr bool kTtfPolyDraw = true;

template <class T>
KvSmartPtr<T> createByName(const wchar_t* name) {
  KvRxClass* cls = kvrxFindKvRxClass(name);
  if (!cls)
    return nullptr;
  KvRxObjectPtr object(cls->create(), kKvRxObjAttach);
  return KvSmartPtr<T>::cast(object.get());
}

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
  return device;
}

}  // namespace

KvGsLayout::~KvGsLayout() {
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

KvGsLayout* KvGsLayout::createForSurface(KvGsLayoutHost* surface) {
  if (!surface)
    return nullptr;
  const bool shader = surface->isGles2Module();
  KvGsBaseDevice* device = createWindowDevice(surface, shader);
  if (!device)
    return nullptr;
  auto context = createByName<KvGiGraphicContext>(L"KvGiGraphicContext");
  if (!context) {
    kvrxRelease(device);
    return nullptr;
  }
  context->setDatabase(surface->database());
  context->setTtfPolyDrawMode(kTtfPolyDraw);
  // The database's own graphics node belongs to no layout's model.
  kvdbSetDatabaseGsNode(surface->database(), nullptr);
  KvGsLayoutHelper* helper = KvDbGsManager::setupActiveLayoutViews(device, context.get());
  if (!helper) {
    kvrxRelease(device);
    return nullptr;
  }
  const bool modelSpace = helper->isModelSpace();
  // Only the model-space kind is built; a paper-space layout gets no graphics of its own yet.
  KvSmartPtr<KvGsLayout> layout;
  if (modelSpace)
    layout = createByName<KvGsLayout>(L"KvGsModelSpaceLayout");
  auto* traditional = kvrxCast<KvGsBaseTraditionalDevice>(device);
  if (!layout) {
    kvrxRelease(helper);
    kvrxRelease(device);
    return nullptr;
  }
  if (traditional)
    traditional->setLayoutKind(KvGsBaseTraditionalDevice::LayoutKind::kModelSpace);
  layout->m_shader = shader;
  layout->m_context = context.get();
  layout->m_module = kvgsServingModule(shader);
  layout->m_device = device;
  layout->m_helper = helper;
  layout->m_surface = surface;
  if (!layout->installViewportReactors())
    return nullptr;
  if (KvixGsModel* model = layout->model()) {
    model->setDevice(device);
    model->setSurface(surface);
  }
  if (traditional) {
    traditional->setDrawingSurface(surface);
    traditional->setGsModel(helper->gsModel());
  }
  layout->applyBackground(false);
  layout->refreshViewBorders();
  helper->onSize(surface->getClientRect());
  layout->applyPlotStyleTable();
  if (!surface->database())
    return nullptr;
  layout->setBorderSettings(surface->activeBorderWeight(), surface->lockedBorderWeight(),
                            surface->lockedBorderColorIndex());
  surface->insertLayoutAtFront(layout.get());
  return layout.get();
}

void KvGsLayout::leaveSurface() {
  if (KvixGsModel* model = this->model())
    model->leaveLayout();
  m_surface = nullptr;
}

bool KvGsLayout::isCurrent() const { return m_surface && m_surface->currentLayout() == this; }

KvixGsModel* KvGsLayout::model() const { return m_helper ? kvrxCast<KvixGsModel>(m_helper->gsModel()) : nullptr; }

KvDbObjectId KvGsLayout::layoutId() const {
  return m_helper ? KvDbObjectId(static_cast<KvDbStub*>(m_helper->layoutId())) : KvDbObjectId();
}

std::wstring KvGsLayout::layoutName() const {
  std::wstring name;
  if (const auto* layout = kvdbPeekObject<KvDbLayout>(layoutId()))
    layout->getLayoutName(name);
  return name;
}

KvGsView* KvGsLayout::viewForViewport(const KvDbObjectId& viewportId) const {
  if (!m_helper || !viewportId.isValid())
    return nullptr;
  for (int i = 0; i < m_helper->numViews(); ++i) {
    auto* view = kvrxCast<KvGsViewImpl>(m_helper->viewAt(i));
    if (view && view->getClientViewInfo().viewportObjectId == viewportId.impl())
      return view;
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
  return extents.isValidExtents();
}

bool KvGsLayout::applyPlotStyleTable() {
  if (!m_context || !m_helper || layoutId().isErased())
    return false;
  try {
    KvSmartPtr<KvDbLayout> layout = kvdbOpenObjectAs<KvDbLayout>(layoutId());
    if (!layout)
      return false;
    m_context->releasePlotStyleTable();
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
  const KvDbObjectId blockId(static_cast<KvDbStub*>(block->id()));
  block->close();
  KvGeExtents3d found(KvGePoint3d(1e20, 1e20, 1e20), KvGePoint3d(-1e20, -1e20, -1e20));
  if (!blockExtents(blockId, found, true))
    return false;
  extents = found;
  return true;
}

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
  return model ? model->isEnableNotify() : true;
}
