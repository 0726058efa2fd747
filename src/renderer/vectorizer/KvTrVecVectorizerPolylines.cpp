// Lightweight polylines in the renderer vectorizer: the band construction of KvTrVecWidePolyline.cpp packs wide
// ones, and the contour collector stands in for the faces of a polyline while one is drawn.
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "kvbase/gi/simplifier/KvGiPolylineEx.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"
#include "renderer/vectorizer/KvTrVecMaterialChannels.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"
#include "renderer/vectorizer/KvTrVecWidePolyline.h"

namespace {

class WidePolylineContext final : public KvTrVecWidePolylineContext {
 public:
  WidePolylineContext(KvTrVecVectorizer& vectorizer, uint32_t materialChannels)
      : m_vectorizer(vectorizer), m_materialChannels(materialChannels) {}

  KvMfGeomDataPackagerHelper& packager() override { return m_vectorizer.packager(); }
  double pixelsPerUnit() const override {
    const KvGiViewport* viewport = m_vectorizer.giViewport();
    if (!viewport)
      return 0.0;
    const KvGePoint3d origin;
    KvGePoint2d pixels;
    viewport->getNumPixelsInUnitSquare(&origin, pixels, true);
    return pixels.x;
  }
  double curveDeviation(const KvGePoint3d& at) const override {
    return m_vectorizer.KvGiGeometrySimplifier::deviation(KvGiDeviationType::kMaxDevForCurve, at);
  }
  // Thick bands of a material with mapped channels need real faces: the bands built here carry no texture
  // coordinates.
  bool needsMaterialFaces() const override { return (m_materialChannels & kAllChannels) != 0; }
  void drawPolylineByBase(const KvGiPolyline& polyline, const KvGeMatrix3d* transform) override {
    m_vectorizer.KvGiGeometrySimplifier::polylineProc(polyline, transform, 0, 0);
  }

 private:
  static constexpr uint32_t kAllChannels = (1u << kKvTrVecChannelCount) - 1;
  KvTrVecVectorizer& m_vectorizer;
  uint32_t m_materialChannels;
};

}  // namespace

void KvTrVecVectorizer::polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform, uint32_t fromIndex,
                                     uint32_t segmentCount) {
  // A part of a polyline, or one drawn while nothing is recorded, is the base library's.
  if (!isRecording() || fromIndex != 0 || (segmentCount != 0 && segmentCount < polyline.numVerts())) {
    KvGiGeometrySimplifier::polylineProc(polyline, transform, fromIndex, segmentCount);
    return;
  }
  WidePolylineContext context(
      *this, KvTrVecMaterialChannels::queryMaterialChannels(shellRenderMode(), flagWordA(), currentMaterial()));
  drawWidePolyline(context, KvGiPolylineEx(polyline), transform);
}

void KvTrVecVectorizer::shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal) {
  // Outside a collected polyline faces are the shell path's; inside one the contour base decides.
  if (!contourCollector().isCollecting() || !faceList || keepsFaces(subEntityTraits())) {
    KvTrVecShellSimplifier::shellFaceOut(faceListSize, faceList, normal);
    return;
  }
  plineShellFaceOut(faceListSize, faceList, nullptr, nullptr);
}

void KvTrVecVectorizer::plineContourOut(bool chain) {
  using Base = KvGiPlineContourCalc<KvDrawOrderBaseVectorizer, KvGiPlineContourCalcNonSimplifierInheritance>;
  KvGiSubEntityTraits& traits = subEntityTraits();
  const KvGiLineWeight weight = traits.lineWeight();
  if (m_renderMode != KvGsView::k2DOptimized || weight == KvGiLineWeight::k000) {
    Base::plineContourOut(chain);
    return;
  }
  // The outline stands for the band's edges: it is drawn thin, and the traits get their weight back afterwards
  // without a further notification.
  traits.setLineWeight(KvGiLineWeight::k000);
  onTraitsModified();
  struct Restore {
    KvGiSubEntityTraits& traits;
    KvGiLineWeight weight;
    ~Restore() { traits.setLineWeight(weight); }
  } restore{traits, weight};
  Base::plineContourOut(chain);
}
