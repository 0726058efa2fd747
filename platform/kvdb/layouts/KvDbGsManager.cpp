// Layout set-up for the graphics system, and the link that tells a layout's model of every change in its database.
#include "kvdb/layouts/KvDbGsManager.h"

#include <cwchar>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/KvGsClientViewInfo.h"
#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/tables/KvDbLinetypeTableRecord.h"
#include "kvdb/KvDbNames.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"

namespace {

// The clear colours of a view: the device's background, or the background of the palette.
constexpr int kClearWithPaletteBackground = 2;

// Tells a model of the objects that enter, change or leave its database: entities with the block record that holds
// them as parent, everything else (layers, viewports, layouts) without one.
class ModelLink : public KvDbDatabaseReactor {
 public:
  ModelLink(KvDbDatabase* database, KvGsModel* model) : m_database(database), m_model(model) {}

  void detach() {
    if (m_database)
      m_database->removeReactor(this);
    m_database = nullptr;
    m_model = nullptr;
  }

  void objectAppended(const KvDbDatabase*, const KvDbObject* object) override {
    if (m_model)
      m_model->onAdded(drawable(object), parentOf(object));
  }
  // An erased object's closing is no change the model should draw. A linetype's pattern may dash any entity.
  void objectModified(const KvDbDatabase*, const KvDbObject* object) override {
    if (!m_model || object->isErased())
      return;
    if (kvrxCast<KvDbLinetypeTableRecord>(object))
      m_model->invalidate(KvGsModel::kInvalidateLinetypes);
    else
      m_model->onModified(drawable(object), parentOf(object));
  }
  // A property set by name: the views decide by its descriptor what to draw again (an attribute's text, for one,
  // rebuilds the block reference that owns it).
  void objectPropertyModified(const KvDbDatabase*, const KvDbObject* object, const KvRxPropDesc* property) override {
    if (m_model && !object->isErased())
      m_model->onPropertyModified(object->objectId().impl(), property);
  }
  // The drawing's linetype scales change the dashes of every line drawn in a linetype.
  void headerSysVarChanged(const KvDbDatabase*, const wchar_t* name) override {
    if (m_model && name && (std::wcscmp(name, L"LTSCALE") == 0 || std::wcscmp(name, L"PSLTSCALE") == 0))
      m_model->invalidate(KvGsModel::kInvalidateLinetypes);
  }
  void objectErased(const KvDbDatabase*, const KvDbObject* object, bool erased) override {
    if (!m_model)
      return;
    if (erased)
      m_model->onErased(drawable(object), parentOf(object));
    else
      m_model->onAdded(drawable(object), parentOf(object));
  }
  void goodbye(const KvDbDatabase*) override {
    m_database = nullptr;
    m_model = nullptr;
  }

 private:
  static KvGiDrawable* drawable(const KvDbObject* object) { return const_cast<KvDbObject*>(object); }
  static KvGiDrawable* parentOf(const KvDbObject* object) {
    if (!kvrxCast<KvDbEntity>(object))
      return nullptr;
    return const_cast<KvDbBlockTableRecord*>(kvdbPeekObject<KvDbBlockTableRecord>(object->ownerId(), true));
  }

  KvDbDatabase* m_database;
  KvGsModel* m_model;  // owned by the helper that owns this link
};

// The helpers that the set-up answers: the framework's, plus the link of their model, cut when they go.
template <class Helper>
class LinkedHelper : public KvRxObjectImpl<Helper> {
 public:
  LinkedHelper(KvGsDevice* device, KvGiObjectId layoutId, KvSmartPtr<KvGsModel> model, KvDbDatabase* database)
      : KvRxObjectImpl<Helper>(device, layoutId, model),
        m_link(KvRxObjectImpl<ModelLink>::createObject(database, model.get())) {
    database->addReactor(m_link.get());
  }
  ~LinkedHelper() override { m_link->detach(); }

 private:
  KvSmartPtr<ModelLink> m_link;
};

// Floating viewports follow the overall view: before every update each takes its place on the sheet as the overall
// view shows it now (after a zoom, a pan or a new window size of the host).
class PaperHelper : public LinkedHelper<KvGsPaperLayoutHelper> {
 public:
  using LinkedHelper<KvGsPaperLayoutHelper>::LinkedHelper;
  void update(KvGsDCRect* updatedRect) override;
};

KvSmartPtr<KvGiDrawable> openForModel(KvGiObjectId id) {
  return KvSmartPtr<KvGiDrawable>(kvdbOpenDrawable(id), kKvRxObjAttach);
}

// A model of the device, or one of the registered model class when the device makes none; it opens the drawables
// behind ids through the database.
KvSmartPtr<KvGsModel> newModel(KvGsDevice* device) {
  KvSmartPtr<KvGsModel> model;
  if (KvGsModel* made = device->createModel()) {
    model = KvSmartPtr<KvGsModel>(made, kKvRxObjAttach);
  } else if (KvRxClass* cls = kvrxFindKvRxClass(L"KvixGsModel")) {
    KvRxObjectPtr object(cls->create(), kKvRxObjAttach);
    model = KvSmartPtr<KvGsModel>::cast(object.get());
  }
  if (auto* base = kvrxCast<KvGsBaseModel>(model.get()))
    base->setOpenDrawableFn(&openForModel);
  return model;
}

// A new view of the device for a viewport object, with the viewport's view copied in; added to the helper.
KvGsView* newView(KvGsLayoutHelper& helper, KvGiContext* context, const KvDbObject* viewport, int32_t number,
                  uint32_t flags) {
  KvGsClientViewInfo info;
  info.viewportId = number;
  info.windowNumber = static_cast<int16_t>(number);
  info.viewportObjectId = viewport->id();
  info.viewportFlags = flags;
  // The creation reference is dropped once the device holds the view.
  KvSmartPtr<KvGsView> created(helper.createView(&info), kKvRxObjAttach);
  KvGsView* view = created.get();
  if (!view || !helper.add(view))
    return nullptr;
  view->setUserGiContext(context);
  if (KvAbstractViewPE::of(view))
    KvAbstractViewPE::copyView(view, viewport);
  if (KvDbAbstractViewportData* data = KvDbAbstractViewportData::of(viewport))
    data->setGsView(const_cast<KvDbObject*>(viewport), view);
  return view;
}

KvGsLayoutHelper* setupModelLayout(KvDbDatabase* db, const KvDbObjectId& layoutId, KvGsDevice* device,
                                   KvGiContext* context, KvSmartPtr<KvGsModel> model) {
  auto* helper = new LinkedHelper<KvGsModelLayoutHelper>(device, layoutId.impl(), model, db);
  const auto* table = kvdbPeekObject<KvDbViewportTable>(db->viewportTableId());
  const auto* space = kvdbPeekObject<KvDbBlockTableRecord>(db->modelSpaceId());
  const KvDbObjectId current = table ? table->currentViewportId() : KvDbObjectId();
  for (const KvDbObjectId& id : table ? table->recordIds() : KvDbObjectIdArray()) {
    const auto* record = kvdbPeekObject<KvDbViewportTableRecord>(id);
    if (!record || !kvdbNamesEqual(record->getName(), viewportActiveNameStr()))
      continue;
    KvGsView* view = newView(*helper, context, record, record->number(), 0);
    if (!view)
      continue;
    view->setViewport(record->lowerLeftCorner(), record->upperRightCorner());
    view->setMode(static_cast<KvGsView::RenderMode>(record->view().renderMode));
    if (space)
      view->add(const_cast<KvDbBlockTableRecord*>(space), model.get());
    if (id == current)
      helper->makeViewActive(view);
  }
  return helper;
}

// The sheet viewport of the layout that owns a viewport entity (the first of its layout); null when none.
const KvDbViewport* sheetOf(const KvDbViewport& viewport) {
  const auto* block = kvdbPeekObject<KvDbBlockTableRecord>(viewport.ownerId());
  const auto* layout = block ? kvdbPeekObject<KvDbLayout>(block->getLayoutId()) : nullptr;
  const KvDbObjectIdArray viewports = layout ? layout->getViewportArray() : KvDbObjectIdArray();
  return viewports.empty() ? nullptr : kvdbPeekObject<KvDbViewport>(viewports.front());
}

// The rectangle of paper space that the overall view shows (centre, width, height): its own field when it is given,
// else the sheet viewport of the viewport's layout. False when there is neither.
bool shownPaper(const KvDbViewport& viewport, const KvGsView* overall, KvGePoint3d& centre, double& width,
                double& height) {
  if (overall) {
    centre = overall->target();
    width = overall->fieldWidth();
    height = overall->fieldHeight();
  } else if (const KvDbViewport* sheet = sheetOf(viewport)) {
    centre = sheet->centerPoint();
    width = sheet->width();
    height = sheet->height();
  } else {
    return false;
  }
  return width > 0.0 && height > 0.0;
}

// A floating viewport takes its place on the sheet in the overall view's normalised coordinates; a place it has
// already is left alone, so that the view stays valid.
void placeOnSheet(KvGsView& view, const KvDbViewport& viewport, const KvGsView* overall) {
  KvGePoint3d centre;
  double width = 0.0, height = 0.0;
  if (!shownPaper(viewport, overall, centre, width, height))
    return;
  const double left = centre.x - width / 2.0;
  const double bottom = centre.y - height / 2.0;
  const KvGePoint3d c = viewport.centerPoint();
  const KvGePoint2d lowerLeft((c.x - viewport.width() / 2.0 - left) / width,
                              (c.y - viewport.height() / 2.0 - bottom) / height);
  const KvGePoint2d upperRight((c.x + viewport.width() / 2.0 - left) / width,
                               (c.y + viewport.height() / 2.0 - bottom) / height);
  KvGePoint2d oldLowerLeft, oldUpperRight;
  view.getViewport(oldLowerLeft, oldUpperRight);
  if (oldLowerLeft.isEqualTo(lowerLeft) && oldUpperRight.isEqualTo(upperRight))
    return;
  view.setViewport(lowerLeft, upperRight);
}

// Floating viewports show model space with their own view, render mode and frozen layers, and are hidden while
// they are off.
void placeViewportView(KvGsView& view, const KvDbViewport& viewport, const KvGsView* overall) {
  placeOnSheet(view, viewport, overall);
  if (KvAbstractViewPE::of(&view))
    KvAbstractViewPE::copyView(&view, &viewport);
  view.setMode(static_cast<KvGsView::RenderMode>(viewport.view().renderMode));
  view.clearFrozenLayers();
  for (const KvDbObjectId& layer : viewport.frozenLayers())
    view.freezeLayer(layer.impl());
  if (!viewport.isOn())
    view.hide();
  else if (!view.isVisible())
    view.show();
}

// A view for a floating viewport at index (-1: after the others), showing the database's model space.
KvGsView* addViewportViewAt(KvGsLayoutHelper& helper, const KvDbViewport& viewport, int index) {
  KvGsClientViewInfo info;
  info.viewportId = viewport.number();
  info.windowNumber = viewport.number();
  info.viewportObjectId = viewport.id();
  info.viewportFlags = KvGsClientViewInfo::kDependentViewport;
  KvSmartPtr<KvGsView> created(helper.createView(&info), kKvRxObjAttach);
  KvGsView* view = created.get();
  if (!view)
    return nullptr;
  const int count = helper.numViews();
  if (index < 0 || index >= count) {
    if (!helper.add(view))
      return nullptr;
  } else {
    helper.insertView(index, view);
    if (helper.numViews() == count)
      return nullptr;
  }
  view->setUserGiContext(helper.userGiContext());
  // A viewport shows model space on the paper: it is cleared with the palette's background (the paper's colour),
  // not with the device's, which shows around the sheet.
  view->setClearColor(kClearWithPaletteBackground);
  const auto* paper = kvrxCast<KvGsPaperLayoutHelper>(&helper);
  placeViewportView(*view, viewport, paper ? paper->overallView() : nullptr);
  KvDbDatabase* db = viewport.database();
  if (const auto* space = db ? kvdbPeekObject<KvDbBlockTableRecord>(db->modelSpaceId()) : nullptr)
    view->add(const_cast<KvDbBlockTableRecord*>(space), helper.gsModel());
  if (KvDbAbstractViewportData* data = KvDbAbstractViewportData::of(&viewport))
    data->setGsView(const_cast<KvDbViewport*>(&viewport), view);
  return view;
}

KvGsLayoutHelper* setupPaperLayout(KvDbDatabase* db, const KvDbLayout& layout, KvGsDevice* device, KvGiContext* context,
                                   KvSmartPtr<KvGsModel> model) {
  auto* helper = new PaperHelper(device, layout.id(), model, db);
  const auto* paper = kvdbPeekObject<KvDbBlockTableRecord>(layout.getBlockTableRecordId());
  const auto* space = kvdbPeekObject<KvDbBlockTableRecord>(db->modelSpaceId());
  const KvDbObjectIdArray viewports = layout.getViewportArray();
  const auto* sheet = viewports.empty() ? nullptr : kvdbPeekObject<KvDbViewport>(viewports.front());
  if (!sheet)
    return helper;

  KvGsView* overall = newView(*helper, context, sheet, sheet->number(), KvGsClientViewInfo::kHelperView);
  if (!overall)
    return helper;
  // The overall view looks straight down at the sheet, which fills it.
  const KvGePoint3d centre = sheet->centerPoint();
  overall->setView(KvGePoint3d(centre.x, centre.y, centre.z + 1.0), centre, KvGeVector3d(0.0, 1.0, 0.0), sheet->width(),
                   sheet->height());
  if (paper)
    overall->add(const_cast<KvDbBlockTableRecord*>(paper), model.get());
  helper->setOverallView(overall);
  helper->makeViewActive(overall);

  for (size_t i = 1; i < viewports.size(); ++i) {
    const auto* viewport = kvdbPeekObject<KvDbViewport>(viewports[i]);
    KvGsView* view = viewport ? addViewportViewAt(*helper, *viewport, -1) : nullptr;
    if (view && viewports[i] == layout.activeViewportId())
      helper->makeViewActive(view);
  }
  return helper;
}

}  // namespace

void PaperHelper::update(KvGsDCRect* updatedRect) {
  if (KvGsView* overall = overallView()) {
    for (int i = 0; i < numViews(); ++i) {
      KvGsView* view = viewAt(i);
      const auto* impl = kvrxCast<KvGsViewImpl>(view);
      if (!impl || view == overall || view == innerView())
        continue;
      const KvDbObjectId id(static_cast<KvDbStub*>(impl->getClientViewInfo().viewportObjectId));
      if (const auto* viewport = kvdbPeekObject<KvDbViewport>(id))
        placeOnSheet(*view, *viewport, overall);
    }
  }
  LinkedHelper<KvGsPaperLayoutHelper>::update(updatedRect);
}

KvGsView* KvDbGsManager::addViewportView(KvGsLayoutHelper* helper, const KvDbViewport* viewport, int index) {
  return helper && viewport ? addViewportViewAt(*helper, *viewport, index) : nullptr;
}

void KvDbGsManager::syncViewportView(KvGsLayoutHelper* helper, KvGsView* view, const KvDbViewport* viewport) {
  const auto* paper = kvrxCast<KvGsPaperLayoutHelper>(helper);
  if (view && viewport)
    placeViewportView(*view, *viewport, paper ? paper->overallView() : nullptr);
}

KvGsLayoutHelper* KvDbGsManager::setupActiveLayoutViews(KvGsDevice* device, KvGiContext* context) {
  auto* db = context ? static_cast<KvDbDatabase*>(context->database()) : nullptr;
  if (!device || !db)
    return nullptr;
  return setupLayoutViews(db->layoutManager()->activeLayoutId(), device, context);
}

KvGsLayoutHelper* KvDbGsManager::setupLayoutViews(const KvDbObjectId& layoutId, KvGsDevice* device,
                                                  KvGiContext* context) {
  const auto* layout = kvdbPeekObject<KvDbLayout>(layoutId);
  KvDbDatabase* db = layout ? layout->database() : nullptr;
  if (!device || !context || !db)
    return nullptr;
  KvSmartPtr<KvGsModel> model = newModel(device);
  if (!model)
    return nullptr;
  device->setUserGiContext(context);
  if (layout->isModelLayout())
    return setupModelLayout(db, layoutId, device, context, model);
  return setupPaperLayout(db, *layout, device, context, model);
}
