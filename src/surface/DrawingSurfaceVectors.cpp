// Temporary vectors of the host: loose segments drawn at once in the active
// view. Classic windows draw them into the picture and forget them (the next
// update wipes them); shader windows keep each set in the vector map until the
// host erases it or the window's transients are cleared.
#include "surface/KvGsDrawingSurface.h"

#include "views/KvGsVectorizeView.h"
#include "kvcore/CJnCoordinates.h"
#include "layouts/KvGsLayout.h"

namespace {

// Colour indices from here on are not palette entries; such vectors are drawn
// in the foreground colour.
constexpr int32_t kFirstNonPaletteColour = 256;
constexpr uint16_t kForegroundColour = 7;
// Colour -1 draws in the background colour, that is, rubs out what the vectors
// cover.
constexpr int32_t kBackgroundColour = -1;
// Transient flags of the vectors: shown in the active view, or drawn over the
// picture to rub it out.
constexpr uint32_t kVectorShown = 0x1;
constexpr uint32_t kVectorRubbingOut = 0x4;
// Transient modes: drawn at once in the active view, with or without the host's
// highlight.
constexpr int32_t kVectorMode = 14;
constexpr int32_t kHighlightedVectorMode = 15;

KvGsVectorKey makeKey(std::span<const KvGePoint3d> points, int32_t colour, int32_t highlighted) {
  return KvGsVectorKey{std::vector<KvGePoint3d>(points.begin(), points.end()), colour, highlighted};
}

bool isTwoDimensionalVectorizeView(KvGsView* view) {
  return kvrxCast<KvGsVectorizeView>(view) && view->mode() == KvGsView::k2DOptimized;
}

// One segment for each pair of points, in world coordinates.
KvSmartPtr<KvGsGrVector> makeVector(std::span<const KvGePoint3d> points, int32_t colour) {
  KvSmartPtr<KvGsGrVector> vector = KvRxObjectImpl<KvGsGrVector>::createObject();
  vector->setColorIndex(colour < kFirstNonPaletteColour ? static_cast<uint16_t>(colour) : kForegroundColour);
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    KvGsGrVectorSegment segment;
    kvdbUcs2Wcs(points[i], segment.start);
    kvdbUcs2Wcs(points[i + 1], segment.end);
    vector->segments().append(segment);
  }
  return vector;
}

}  // namespace

bool KvGsDrawingSurface::drawVectors(std::span<const KvGePoint3d> points, int32_t colour, int32_t highlighted) {
  if (points.size() < 2 || points.size() % 2 != 0)
    return false;
  // Colours below 1 first take away vectors kept under the same key; drawing
  // them again would only rub them out.
  if (colour < 1) {
    const bool rubsOut = colour < 0 || isTwoDimensionalVectorizeView(activeView());
    if (rubsOut && eraseVectors(points, colour, highlighted))
      return false;
  }
  KvGsVectorKey key = makeKey(points, colour, highlighted);
  if (m_vectors.find(key))
    return true;
  KvSmartPtr<KvGsGrVector> vector = makeVector(points, colour);
  const bool rubbingOut = m_shaderModule ? colour < 1 : colour == kBackgroundColour;
  const uint32_t flags = rubbingOut ? kVectorRubbingOut : kVectorShown;
  if (m_shaderModule)
    m_vectors.insert(key, vector.get());
  else
    updateOptimized();
  // A vector the layout did not take is not kept either, so that drawing it again tries again.
  const bool added = addTransient(vector.get(), highlighted == 0 ? kVectorMode : kHighlightedVectorMode, flags);
  if (!added && m_shaderModule)
    m_vectors.take(key);
  return added;
}

bool KvGsDrawingSurface::eraseVectors(std::span<const KvGePoint3d> points, int32_t colour, int32_t highlighted) {
  if (!m_shaderModule)
    return false;
  KvSmartPtr<KvGsGrVector> vector = m_vectors.take(makeKey(points, colour, highlighted));
  if (!vector)
    return false;
  // Whatever still shows the vector lets it go; it never was a system
  // transient.
  if (KvGsLayout* layout = currentLayout())
    layout->removeTransient(vector.get());
  return true;
}

const KvGsGrVector* KvGsDrawingSurface::vectorFor(std::span<const KvGePoint3d> points, int32_t colour,
                                                  int32_t highlighted) const {
  return m_vectors.find(makeKey(points, colour, highlighted));
}
