// The visual-style side of the renderer view: whether the resolved style is named "Wireframe", the render-mode bytes
// and the update margin its properties give, its resolution through the device, and the model notifications about
// styles.
#include <algorithm>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/rx/basics/KvString.h"
#include "kvdb/tables/KvDbVisualStyle.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecView.h"

#include "renderer/rendition/KvTrVisVisualStyle.h"
#include "renderer/rendition/KvTrVisRendition.h"

namespace {

// The visual-style properties the view reads.
enum StyleProperty : uint32_t {
  kLightingModel = 0,
  kFlatShading = 1,
  kEdgesShown = 7,
  kEdgeBits = 8,
  kEdgeMarginBits = 14,
  kHalvedMargin = 17,
  kPlainMargin = 18,
  kSteppedMargin = 19,
  kSilhouetteMargin = 21,
  kWideMargin = 22,
  kTwoDimensional = 28,
};

bool propertyValue(const KvTrVisVisualStyle& style, uint32_t id, int64_t& value) {
  if (id >= style.count())
    return false;
  const KvTrVisVisualStyleProperty& property = style.at(id);
  switch (property.isSet() ? property.type() : KvTrVisVisualStyleProperty::kNone) {
    case KvTrVisVisualStyleProperty::kBool:
      value = property.getBool() ? 1 : 0;
      return true;
    case KvTrVisVisualStyleProperty::kInt:
      value = property.getInt();
      return true;
    case KvTrVisVisualStyleProperty::kColor:
      value = property.value.color;
      return true;
    case KvTrVisVisualStyleProperty::kDouble:
      value = static_cast<int64_t>(property.getDouble());
      return true;
    default:
      return false;
  }
}

int64_t propertyOr(const KvTrVisVisualStyle& style, uint32_t id, int64_t fallback) {
  int64_t value = fallback;
  propertyValue(style, id, value);
  return value;
}

// One edge margin: when the flag property has a bit of the mask and the value property is above the threshold, the
// value after its rule raises the margin. Rule 1 halves (rounding up), rule 2 turns 1, 2, 3 into 4, 6, 8.
bool accumulateMargin(const KvTrVisVisualStyle& style, uint32_t flagId, int64_t mask, uint32_t valueId,
                      int64_t threshold, int rule, int32_t& margin) {
  if (!(propertyOr(style, flagId, 0) & mask))
    return false;
  int64_t v = propertyOr(style, valueId, 0);
  if (v <= threshold)
    return false;
  if (rule == 1)
    v = (v + 1) / 2;
  else if (rule == 2 && v >= 1 && v <= 3)
    v = 2 + 2 * v;
  margin = std::max(margin, static_cast<int32_t>(v));
  return true;
}

}  // namespace

bool KvTrVecView::visualStyleNamedWireframe(KvGiObjectId id) const {
  const KvGsBaseVectorizeDevice* device = baseDevice();
  const KvGiContext* context = device ? device->userGiContext() : nullptr;
  if (!context || !id)
    return false;
  const auto* style = dynamic_cast<const KvDbVisualStyle*>(context->openDrawable(id));
  return style && KvString(style->name().c_str()).compareNoCase(L"Wireframe") == 0;
}

void KvTrVecView::styleModeBytes(const KvTrVisVisualStyle& style, uint8_t bytes[4], bool& flat) {
  const int64_t lighting = propertyOr(style, kLightingModel, 0);
  const uint8_t raw[4] = {
      static_cast<uint8_t>(propertyOr(style, kTwoDimensional, 0) ? 0 : 1), static_cast<uint8_t>(lighting == 1),
      static_cast<uint8_t>(propertyOr(style, kEdgesShown, 0) != 0), static_cast<uint8_t>(lighting > 1)};
  const bool rawFlat = propertyOr(style, kFlatShading, 0) == 1;
  // The bytes as the mode they give writes them.
  const int32_t mode = renderModeFromStyleBytes(raw, rawFlat);
  const std::array<uint8_t, 5> packed = kvTrVisRenderModeBytes(mode);
  std::copy(packed.begin(), packed.begin() + 4, bytes);
  flat = packed[4] != 0;
}

void KvTrVecView::computeUpdateMargin(const KvTrVisVisualStyle* style) {
  int32_t margin = 0;
  accumulateMargin(*style, kEdgeMarginBits, 4, kHalvedMargin, 1, 1, margin);
  accumulateMargin(*style, kEdgeMarginBits, 1, kPlainMargin, 0, 0, margin);
  accumulateMargin(*style, kEdgeMarginBits, 2, kSteppedMargin, 0, 2, margin);
  if (!accumulateMargin(*style, kEdgeMarginBits, 16, kWideMargin, 0, 0, margin))
    accumulateMargin(*style, kEdgeBits, 2, kSilhouetteMargin, 1, 1, margin);
  m_updateMargin = margin;
}

int64_t KvTrVecView::resolveVisualStyleId(const KvTrVisVisualStyle** out) {
  if (!useVisualStyles())
    return -1;
  KvTrVecDevice* device = rendererDevice();
  const KvTrVisVisualStyle* record = nullptr;
  const int64_t id = device ? device->resolveVisualStyle(visualStyleObjectId(), &record) : -1;
  if (out)
    *out = id == -1 ? nullptr : record;
  return id;
}

bool KvTrVecView::onVisualStyleModified(KvTrVecDevice& device, KvGiDrawable* drawable) {
  return device.visualStyleModified(drawable);
}

bool KvTrVecView::onVisualStyleErased(KvTrVecDevice& device, KvGiDrawable* drawable) {
  return device.visualStyleErased(drawable);
}
