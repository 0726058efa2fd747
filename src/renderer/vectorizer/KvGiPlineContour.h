// The outline of a wide polyline. While a polyline with width is drawn with contour collection on, the faces that
// the base library breaks it into are not output: their visible edges are collected instead, an edge cancels
// against its reverse (an edge shared by two faces), and what remains is output as polylines, each with the
// selection marker that was current when its edges were collected.
//
// Points that lie within the equal-point tolerance are one point: every collected point is first welded to the
// first point collected near it (a grid of tolerance-sized cells finds it), and segments are then keyed by their
// welded points exactly, so that the segment map is strictly ordered.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <unordered_map>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"

class KvGiPolyline;

// Where the collected contour goes: the conveyor's polyline output and the selection marker of the traits.
class KvGiPlineContourOutput {
 public:
  virtual KvGsMarker currentSelectionMarker() const = 0;
  // Sets the marker on the sub-entity traits (and reports the change where the draw context asks for it).
  virtual void setSelectionMarker(KvGsMarker marker) = 0;
  virtual void contourPolylineOut(std::span<const KvGePoint3d> points) = 0;

 protected:
  ~KvGiPlineContourOutput() = default;
};

class KvGiPlineContourCollector {
 public:
  enum Flag : uint32_t {
    kCollectionEnabled = 0x1,
    kChainContour = 0x2,
    kCollecting = 0x4,  // only while a polyline with width is drawn
    kEdgesCollected = 0x8,
    kOutputInProgress = 0x10,
  };

  struct Segment {
    KvGePoint3d start;
    KvGePoint3d end;
  };

  uint32_t flags() const { return m_flags; }
  void setFlags(uint32_t flags) { m_flags = flags; }
  bool isCollecting() const { return (m_flags & kCollecting) != 0; }

  // Around the base library's drawing of a polyline: collecting starts when collection is enabled; the end
  // outputs what was collected and stops collecting.
  void beginPolyline();
  void endPolyline(KvGiPlineContourOutput& output);
  // Stops collecting and forgets what was collected.
  void endCollecting();

  // Collects the edges of a shell's faces: each face is a vertex count (negative for a hole) and that many indices
  // into vertices. Edge visibility, when given, is one byte an edge in face order; an invisible edge is skipped.
  void collectFaces(std::span<const KvGePoint3d> vertices, std::span<const int32_t> faceList,
                    const uint8_t* edgeVisibility, KvGsMarker marker);
  // One directed edge: it cancels its reverse, or is kept once.
  void collectEdge(const KvGePoint3d& start, const KvGePoint3d& end, KvGsMarker marker);

  // Outputs the contour: each segment as a two-point polyline (the map keeps them), or chained into polylines
  // (the map is emptied).
  void outputContour(KvGiPlineContourOutput& output, bool chain);
  // Builds one chain of segments with one marker into the point vector, taking its segments out of the map, and
  // answers the marker. The map must not be empty.
  KvGsMarker chainContour();

  size_t segmentCount() const { return m_segments.size(); }
  std::vector<Segment> segments() const;
  const std::vector<KvGePoint3d>& chain() const { return m_points; }
  void clear();

 private:
  // Segments are ordered by their welded points' coordinates, compared exactly.
  struct Key {
    uint32_t start;
    uint32_t end;
  };
  struct KeyLess {
    const KvGiPlineContourCollector* owner;
    bool operator()(const Key& a, const Key& b) const;
  };
  using CellKey = std::array<int64_t, 3>;
  struct CellHash {
    size_t operator()(const CellKey& key) const;
  };

  uint32_t weld(const KvGePoint3d& point);

  uint32_t m_flags = kCollectionEnabled | kChainContour;
  std::vector<KvGePoint3d> m_welded;
  std::unordered_map<CellKey, std::vector<uint32_t>, CellHash> m_cells;
  std::map<Key, KvGsMarker, KeyLess> m_segments{KeyLess{this}};
  std::vector<KvGePoint3d> m_points;
};

// The contour's two operations that a vectorizer overrides: one face of the shells that the base library makes of a
// polyline with width, and the output of the collected contour (chained into polylines or not).
class KvGiPlineContourCalcSimplifierInterface {
 public:
  virtual void plineShellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGiEdgeData* edgeData,
                                 const KvGiFaceData* faceData) = 0;
  virtual void plineContourOut(bool chain) = 0;

 protected:
  ~KvGiPlineContourCalcSimplifierInterface() = default;
};

// The contour calculator is not itself the geometry simplifier that receives faces and the contour: it reaches that
// one, its conveyor, through a pointer set by the class that embeds it.
class KvGiPlineContourCalcNonSimplifierInheritance {
 public:
  KvGiGeometrySimplifier* conveyor() const { return m_conveyor; }
  void setConveyor(KvGiGeometrySimplifier* conveyor) { m_conveyor = conveyor; }

 private:
  KvGiGeometrySimplifier* m_conveyor = nullptr;
};

// Adds the wide-polyline contour to a vectorizer: while `pline` runs with collection enabled, the faces that arrive at
// plineShellFaceOut are collected as edges instead of being output, and the contour is output through the conveyor
// when the polyline is done. Base is the vectorizer's base class; Inheritance says how the conveyor is reached.
template <class Base, class Inheritance>
class KvGiPlineContourCalc : public Base, public KvGiPlineContourCalcSimplifierInterface, public Inheritance {
 public:
  using Base::Base;

  bool pline(const KvGiPolyline& polyline, uint32_t fromIndex = 0, uint32_t segmentCount = 0) override {
    m_contour.beginPolyline();
    // Collecting ends with the polyline, also when drawing it throws.
    struct EndCollecting {
      KvGiPlineContourCollector& contour;
      ~EndCollecting() { contour.endCollecting(); }
    } end{m_contour};
    Base::pline(polyline, fromIndex, segmentCount);
    const uint32_t flags = m_contour.flags();
    if ((flags & KvGiPlineContourCollector::kEdgesCollected) && m_contour.segmentCount() != 0)
      plineContourOut((flags & KvGiPlineContourCollector::kChainContour) != 0);
    return true;
  }

  // Collects the face's visible edges while a polyline is collected, unless the traits ask for real faces; otherwise
  // the face goes to the conveyor's own face output.
  void plineShellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGiEdgeData* edgeData,
                         const KvGiFaceData*) override {
    KvGiGeometrySimplifier* conveyor = this->conveyor();
    KvGiConveyorContext* context = conveyor ? conveyor->drawContext() : nullptr;
    if (!conveyor)
      return;
    // Without a draw context nothing can be collected; the plain face output needs none.
    if (!context) {
      conveyor->KvGiGeometrySimplifier::shellFaceOut(faceListSize, faceList, nullptr);
      return;
    }
    if (!m_contour.isCollecting() || keepsFaces(context->subEntityTraits())) {
      conveyor->shellFaceOut(faceListSize, faceList, nullptr);
      return;
    }
    const uint8_t* visibility = edgeData ? edgeData->visibility() : nullptr;
    m_contour.collectFaces({conveyor->vertexDataList(), conveyor->vertexDataCount()}, {faceList, faceListSize},
                           visibility, context->subEntityTraits().selectionMarker());
  }

  void plineContourOut(bool chain) override {
    if (KvGiGeometrySimplifier* conveyor = this->conveyor()) {
      ConveyorOutput output{*conveyor};
      m_contour.outputContour(output, chain);
    }
  }

  KvGiPlineContourCollector& contourCollector() { return m_contour; }

 protected:
  // Faces of furniture drawn over the drawing are output even while an outline is collected.
  static bool keepsFaces(const KvGiSubEntityTraits& traits) {
    return (traits.drawFlags() & static_cast<uint32_t>(KvGiDrawFlag::kDrawOverlay)) != 0;
  }

 private:
  struct ConveyorOutput final : KvGiPlineContourOutput {
    explicit ConveyorOutput(KvGiGeometrySimplifier& conveyor) : conveyor(conveyor) {}
    KvGsMarker currentSelectionMarker() const override {
      KvGiConveyorContext* context = conveyor.drawContext();
      return context ? context->subEntityTraits().selectionMarker() : kKvGiNoMarker;
    }
    void setSelectionMarker(KvGsMarker marker) override {
      KvGiConveyorContext* context = conveyor.drawContext();
      if (!context)
        return;
      context->subEntityTraits().setSelectionMarker(marker);
      if (context->drawContextFlags() & static_cast<uint32_t>(KvGiDrawContextFlag::kReportTraitsChanges))
        context->onTraitsModified();
    }
    void contourPolylineOut(std::span<const KvGePoint3d> points) override {
      conveyor.polylineOut(static_cast<uint32_t>(points.size()), points.data());
    }
    KvGiGeometrySimplifier& conveyor;
  };

  KvGiPlineContourCollector m_contour;
};
