/*
 * Turns the render mode asked of a view and the device's abilities into the mode and regeneration
 * type to use, and these into a metafile kind. The vectorize and the visual view have their own
 * rules for both steps, and a mode the view or the device cannot provide falls back to another. No
 * state is kept, so equal inputs give equal answers.
 */
#include "views/KvGsMetafileChoice.h"

#include <algorithm>
#include <cmath>

bool kvgsRecordsTwoDMetafiles(KvGsView::RenderMode mainMode, KvGiRegenType regenType, bool perspective) {
  return mainMode == KvGsView::k2DOptimized && regenType == KvGiRegenType::kStandardDisplay && !perspective;
}

KvGsModeChoice kvgsVectorizeViewMode(KvGsView::RenderMode asked, const KvGsViewDeviceTraits& device) {
  switch (asked) {
    case KvGsView::kBoundingBox:
      return {asked, KvGiRegenType::kBoundingBox};
    case KvGsView::k2DOptimized:
      if (!device.hasDevice || !device.isOptimized2dSupported)
        return {KvGsView::kWireframe, KvGiRegenType::kStandardDisplay};
      return {asked, KvGiRegenType::kStandardDisplay};
    default:
      // All remaining modes end here, so kGouraudShaded, for one, becomes kWireframe with the
      // standard display.
      return {KvGsView::kWireframe, KvGiRegenType::kStandardDisplay};
  }
}

KvGsModeChoice kvgsVisualViewMode(KvGsView::RenderMode asked, const KvGsViewDeviceTraits& device) {
  // Comes before the switch so that it holds for every mode asked, kBoundingBox included.
  if (!device.is3dSupported)
    return {KvGsView::k2DOptimized, KvGiRegenType::kStandardDisplay, true};
  switch (asked) {
    case KvGsView::kBoundingBox:
      return {asked, KvGiRegenType::kBoundingBox};
    case KvGsView::k2DOptimized:
      if (!device.isOptimized2dSupported)
        return {KvGsView::kWireframe, KvGiRegenType::kStandardDisplay};
      return {asked, KvGiRegenType::kStandardDisplay};
    case KvGsView::kHiddenLine:
      // With software hidden line removal the regeneration is kHideOrShade, otherwise kRender;
      // kvgsVisualMetafileKind gives both the same metafile kind.
      return {asked, device.usesSoftwareHLR ? KvGiRegenType::kHideOrShade : KvGiRegenType::kRender};
    case KvGsView::kWireframe:
    case KvGsView::kFlatShaded:
    case KvGsView::kGouraudShaded:
    case KvGsView::kFlatShadedWithWireframe:
    case KvGsView::kGouraudShadedWithWireframe:
      return {asked, KvGiRegenType::kRender};
  }
  // The switch has no default; a value it does not list keeps its mode and gets the standard
  // display.
  return {asked, KvGiRegenType::kStandardDisplay};
}

KvGsMetafileKind kvgsVectorizeMetafileKind(bool twoDMetafiles) {
  return twoDMetafiles ? KvGsMetafileKind::kOptimized2d : KvGsMetafileKind::k3d;
}

KvGsMetafileKind kvgsVisualMetafileKind(bool is3dSupported, KvGiRegenType regenType, bool twoDMetafiles) {
  if (!is3dSupported)
    return KvGsMetafileKind::kOptimized2d;
  switch (regenType) {
    case KvGiRegenType::kStandardDisplay:
      return kvgsVectorizeMetafileKind(twoDMetafiles);
    case KvGiRegenType::kHideOrShade:
    case KvGiRegenType::kRender:
      return KvGsMetafileKind::k3dHideOrRender;
    default:
      return KvGsMetafileKind::k3d;
  }
}

// Several types share a mode, so the type cannot be recovered from the answer.
std::optional<KvGsView::RenderMode> kvgsRenderModeOfVisualStyle(int32_t styleType) {
  switch (styleType) {
    case 0:
      return KvGsView::kFlatShaded;
    case 1:
      return KvGsView::kFlatShadedWithWireframe;
    case 2:
    case 8:
    case 27:
      return KvGsView::kGouraudShaded;
    case 3:
    case 9:
    case 23:
    case 25:
    case 26:
      return KvGsView::kGouraudShadedWithWireframe;
    case 4:
      return KvGsView::k2DOptimized;
    case 5:
    case 18:
    case 24:
      return KvGsView::kWireframe;
    case 6:
      return KvGsView::kHiddenLine;
    default:
      return std::nullopt;
  }
}

double precisionStep(double t) {
  constexpr double kLimit = 1e18;
  // The clamp makes an infinite t finite, because frexp leaves the exponent of an infinity
  // unspecified. At the limit the step is 2^36.
  const double magnitude = std::floor(std::fabs(std::clamp(t, -kLimit, kLimit)));
  int digits = 0;
  if (magnitude >= 1.0) {
    // For t = 1000, frexp gives 10 digits, as 512 <= 1000 < 1024, and the step is 2^-14. For t =
    // 0.5 the integer part is 0, digits stays 0 and the step is 2^-24.
    std::frexp(magnitude, &digits);
  }
  return std::ldexp(1.0, digits - 24);
}
