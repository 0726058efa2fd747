// The host's runtime services 3, 4 and 12.
#include "kvcore/CJnHostAppService.h"

#include <algorithm>
#include <cmath>

#include "kvbase/rx/KvRxRegistry.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/KvEditor.h"

// Answers the graphics module's questions about a drawing, mostly by forwarding to the database or
// layout passed in, or to the document manager for the working drawing. A null database or layout
// gives a null pointer, a null id or a neutral value, so callers can chain queries without
// checking first. The viewport questions meet in layoutCurrentViewport, which holds the fallback
// rule for paper-space layouts. State is small: the set of marked blocks in one service and the
// display scale in another. Callers reach the objects through the static get methods, which read
// the service table.
KVRX_DEFINE_MEMBERS(CJnHostAppService, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(CJnNewViewportService, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(CJnPickBoxService, KvRxObject, nullptr)

KvResBufPtr CJnHostAppService::getSysVar(const KvDbDatabase* database, const wchar_t* name) const {
  return database ? database->getSysVar(name) : nullptr;
}

// The editor is looked up once, so both notices go to the same object, and without an editor the
// variable is still set. The first notice goes out before the database has judged the name or
// value, so a reactor can see a change announced and then reported as failed. A null database
// returns before any notice.
Kvix::ErrorStatus CJnHostAppService::setSysVar(KvDbDatabase* database, const wchar_t* name,
                                               const KvResBuf* value) const {
  if (!database)
    return Kvix::eInvalidInput;
  KvEditor* editor = KvEditor::registered();
  if (editor)
    editor->fireSystemVariableWillChange(name);
  const Kvix::ErrorStatus status = database->setSysVar(name, value);
  if (editor)
    editor->fireSystemVariableChanged(name, status == Kvix::eOk);
  return status;
}

KvDbObjectId CJnHostAppService::modelSpaceId(const KvDbDatabase* database) const {
  return database ? database->modelSpaceId() : KvDbObjectId();
}

KvDbObjectId CJnHostAppService::paperSpaceId(const KvDbDatabase* database) const {
  return database ? database->paperSpaceId() : KvDbObjectId();
}

// The scale is a host-wide setting, so the database does not affect the answer; 0.5 applies while
// the host has no settings object.
double CJnHostAppService::lineWeightDisplayScale(const KvDbDatabase* database) const {
  const CJnSettings* settings = CJnSystem::instance()->settings();
  return settings ? settings->lineWeightDisplayScale() : 0.5;
}

KvDbLayoutManager* CJnHostAppService::layoutManager(const KvDbDatabase* database) const {
  return database ? database->layoutManager() : nullptr;
}

// With a null database nothing is registered and the caller gets no sign of it.
void CJnHostAppService::addLayoutManagerReactor(const KvDbDatabase* database, KvDbLayoutManagerReactor* reactor) const {
  if (KvDbLayoutManager* manager = layoutManager(database))
    manager->addReactor(reactor);
}

void CJnHostAppService::removeLayoutManagerReactor(const KvDbDatabase* database,
                                                   KvDbLayoutManagerReactor* reactor) const {
  if (KvDbLayoutManager* manager = layoutManager(database))
    manager->removeReactor(reactor);
}

KvDbDatabase* CJnHostAppService::workingDatabase() const {
  const CJnDocumentManager* documents = CJnSystem::instance()->documentManager();
  return documents ? documents->workingDatabase() : nullptr;
}

KvDbObjectId CJnHostAppService::currentLayoutId() const {
  const KvDbDatabase* database = workingDatabase();
  return database ? database->layoutManager()->activeLayoutId() : KvDbObjectId();
}

// With tile mode on this gives the null id, whereas currentViewport then turns to the viewport
// table.
KvDbObjectId CJnHostAppService::currentViewportEntityId() const {
  const KvDbDatabase* database = workingDatabase();
  if (!database || database->tilemode())
    return {};
  return layoutCurrentViewport(kvdbPeekObject<KvDbLayout>(database->layoutManager()->activeLayoutId()));
}

// The variable belongs to the whole database, so the layout only serves to reach it; a layout
// outside a database answers false.
bool CJnHostAppService::layoutLinetypeScale(const KvDbLayout* layout) const {
  const KvDbDatabase* database = layout ? layout->database() : nullptr;
  return database && database->psltscale();
}

KvDbObjectId CJnHostAppService::layoutCurrentViewport(const KvDbLayout* layout) const {
  if (!layout || layout->isModelLayout())
    return {};
  // The stored id can outlive its viewport, so an erased one is passed over and the first viewport
  // of the layout's array is used instead.
  if (!layout->activeViewportId().isNull() && !layout->activeViewportId().isErased())
    return layout->activeViewportId();
  const KvDbObjectIdArray viewports = layout->getViewportArray();
  return viewports.empty() ? KvDbObjectId() : viewports.front();
}

KvDbObjectId CJnHostAppService::viewportTableCurrentViewport(const KvDbViewportTable* table) const {
  return table ? table->currentViewportId() : KvDbObjectId();
}

KvDbObjectId CJnHostAppService::currentViewport(const KvDbDatabase* database) const {
  if (!database)
    return {};
  if (database->tilemode())
    return viewportTableCurrentViewport(kvdbPeekObject<KvDbViewportTable>(database->viewportTableId()));
  return layoutCurrentViewport(kvdbPeekObject<KvDbLayout>(database->layoutManager()->activeLayoutId()));
}

KvDbObjectId CJnHostAppService::pickViewport(const KvDbLayout* layout, const KvDbObjectIdArray& candidates) const {
  if (!layout)
    return {};
  const KvDbObjectIdArray viewports = layout->getViewportArray();
  // Walking backwards makes the last viewport in the layout's array win, whatever the order of the
  // candidates: with viewports A, B, C and candidates C, B the answer is C.
  for (auto it = viewports.rbegin(); it != viewports.rend(); ++it) {
    if (std::find(candidates.begin(), candidates.end(), *it) != candidates.end())
      return *it;
  }
  return {};
}

void CJnHostAppService::paperOffset(const KvDbPlotSettings* settings, double& dx, double& dy) const {
  // The host's plotters place the printable area exactly where the margins say.
  dx = 0.0;
  dy = 0.0;
}

void CJnHostAppService::prepareNewViewport(KvDbViewport* viewport, const KvDbDatabase* database) const {
  if (!viewport || !database)
    return;
  const KvGePoint3d min = database->extmin();
  const KvGePoint3d max = database->extmax();
  double x0 = min.x, y0 = min.y, x1 = max.x, y1 = max.y;
  // The negated test sends inverted extents to the limits, and also NaN coordinates, for which
  // every comparison is false.
  if (!(max.x >= min.x && max.y >= min.y)) {
    x0 = database->limmin().x, y0 = database->limmin().y;
    x1 = database->limmax().x, y1 = database->limmax().y;
  }
  KvDbViewParams view = viewport->view();
  // The target takes the middle of the drawing and the view centre stays at zero, so the two do
  // not shift the view twice.
  view.target = KvGePoint3d((x0 + x1) / 2.0, (y0 + y1) / 2.0, 0.0);
  view.viewDirection = KvGeVector3d(0.0, 0.0, 1.0);
  view.viewCenter = KvGePoint2d(0.0, 0.0);
  // The whole drawing fits: the field is as high as the drawing, or as wide, whichever the viewport's shape needs.
  const double aspect = viewport->height() > 0.0 ? viewport->width() / viewport->height() : 1.0;
  // Dividing the drawing's width by the aspect gives the view height needed to show that width. A
  // drawing 200 wide and 100 high in a square viewport needs max(100, 200 / 1) = 200; in a
  // viewport twice as wide as high it needs max(100, 200 / 2) = 100.
  const double height = std::max(y1 - y0, (x1 - x0) / aspect);
  // A drawing reduced to a single point has no size, and a zero view height would show nothing, so
  // 1 is used.
  view.viewHeight = height > 0.0 ? height : 1.0;
  viewport->setView(view);
}

// Only an open document can hold a refresh back; a database that no document holds may be
// refreshed.
bool CJnHostAppService::mayRefresh(const KvDbDatabase* database) const {
  const CJnDocumentManager* documents = CJnSystem::instance()->documentManager();
  const CJnDocument* document = documents ? documents->documentOf(database) : nullptr;
  return !document || !document->isRefreshSuppressed();
}

std::unique_ptr<KvDbBlockTableRecordIterator> CJnHostAppService::newBlockIterator(
    const KvDbBlockTableRecord* block) const {
  return block ? block->newIterator(true) : nullptr;
}

// Erased entities can still be listed in the block, so they are left out of the count, and each
// call walks the whole list.
int32_t CJnHostAppService::blockSize(const KvDbBlockTableRecord* block) const {
  if (!block)
    return 0;
  int32_t count = 0;
  for (const KvDbObjectId& id : block->entityIds())
    count += id.isErased() ? 0 : 1;
  return count;
}

bool CJnHostAppService::isBlockMarked(const KvDbBlockTableRecord* block) const {
  return m_markedBlocks.count(block) != 0;
}

// Marks do not nest: marking a block twice and clearing it once leaves it unmarked. The set keeps
// bare addresses and does not own the blocks, so whoever sets a mark must clear it while the block
// still exists.
void CJnHostAppService::setBlockMark(const KvDbBlockTableRecord* block, bool on) {
  if (on)
    m_markedBlocks.insert(block);
  else
    m_markedBlocks.erase(block);
}

CJnHostAppService* CJnHostAppService::get() {
  return kvrxCast<CJnHostAppService>(kvrxGetService(KvRxServiceId::kHostApplication));
}

Kvix::ErrorStatus CJnNewViewportService::appendViewport(KvDbBlockTableRecord* block, KvDbViewport* viewport,
                                                        KvDbObjectId& viewportId) const {
  // Cleared first, so the early refusals leave the caller with a null id and not an old one.
  viewportId = KvDbObjectId();
  if (!block || !viewport || !block->isLayout() || block->isModelSpace())
    return Kvix::eNotApplicable;
  const auto* layout = kvdbPeekObject<KvDbLayout>(block->getLayoutId());
  if (!layout)
    return Kvix::eNotApplicable;
  // The new number is one above the highest in use, so gaps are not filled: 1, 2 and 5 give 6, and
  // a layout without viewports gives 1.
  int16_t number = 1;
  for (const KvDbObjectId& id : layout->getViewportArray()) {
    if (const auto* existing = kvdbPeekObject<KvDbViewport>(id))
      number = std::max<int16_t>(number, static_cast<int16_t>(existing->number() + 1));
  }
  // A viewport that is not new keeps the number it has. The number is set before the append, so
  // the viewport already carries it when it enters the block.
  if (viewport->isNewObject())
    viewport->setNumber(number);
  return block->appendKvDbEntity(viewportId, viewport);
}

CJnNewViewportService* CJnNewViewportService::get() {
  return kvrxCast<CJnNewViewportService>(kvrxGetService(KvRxServiceId::kNewPaperViewport));
}

// A negative value counts as 0, and the result is rounded to whole pixels before the minimum
// applies: 3 at scale 1.5 gives 4.5, rounded to 5, while 0 gives 1.
double CJnPickBoxService::pickBoxHalfSize(int16_t pickbox) const {
  return std::max(1.0, std::round(std::max<int16_t>(pickbox, 0) * m_displayScale));
}

CJnPickBoxService* CJnPickBoxService::get() {
  return kvrxCast<CJnPickBoxService>(kvrxGetService(KvRxServiceId::kPickBoxSize));
}
