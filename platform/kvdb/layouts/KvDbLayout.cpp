// Layouts: their block, viewports and the drawing of their sheet.
#include "kvdb/layouts/KvDbLayout.h"

#include <algorithm>

#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/layouts/KvDbViewport.h"

KVRX_DEFINE_MEMBERS(KvDbLayout, KvDbPlotSettings, nullptr)
KVRX_DEFINE_MEMBERS(KvDbLayoutPaperPE, KvRxObject, nullptr)

Kvix::ErrorStatus KvDbLayout::setTabOrder(int order) {
  if (order < 0)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_tabOrder = order;
  return Kvix::eOk;
}

bool KvDbLayout::isModelLayout() const {
  const KvDbDatabase* db = database();
  return db && db->modelSpaceId() == m_blockId;
}

KvDbObjectIdArray KvDbLayout::getViewportArray() const {
  KvDbObjectIdArray viewports;
  const auto* block = kvdbPeekObject<KvDbBlockTableRecord>(m_blockId);
  if (!block)
    return viewports;
  for (const KvDbObjectId& id : block->entityIds()) {
    if (!id.isErased() && id.objectClass() && id.objectClass()->isDerivedFrom(KvDbViewport::desc()))
      viewports.push_back(id);
  }
  return viewports;
}

Kvix::ErrorStatus KvDbLayout::setActiveViewportId(const KvDbObjectId& viewport) {
  if (!viewport.isNull()) {
    const KvDbObjectIdArray viewports = getViewportArray();
    // The sheet (the first viewport) is no floating viewport to work in.
    const bool floating =
        std::find(viewports.begin() + (viewports.empty() ? 0 : 1), viewports.end(), viewport) != viewports.end();
    if (!floating)
      return Kvix::eInvalidInput;
  }
  assertWriteEnabled();
  m_activeViewportId = viewport;
  return Kvix::eOk;
}

namespace {
// The colour index that shows dark on a light background and light on a dark one.
constexpr uint16_t kForegroundColorIndex = 7;
}  // namespace

bool KvDbLayout::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (isModelLayout())
    return true;
  auto* paper = static_cast<KvDbLayoutPaperPE*>(desc()->getX(KvDbLayoutPaperPE::desc()));
  if (!paper)
    return true;
  const bool inches = plotPaperUnits() == KvDb::PlotPaperUnits::kInches;
  KvGePoint3d sheet[4];
  KvGePoint3d printable[4];
  paperCorners(sheet, printable, inches);
  paper->drawPaper(this, worldDraw, sheet);
  paper->drawPaperArea(this, worldDraw, sheet);
  // The sheet leaves the traits in its own colour and filled: the printable area's outline takes the colour that
  // contrasts with the paper, unfilled.
  worldDraw->subEntityTraits().setColor(kForegroundColorIndex);
  worldDraw->subEntityTraits().setFillType(KvGiFillType::kFillNever);
  paper->drawPrintableArea(this, worldDraw, printable);
  return true;
}
