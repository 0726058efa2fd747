#include "layouts/KvGsLayoutPaper.h"

#include <cmath>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvcore/CJnLayoutDisplayOptions.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/layouts/KvDbPlotSettings.h"
#include "model/contexts/KvGiDefaultContextEx.h"

namespace {

// The printable area's first pair of sides is cut into 16 dashes and 15 gaps of one length.
constexpr double kDashesAndGapsPerSide = 31.0;
constexpr int kDashesPerSide = 16;
// The most dashes on each of the other two sides.
constexpr int kMaxDashesAcross = 1024;
// The shadow lies off the sheet by a two-hundredth of its diagonal.
constexpr double kShadowOffsetPerDiagonal = 1.0 / 200.0;

const CJnLayoutDisplayOptions* displayOptions() { return CJnSystem::instance()->layoutDisplayOptions(); }

void dash(KvGiWorldGeometry& geometry, const KvGePoint3d& from, const KvGePoint3d& to) {
  const KvGePoint3d points[2] = {from, to};
  geometry.polyline(2, points, nullptr, kKvGiNoMarker);
}

}  // namespace

bool KvGsLayoutPaper::drawPaper(const KvDbPlotSettings* layout, KvGiWorldDraw* worldDraw, const KvGePoint3d* corners) {
  const CJnLayoutDisplayOptions* options = displayOptions();
  if (!options)
    return false;
  if (!options->paperShown())
    return true;
  const auto* context = dynamic_cast<const KvGiDefaultContextEx*>(worldDraw->context());
  if (context && options->paperShadowShown()) {
    const uint32_t background = context->paletteBackground();
    KvGiSubEntityTraits& traits = worldDraw->subEntityTraits();
    traits.setTrueColor(background == 0 ? KvCmEntityColor(255, 255, 255) : KvCmEntityColor(0, 0, 0));
    double offset = corners[0].distanceTo(corners[2]) * kShadowOffsetPerDiagonal;
    const KvDb::PlotRotation rotation = layout ? layout->plotRotation() : KvDb::PlotRotation::k0degrees;
    if (rotation == KvDb::PlotRotation::k180degrees || rotation == KvDb::PlotRotation::k270degrees)
      offset = -offset;
    KvGePoint3d shadow[4];
    for (int i = 0; i < 4; ++i)
      shadow[i] = corners[i] + KvGeVector3d(offset, -offset, 0.0);
    traits.setFillType(KvGiFillType::kFillAlways);
    worldDraw->geometry().polygon(4, shadow);
    traits.setTrueColor(KvCmEntityColor(background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF));
  }
  worldDraw->geometry().polygon(4, corners);
  return true;
}

bool KvGsLayoutPaper::drawPaperArea(const KvDbPlotSettings*, KvGiWorldDraw* worldDraw, const KvGePoint3d* corners) {
  const CJnLayoutDisplayOptions* options = displayOptions();
  if (!options)
    return false;
  if (options->paperShown())
    worldDraw->geometry().polygon(4, corners);
  return true;
}

bool KvGsLayoutPaper::drawPrintableArea(const KvDbPlotSettings*, KvGiWorldDraw* worldDraw, const KvGePoint3d* corners) {
  const CJnLayoutDisplayOptions* options = displayOptions();
  if (!options)
    return false;
  if (!options->printableAreaShown())
    return true;
  if (corners[0].isEqualTo(corners[1]) || corners[1].isEqualTo(corners[2]))
    return true;
  KvGiWorldGeometry& geometry = worldDraw->geometry();

  // The side from corner 0 to 1 and, walking back from corner 2, the side opposite it.
  const KvGeVector3d s = (corners[1] - corners[0]) / kDashesAndGapsPerSide;
  KvGePoint3d a = corners[0];
  KvGePoint3d b = corners[2];
  for (int i = 0; i < kDashesPerSide; ++i, a += 2.0 * s, b -= 2.0 * s) {
    dash(geometry, a, a + s);
    dash(geometry, b, b - s);
  }

  // The other two sides take as many dashes of about the same length as fit, an odd number of pieces in all; an area
  // far longer than it is wide gets no more than kMaxDashesAcross dashes there (shorter ones would merge anyway).
  const double across = (corners[2] - corners[1]).length();
  const double pieces = std::trunc(across / s.length() - 1.0);
  if (!(pieces >= 0.0))
    return true;
  const int k = pieces >= 2.0 * kMaxDashesAcross ? kMaxDashesAcross - 1 : static_cast<int>(pieces) / 2;
  const KvGeVector3d t = (corners[2] - corners[1]) / (2.0 * k + 1.0);
  a = corners[1];
  b = corners[3];
  for (int i = 0; i <= k; ++i, a += 2.0 * t, b -= 2.0 * t) {
    dash(geometry, a, a + t);
    dash(geometry, b, b - t);
  }
  return true;
}

KvGsLayoutPaper* kvgsAttachLayoutPaper() {
  auto* paper = new KvGsLayoutPaper;
  delete KvDbLayout::desc()->addX(KvDbLayoutPaperPE::desc(), paper);
  return paper;
}

void kvgsDetachLayoutPaper(KvGsLayoutPaper* paper) {
  KvRxObject* attached = KvDbLayout::desc()->delX(KvDbLayoutPaperPE::desc());
  if (attached != paper)
    delete attached;
  delete paper;
}
