// The cursor slot of the classic device: the surface's cursor shape drawn at once over what the window shows.
#include "devices/classic/KvGsBaseTraditionalDevice.h"

#include "views/KvGsTransientRecord.h"
#include "views/KvGsViewDecorations.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"

namespace {

// Looked up at each update: a descriptor kept from an earlier load of the module would be gone after it was
// unloaded and loaded again.
constexpr const wchar_t* kCursorShapeClassName = L"KvGsCursorShape";

uint32_t cursorCode() {
  const CJnSettings* settings = CJnSystem::instance()->settings();
  const bool xorCursor = settings && settings->cursorDrawMode() == static_cast<uint8_t>(CJnCursorDrawMode::kXor);
  return xorCursor ? KvGsTransientCode::kXor : KvGsTransientCode::kFillXor;
}

}  // namespace

void KvGsBaseTraditionalDevice::updateCursor() {
  KvGiDrawable* cursor = cursorDrawable();
  KvGsView* view = cursorView();
  if (!isCursorShown() || !cursor || !view || isOnUpdate())
    return;
  KvRxClass* shapeClass = kvrxFindKvRxClass(kCursorShapeClassName);
  const auto* query = dynamic_cast<const KvGsCursorControl*>(cursor);
  if (!shapeClass || !cursor->isKindOf(shapeClass) || !query)
    throw KvError(Kvix::eNotThatKindOfClass);
  if (!query->isDrawn())
    return;
  // Drawn straight onto the window (the drag bracket presents the back buffer first), with the view's clipping
  // planes off so that the crosshair reaches across the whole view.
  beginUpdate(kUpdateDragBegin);
  struct Close {
    KvGsBaseTraditionalDevice& device;
    KvGsViewImpl* view;
    bool front, back;
    ~Close() {
      if (view) {
        view->setEnableFrontClip(front);
        view->setEnableBackClip(back);
      }
      device.endUpdate();
    }
  } close{*this, kvrxCast<KvGsViewImpl>(view), false, false};
  if (close.view) {
    close.front = close.view->isFrontClipped();
    close.back = close.view->isBackClipped();
    close.view->setEnableFrontClip(false);
    close.view->setEnableBackClip(false);
  }
  KvGsView* views[] = {view};
  drawInViews(cursor, cursorCode(), views);
}
