// The layout manager: creating, removing and switching layouts, and telling its reactors.
#include "kvdb/layouts/KvDbLayoutManager.h"

#include <algorithm>
#include <string>

#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/KvDbNames.h"
#include "kvdb/layouts/KvDbViewport.h"

// Keeps a creation-ordered list of layout ids and works out tab order from it on demand. A new
// layout gets its block record first, then the layout object, then the link back from block to
// layout, and the reactors hear of it last. Each change of current layout goes through switchTo,
// which updates the database before it tells the reactors. Deleting the current layout therefore
// switches away first, so layoutSwitched arrives before layoutToBeRemoved.
KVRX_DEFINE_MEMBERS(KvDbLayoutManagerReactor, KvRxObject, nullptr)

namespace {

// Reads the object straight from its id without opening it and casts without a type check, so pass
// only ids known to be layouts. An invalid id gives null, which some callers dereference untested.
const KvDbLayout* layoutOf(const KvDbObjectId& id) {
  return id.isValid() ? static_cast<const KvDbLayout*>(id.impl()->object()) : nullptr;
}

// The sheet viewport that every paper-space layout starts with: number 1, covering the printable area.
void addSheetViewport(KvDbBlockTableRecord* block, const KvDbLayout* layout) {
  KvGePoint3d sheet[4];
  KvGePoint3d printable[4];
  layout->paperCorners(sheet, printable, layout->plotPaperUnits() == KvDb::PlotPaperUnits::kInches);
  KvSmartPtr<KvDbViewport> viewport = KvRxObjectImpl<KvDbViewport>::createObject();
  // Corners 0 and 2 are diagonally opposite, so their midpoint is the centre and their differences
  // are the width and height.
  viewport->setCenterPoint(KvGePoint3d((sheet[0].x + sheet[2].x) / 2.0, (sheet[0].y + sheet[2].y) / 2.0, 0.0));
  viewport->setWidth(sheet[2].x - sheet[0].x);
  viewport->setHeight(sheet[2].y - sheet[0].y);
  viewport->setNumber(1);
  block->appendKvDbEntity(viewport.get());
}

}  // namespace

template <class Notify>
void KvDbLayoutManager::notifyReactors(Notify notify) const {
  // Works on a copy, so a reactor may add or remove reactors while being notified. One removed
  // meanwhile is skipped by the lookup in the live list, and one added meanwhile first hears the
  // next notification.
  const std::vector<KvDbLayoutManagerReactorPtr> reactors = m_reactors;
  for (const KvDbLayoutManagerReactorPtr& reactor : reactors) {
    const bool stillAttached = std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end();
    if (stillAttached)
      notify(reactor.get());
  }
}

void KvDbLayoutManager::addReactor(KvDbLayoutManagerReactor* reactor) {
  if (!reactor)
    return;
  // A reactor is held once, so attaching it again does not make it hear each event twice.
  const bool attached =
      std::any_of(m_reactors.begin(), m_reactors.end(),
                  [reactor](const KvDbLayoutManagerReactorPtr& held) { return held.get() == reactor; });
  if (!attached)
    m_reactors.emplace_back(reactor);
}

void KvDbLayoutManager::removeReactor(KvDbLayoutManagerReactor* reactor) {
  std::erase_if(m_reactors, [reactor](const KvDbLayoutManagerReactorPtr& held) { return held.get() == reactor; });
}

KvDbObjectId KvDbLayoutManager::addLayoutFor(const wchar_t* name, const KvDbObjectId& blockId, int tabOrder) {
  KvSmartPtr<KvDbLayout> layout = KvRxObjectImpl<KvDbLayout>::createObject();
  layout->m_layoutName = name;
  layout->m_tabOrder = tabOrder;
  layout->m_blockId = blockId;
  KvDbObjectId layoutId;
  // The layout must be in the database first, because the block record stores the id it receives
  // here.
  m_database->addKvDbObject(layoutId, layout.get());
  m_layouts.push_back(layoutId);
  if (auto block = kvdbOpenObjectAs<KvDbBlockTableRecord>(blockId, KvDb::OpenMode::kForWrite)) {
    block->setLayoutId(layoutId);
    if (blockId != m_database->modelSpaceId())
      addSheetViewport(block.get(), layout.get());
    block->close();
  }
  return layoutId;
}

Kvix::ErrorStatus KvDbLayoutManager::createLayout(const wchar_t* name, KvDbObjectId& layoutId, KvDbObjectId& blockId) {
  // Both results are cleared before the checks, so a refused call leaves null ids.
  layoutId = KvDbObjectId();
  blockId = KvDbObjectId();
  if (!name || !*name)
    return Kvix::eInvalidInput;
  if (!findLayoutNamed(name).isNull())
    return Kvix::eDuplicateKey;

  auto table = kvdbOpenObjectAs<KvDbBlockTable>(m_database->blockTableId(), KvDb::OpenMode::kForWrite);
  std::wstring blockName;
  // The counter moves on with every try and keeps its value between calls. If the name ending in 0
  // is taken, the one ending in 1 is tried next.
  do {
    blockName = kKvDbPaperSpaceName + std::to_wstring(m_paperBlockCount++);
  } while (!table->getAt(blockName.c_str(), true).isNull());
  KvSmartPtr<KvDbBlockTableRecord> block = KvRxObjectImpl<KvDbBlockTableRecord>::createObject();
  block->setName(blockName.c_str());
  table->add(blockId, block.get());
  table->close();

  // One past the highest order in use, so gaps stay open: orders 0, 1 and 3 give 4.
  int tabOrder = 0;
  for (const KvDbObjectId& id : layoutIds())
    tabOrder = std::max(tabOrder, layoutOf(id)->tabOrder() + 1);
  layoutId = addLayoutFor(name, blockId, tabOrder);
  notifyReactors([&](KvDbLayoutManagerReactor* reactor) { reactor->layoutCreated(name, layoutId); });
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLayoutManager::deleteLayout(const wchar_t* name) {
  const KvDbObjectId layoutId = findLayoutNamed(name);
  if (layoutId.isNull())
    return Kvix::eKeyNotFound;
  const KvDbLayout* layout = layoutOf(layoutId);
  // The count includes the model layout, so at least three layouts are needed. That guarantees
  // another paper-space layout as the replacement below.
  if (layout->isModelLayout() || countLayouts() <= 2)
    return Kvix::eNotApplicable;

  // The name given may differ in case; the reactors hear the layout's own name.
  const std::wstring layoutName = layout->layoutName();
  const KvDbObjectId blockId = layout->getBlockTableRecordId();
  if (layoutId == m_current || layoutId == m_lastPaperLayout) {
    KvDbObjectId replacement;
    // Walks the tabs in order, remembering the latest other paper-space layout. With Model, A, B,
    // C, deleting B stops at B with A remembered; deleting A finds none before it, so the walk
    // runs to the end and takes C.
    for (const KvDbObjectId& id : layoutIds()) {
      if (id != layoutId && !layoutOf(id)->isModelLayout())
        replacement = id;
      if (id == layoutId && !replacement.isNull())
        break;
    }
    if (layoutId == m_current)
      switchTo(replacement, true);
    else
      m_lastPaperLayout = replacement;
    // Needed when the model layout is current: no switch takes place then, so the database could
    // still name the block about to be erased.
    if (m_database->paperSpaceId() == blockId)
      m_database->setPaperSpaceId(layoutOf(replacement)->getBlockTableRecordId());
  }

  // Sent while the layout and its block are still unerased; layoutRemoved follows once the erasing
  // is done.
  notifyReactors([&](KvDbLayoutManagerReactor* reactor) { reactor->layoutToBeRemoved(layoutName.c_str(), layoutId); });
  for (const KvDbObjectId& id : {layoutId, blockId}) {
    if (KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(id, KvDb::OpenMode::kForWrite)) {
      object->erase();
      object->close();
    }
  }
  notifyReactors([&](KvDbLayoutManagerReactor* reactor) { reactor->layoutRemoved(layoutName.c_str(), layoutId); });
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLayoutManager::setCurrentLayout(const wchar_t* name) {
  const KvDbObjectId layoutId = findLayoutNamed(name);
  return layoutId.isNull() ? Kvix::eKeyNotFound : setCurrentLayoutId(layoutId);
}

Kvix::ErrorStatus KvDbLayoutManager::setCurrentLayoutId(const KvDbObjectId& layoutId) {
  // Erased layouts stay in m_layouts, so being listed is not enough.
  if (std::find(m_layouts.begin(), m_layouts.end(), layoutId) == m_layouts.end() || layoutId.isErased())
    return Kvix::eKeyNotFound;
  if (layoutId != m_current)
    switchTo(layoutId, true);
  return Kvix::eOk;
}

// Expects the id of an existing layout, which is not checked here. With notify false only the
// layout reactors are left out; the header change is still announced, even between two paper-space
// layouts.
void KvDbLayoutManager::switchTo(const KvDbObjectId& layoutId, bool notify) {
  const KvDbLayout* layout = layoutOf(layoutId);
  m_current = layoutId;
  if (layout->isModelLayout()) {
    m_database->setTilemodeValue(true);
  } else {
    m_lastPaperLayout = layoutId;
    // The reactors compare the layout's block with the database's paper-space block, so it changes first.
    m_database->setPaperSpaceId(layout->getBlockTableRecordId());
    m_database->setTilemodeValue(false);
  }
  m_database->notifyHeaderChange(L"TILEMODE");
  if (notify) {
    const std::wstring name = layout->layoutName();
    notifyReactors([&](KvDbLayoutManagerReactor* reactor) { reactor->layoutSwitched(name.c_str(), layoutId); });
  }
}

KvDbObjectId KvDbLayoutManager::findLayoutNamed(const wchar_t* name) const {
  if (!name)
    return {};
  for (const KvDbObjectId& id : m_layouts) {
    // Erased layouts are passed over, so the name of a deleted layout can be used again.
    if (!id.isErased() && kvdbNamesEqual(layoutOf(id)->layoutName(), name))
      return id;
  }
  return {};
}

KvDbObjectId KvDbLayoutManager::getActiveLayoutBTRId() const {
  const KvDbLayout* layout = layoutOf(m_current);
  return layout ? layout->getBlockTableRecordId() : KvDbObjectId();
}

std::wstring KvDbLayoutManager::getActiveLayoutName() const {
  const KvDbLayout* layout = layoutOf(m_current);
  return layout ? layout->layoutName() : std::wstring();
}

KvDbObjectIdArray KvDbLayoutManager::layoutIds() const {
  KvDbObjectIdArray ids;
  for (const KvDbObjectId& id : m_layouts) {
    if (!id.isErased())
      ids.push_back(id);
  }
  // Stable, so layouts with equal tab orders keep their creation order.
  std::stable_sort(ids.begin(), ids.end(), [](const KvDbObjectId& a, const KvDbObjectId& b) {
    return layoutOf(a)->tabOrder() < layoutOf(b)->tabOrder();
  });
  return ids;
}
