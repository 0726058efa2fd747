// Lightweight polylines in the renderer vectorizer: the band construction of KvTrVecWidePolyline.cpp packs wide
// ones, and the contour collector stands in for the faces of a polyline while one is drawn.
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"
#include "renderer/vectorizer/KvTrVecWidePolyline.h"

namespace {

// A face drawn with this draw flag is output even while the outline is collected.
constexpr uint32_t kDrawFlagKeepFaces = 0x100000;

class WidePolylineContext final : public KvTrVecWidePolylineContext {
 public:
  explicit WidePolylineContext(KvTrVecVectorizer& vectorizer) : m_vectorizer(vectorizer) {}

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
  // Thick bands of a material with mapped channels would need real faces; the bands built here carry no
  // texture coordinates.
  bool needsMaterialFaces() const override { return false; }
  void drawPolylineByBase(const KvGiPolyline& polyline, const KvGeMatrix3d* transform) override {
    m_vectorizer.KvGiGeometrySimplifier::polylineProc(polyline, transform, 0, 0);
  }

 private:
  KvTrVecVectorizer& m_vectorizer;
};

class ContourOutput final : public KvGiPlineContourOutput {
 public:
  explicit ContourOutput(KvTrVecVectorizer& vectorizer) : m_vectorizer(vectorizer) {}

  KvGsMarker currentSelectionMarker() const override { return m_vectorizer.selectionMarker(); }
  void setSelectionMarker(KvGsMarker marker) override {
    m_vectorizer.subEntityTraits().setSelectionMarker(marker);
    if (m_vectorizer.drawContextFlags() & static_cast<uint32_t>(KvGiDrawContextFlag::kReportTraitsChanges))
      m_vectorizer.onTraitsModified();
  }
  void contourPolylineOut(std::span<const KvGePoint3d> points) override {
    m_vectorizer.polylineOut(static_cast<uint32_t>(points.size()), points.data());
  }

 private:
  KvTrVecVectorizer& m_vectorizer;
};

}  // namespace

bool KvTrVecVectorizer::pline(const KvGiPolyline& polyline, uint32_t fromIndex, uint32_t segmentCount) {
  m_contour.beginPolyline();
  KvDrawOrderBaseVectorizer::pline(polyline, fromIndex, segmentCount);
  ContourOutput output(*this);
  m_contour.endPolyline(output);
  return true;
}

void KvTrVecVectorizer::polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform, uint32_t fromIndex,
                                     uint32_t segmentCount) {
  // A part of a polyline, or one drawn while nothing is recorded, is the base library's.
  if (!isRecording() || fromIndex != 0 || (segmentCount != 0 && segmentCount < polyline.numVerts())) {
    KvGiGeometrySimplifier::polylineProc(polyline, transform, fromIndex, segmentCount);
    return;
  }
  WidePolylineContext context(*this);
  drawWidePolyline(context, polyline, transform);
}

void KvTrVecVectorizer::shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal) {
  if (!m_contour.isCollecting() || (subEntityTraits().drawFlags() & kDrawFlagKeepFaces) || !faceList) {
    KvTrVecShellSimplifier::shellFaceOut(faceListSize, faceList, normal);
    return;
  }
  m_contour.collectFaces({vertexDataList(), vertexDataCount()}, {faceList, faceListSize}, nullptr, selectionMarker());
}
