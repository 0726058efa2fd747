/*
 * Answers one colour role from the host's display colours, chosen by what the view shows at the
 * time of the call, and leaves everything else to the base class. The view is held by plain
 * pointer, so it must stay alive while colours are asked for.
 */
#include "views/KvGiContextualColorsEx.h"

#include "views/KvGsBaseTraditionalView.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvcore/CJnDecorationSettings.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnHostAppService.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"

namespace {

// The colour context of the window a view shows: paper space, else the block editor while the database has it
// open, else model space.
int32_t colorContextOf(const KvGsBaseTraditionalView& view) {
  // Paper space is decided first, so the block editor variable has no say there.
  if (view.isPaperSpaceView())
    return static_cast<int32_t>(CJnColorContext::kPaperSpace);
  const KvGiContext* context = view.userGiContext();
  auto* database = context ? static_cast<KvDbDatabase*>(context->database()) : nullptr;
  CJnHostAppService* host = CJnHostAppService::get();
  if (database && host) {
    const KvResBufPtr blockEditor = host->getSysVar(database, L"BLOCKEDITOR");
    // A missing variable counts as a closed editor.
    if (blockEditor && blockEditor->getInt32() != 0)
      return static_cast<int32_t>(CJnColorContext::kBlockEditor);
  }
  return static_cast<int32_t>(CJnColorContext::kModelSpace);
}

}  // namespace

bool KvGiContextualColorsEx::contextualColor(uint32_t& color, int32_t kind) const {
  if (kind == kHostContextColor && m_view) {
    if (const CJnDisplayColors* colors = CJnSystem::instance()->displayColors()) {
      uint32_t hostColor = 0;
      // The host writes to a local, so a failed lookup leaves the caller's colour untouched for
      // the base.
      if (colors->itemColor(colorContextOf(*m_view), static_cast<int32_t>(CJnColorItem::kContextual), hostColor)) {
        color = hostColor;
        return true;
      }
    }
  }
  return KvGiContextualColorsImpl::contextualColor(color, kind);
}
