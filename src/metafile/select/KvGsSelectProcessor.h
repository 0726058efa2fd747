// The select processor: the conveyor node that a classic view puts at the end of its vectorization conveyor while a
// pick runs (one per selection, made by the class name "KvGsSelectProcessor"). Every primitive of every drawable that
// the view vectorizes for the pick arrives here in selection coordinates: the view's eye coordinates, in which the
// view's two-dimensional select received the selection points, with z the depth along the view direction (larger is
// nearer). The view's eye-to-screen matrix maps these coordinates to pixels.
//
// It is a geometry simplifier: curves, text and surfaces are broken into polylines and triangles, which are tested
// against the selection shape (point, window, crossing, fence, window polygon, crossing polygon). Crossing-type shapes
// report each hit to the selection reactor at once, or, for a point pick in a view that is not in the optimized
// two-dimensional mode, collect it with its depth into the sorted hit list and report nearest first when the
// selection ends. Window-type shapes report misses (a part lies outside) and decide at the end of each drawable
// whether it was wholly inside.
//
// Set-up, in order: setDrawContext (the view's vectorizer), setDeviation, setSelection, setTransforms,
// setOutputArea, setInstalledReactor; then connect it as the destination of the view's conveyor outputs
// (input().addSourceNode), vectorize, and end with drawableDone(KvGiSelectProc::kSelectionEnd).
//
// Index: the node (conveyor parts, set-up, hit report, drawable end), the primitive tests
// (KvGsSelectProcessorTests.cpp), the queries of the vectorization.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kvbase/ge/KvGeExtents2d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "metafile/select/KvGsSortedSelection.h"
#include "pixels/render/KvddSurfaceRender.h"
#include "registration/KvGsClassCache.h"

class KvGeExtents3d;
class KvGeLinearEnt2d;
class KvGiBaseVectorizer;
class KvixSelectionReactor;
struct KvGiDrawableDesc;

class KvGsSelectProcessor : public KvGiSelectProc, public KvGiGeometrySimplifier {
 public:
  KVGS_DECLARE_MEMBERS(KvGsSelectProcessor);
  KvGsSelectProcessor();
  ~KvGsSelectProcessor() override;

  // The conveyor parts: sources connected to the input draw into this simplifier.
  KvGiConveyorInput& input() override { return m_input; }
  KvGiConveyorOutput& output() override { return m_output; }

  // Set-up.
  void setDrawContext(KvGiConveyorContext* context) override;
  void setDeviation(const double deviations[5]) override;
  void setDeviation(const KvGiDeviation* deviation) override;
  // The selection shape in selection coordinates and its mode (KvGiSelectMode numbers); a two-point point pick (the
  // aperture's corners) becomes a crossing window, collected nearest first unless the view is in the optimized 2D
  // mode. Resets every per-selection state. An unsupported shape leaves the selection empty: nothing hits.
  void setSelection(const KvGePoint2d* points, uint32_t pointCount, KvGiSelectMode mode,
                    KvGsSelectionReactor* reactor) override;
  KvGiSelectMode selection(std::vector<KvGePoint2d>& points) const override;
  // The view's world-to-eye and eye-to-screen matrices; their product's inverse maps pixels back to world.
  void setTransforms(const KvGeMatrix3d& worldToEye, const KvGeMatrix3d& eyeToScreen);
  // The part of the selection coordinates that the view shows (its screen rectangle mapped back into eye
  // coordinates).
  void setOutputArea(const KvGeExtents2d& area) { m_outputArea = area; }
  // The reactor that the view had installed when the pick began (null when none), through which the pixel-space
  // selectors read the selection's option word.
  void setInstalledReactor(KvGsSelectionReactor* reactor) { m_installedReactor = reactor; }
  KvGsSelectionReactor* installedReactor() const { return m_installedReactor; }
  // The base library's word of the select-processor base (1 when the view asks for every hit of a point pick).
  void setBaseFlags(uint32_t flags) { m_baseFlags = flags; }
  uint32_t baseFlags() const { return m_baseFlags; }

  // The hit report: window modes mark the current drawable as having a part outside; other modes report the
  // current path to the reactor (or, when it takes no paths, the current drawable). With deferred hits the report of
  // a record selector (which knows no depth) joins the sorted list at the depth of the view's target plane, instead
  // of being lost.
  void reportHit() override;
  // After each drawable (flags bit 31 clear) and once at the end of the selection (exactly kSelectionEnd).
  void drawableDone(uint32_t flags) override;
  // The fence crossings of the Opt2d record selector: markers and integer pixels, mapped to world for the reactor.
  void setFenceHits(std::span<const KvGsMarker> markers, std::span<const KvddPoint> pixels);

  // Queries of the vectorization.
  uint32_t selectState() const override;
  bool checkValidSelect(uint32_t count, const KvGePoint3d* points) override;
  int32_t inOutputArea(const KvGeExtents3d& extents) const override;
  bool skipByExtents(const KvGeExtents3d& extents) override;

  // What the record selectors and the visitors read.
  uint32_t selectMode() const { return m_mode; }
  std::span<const KvGePoint2d> selectionPoints() const { return m_points; }
  const KvGeExtents2d& selectionBox() const { return m_box; }
  KvGsSelectionReactor* reactor() const { return m_reactor; }
  bool pointConverted() const { return m_pointConverted; }
  bool deferredHits() const { return m_deferredHits; }
  bool boxValid() const { return m_boxValid; }
  bool singlePoint() const { return m_singlePoint; }
  bool pickFlag1() const { return m_pickFlag1; }
  bool pickFlag2() const { return m_pickFlag2; }
  bool pickFlag3() const { return m_pickFlag3; }
  bool pickFlag4() const { return m_pickFlag4; }
  // The selection reactor switches sub-entity reporting on and off around polyline vertices.
  void setPickFlag1(bool on) { m_pickFlag1 = on; }
  void setPickFlag2(bool on) { m_pickFlag2 = on; }
  // Re-reads pickFlag1 and pickFlag2 from the reactor's selectionFlags.
  void refreshPickFlags();
  const KvGeMatrix3d& worldToEye() const { return m_worldToEye; }
  const KvGeMatrix3d& eyeToScreen() const { return m_eyeToScreen; }
  const KvGeMatrix3d& screenToWorld() const { return m_screenToWorld; }
  KvGsSortedSelection& hitList() { return m_hits; }
  // The vectorizer of the draw context (null when the context is not one), its current descriptor and view mode.
  KvGiBaseVectorizer* vectorizer() const;
  KvGiDrawableDesc* currentDesc() const;
  int32_t viewRenderMode() const;
  bool isWindowMode() const;
  bool isPointPick() const;

  // Primitive tests (KvGsSelectProcessorTests.cpp).
  void xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) override;
  void rayProc(const KvGePoint3d& base, const KvGePoint3d& through) override;
  void shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                 const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                    const KvGeVector3d* extrusion = nullptr, KvGsMarker baseMarker = kKvGiNoMarker) override;
  using KvGiGeometrySimplifier::polylineProc;
  void circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                  const KvGeVector3d* extrusion = nullptr) override;
  void circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                       const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType = KvGiArcType::kSimple,
                       const KvGeVector3d* extrusion = nullptr) override;
  using KvGiGeometrySimplifier::circleProc;
  using KvGiGeometrySimplifier::circularArcProc;
  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override;
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr) override;
  void triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) override;
  // A face whose loops cross each other too often to be tessellated is tested whole: its loops as its boundary and
  // its inside by the odd rule, as the devices fill it.
  bool fillsLoopsDirectly() const override { return true; }
  void filledLoopsOut(std::span<const std::vector<uint32_t>> loops, const KvGeVector3d* normal) override;

  // Whether every point lies in the selection box; crossing modes then report the hit.
  bool allPointsInBox(uint32_t count, const KvGePoint3d* points);

 private:
  class Input final : public KvGiConveyorInput {
   public:
    explicit Input(KvGsSelectProcessor& owner) : m_owner(owner) {}
    void addSourceNode(KvGiConveyorOutput& source) override;
    void removeSourceNode(KvGiConveyorOutput& source) override;

   private:
    KvGsSelectProcessor& m_owner;
    std::vector<KvGiConveyorOutput*> m_sources;
  };
  class Output final : public KvGiConveyorOutput {
   public:
    explicit Output(KvGsSelectProcessor& owner) : m_owner(owner) {}
    void setDestinationGeometry(KvGiConveyorGeometry&) override {}
    KvGiConveyorGeometry& destinationGeometry() const override;
    void setDrawContext(KvGiConveyorContext* context) override;

   private:
    KvGsSelectProcessor& m_owner;
  };

  // The reactor's answer to a path or drawable report, applied to the descriptor's selection state.
  uint32_t reportPath(KvGiDrawableDesc& desc, bool fallback);
  void reportSorted();
  void endDrawable(uint32_t flags);
  // The polyline test over points in selection coordinates; markers advance per segment when the simplifier counts
  // them.
  void testPolyline(uint32_t count, const KvGePoint3d* points);
  bool pointInSelection(const KvGePoint2d& point) const;
  void testPointList(uint32_t count, const KvGePoint3d* points);
  void testInterior(uint32_t count, const KvGePoint3d* points);
  // Whether the inside of filled geometry picks in this selection (see testInterior).
  bool interiorPicks();
  double planeDepth(uint32_t count, const KvGePoint3d* points, const KvGePoint2d& at) const;
  void testInfinite(const KvGeLinearEnt2d& line, const KvGePoint3d& a, const KvGePoint3d& b);
  // True when the circle or arc was decided as a curve (see the tests' file).
  bool testCurve(const KvGePoint3d& center, double radius, const KvGeVector3d& normal, const KvGeVector3d& startVector,
                 double sweep);
  void markTested();
  void setMarker(KvGsMarker marker);
  // The host's setting that lets point picks select wholly transparent faces.
  static bool transparentFacesSelectable();
  // The hit report of the processor's own tests, which add their depths themselves.
  void reportOwnHit();
  void addDepth(double depth);

  Input m_input{*this};
  Output m_output{*this};
  KvGsSortedSelection m_hits;
  std::vector<KvGePoint2d> m_points;
  uint32_t m_mode = 1;
  KvGsSelectionReactor* m_reactor = nullptr;
  // The reactor as the module's own (null when it is another), cast once a selection: its refusal of paths is
  // known without building one.
  KvixSelectionReactor* m_ownReactor = nullptr;
  KvGeExtents2d m_box;
  KvGeExtents2d m_outputArea;
  bool m_pointConverted = false;
  bool m_deferredHits = false;
  bool m_boxValid = false;
  bool m_singlePoint = false;
  bool m_pickFlag1 = false;
  bool m_pickFlag2 = false;
  bool m_pickFlag3 = false;
  bool m_pickFlag4 = false;
  uint32_t m_baseFlags = 0;
  KvGeMatrix3d m_worldToEye;
  KvGeMatrix3d m_eyeToScreen;
  KvGeMatrix3d m_screenToWorld;
  KvGeExtents2d m_scratch;
  KvGsSelectionReactor* m_installedReactor = nullptr;
  // The draw context as a vectorizer (null when it is not one), cast once for the context it was cast from.
  mutable const KvGiConveyorContext* m_vectorizerOf = nullptr;
  mutable KvGiBaseVectorizer* m_vectorizer = nullptr;
  // The selection asks for area selection: the inside of a top-level hatch picks it.
  bool m_areaSelection = false;
  // Set while a polyline with a base marker is tested segment by segment.
  bool m_perSegmentMarkers = false;
};

KvRxObject* kvgsCreateSelectProcessor();
