// Entity-colour resolution (the language code lives in util/KvHostLanguage).
#include "module/kernels/KvColorResolution.h"

#include "layouts/KvGsViewportBorderColor.h"

#include "kvbase/cm/KvCmColor.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbViewport.h"

namespace {

// Turns the colour stored on an entity into the value to draw with. A by-layer colour is first
// exchanged for the layer's, then the colour method decides between the table and the true colour.
// The viewport functions choose which entity to ask and then take the same path.
constexpr uint16_t kByLayerIndex = 256;
constexpr size_t kFallbackEntry = 7;

// With 256 entries, index 300 gives entry 7; a table of five entries gives 0 for it.
uint32_t tableEntry(std::span<const uint32_t> table, size_t index) {
  if (index < table.size())
    return table[index];
  return kFallbackEntry < table.size() ? table[kFallbackEntry] : 0u;
}

}  // namespace

uint32_t resolveEntityColor(const KvDbEntity& entity, std::span<const uint32_t> table, const KvGsViewImpl* view) {
  KvCmEntityColor color = entity.color().entityColor();
  const bool byLayer = color.colorMethod() == KvCmColorMethod::kByLayer ||
                       (color.colorMethod() == KvCmColorMethod::kByACI && color.colorIndex() == kByLayerIndex);
  bool replaced = false;
  if (byLayer && !entity.layerId().isNull()) {
    if (KvSmartPtr<KvDbLayerTableRecord> layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(entity.layerId())) {
      const KvGiObjectId viewport = view != nullptr ? view->getClientViewInfo().viewportObjectId : nullptr;
      // The layer's colour is not resolved through a layer again: if it is itself marked by layer,
      // the switch below gives entry 7.
      color = (view != nullptr ? layer->color(KvDbObjectId(viewport)) : layer->color()).entityColor();
      replaced = true;
      layer->close();
    }
  }
  // Without this return an unopened layer would leave index 256 in the colour, and a table longer
  // than 256 entries would answer with its entry 256 instead of entry 7.
  if (byLayer && !replaced)
    return tableEntry(table, kFallbackEntry);
  switch (color.colorMethod()) {
    case KvCmColorMethod::kByACI:
      return tableEntry(table, color.colorIndex());
    case KvCmColorMethod::kByColor:
      return color.hostColor();
    default:
      return tableEntry(table, kFallbackEntry);
  }
}

uint32_t resolveClipEntityColor(const KvDbViewport& viewport, std::span<const uint32_t> table,
                                const KvGsViewImpl* view) {
  const KvDbObjectId clipId = viewport.nonRectClipEntityId();
  if (viewport.isNonRectClipOn() && clipId.isValid()) {
    if (KvSmartPtr<KvDbEntity> clip = kvdbOpenObjectAs<KvDbEntity>(clipId)) {
      const uint32_t color = resolveEntityColor(*clip, table, view);
      clip->close();
      return color;
    }
  }
  return resolveEntityColor(viewport, table, view);
}

uint32_t kvgsViewportBorderColor(const KvDbViewport& viewport, std::span<const uint32_t> palette,
                                 const KvGsViewImpl* view) {
  return resolveClipEntityColor(viewport, palette, view);
}
