// The conveyor's plumbing: the base primitive operations (which drop what they get), the shared input and output
// halves of nodes, the connector and the void sink.
#include <algorithm>
#include <vector>

#include "kvbase/gi/vectorizer/KvGiConveyorGeometry.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/text/KvGiTtfShape.h"

// Gives each drawing operation a base body and links conveyor nodes by handing pointers upstream.
// Most bodies are empty, so a derived geometry overrides just the primitives it handles; two
// bodies instead reduce their primitive to a simpler operation through a virtual call. A node's
// input keeps a list of source outputs and tells each one which geometry to draw into, so drawing
// itself goes straight from a source to that geometry. Outputs that lead nowhere share this one
// sink, which keeps their destination valid. Links are plain pointers and own nothing.
KvGiEmptyGeometry KvGiEmptyGeometry::kVoid;

KvGiConveyorGeometry::~KvGiConveyorGeometry() = default;

void KvGiConveyorGeometry::polylineProc(uint32_t, const KvGePoint3d*, const KvGeVector3d*, const KvGeVector3d*,
                                        KvGsMarker) {}
void KvGiConveyorGeometry::polylineProc(const KvGiPolyline&, const KvGeMatrix3d*, uint32_t, uint32_t) {}
void KvGiConveyorGeometry::polygonProc(uint32_t, const KvGePoint3d*, const KvGeVector3d*, const KvGeVector3d*) {}
// The flags are lost here: a geometry that overrides polylineProc alone still receives frame
// polylines, but as ordinary ones.
void KvGiConveyorGeometry::polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                          const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t) {
  polylineProc(pointCount, points, normal, extrusion, baseMarker);
}
void KvGiConveyorGeometry::xlineProc(const KvGePoint3d&, const KvGePoint3d&) {}
void KvGiConveyorGeometry::rayProc(const KvGePoint3d&, const KvGePoint3d&) {}
void KvGiConveyorGeometry::circleProc(const KvGePoint3d&, double, const KvGeVector3d&, const KvGeVector3d*) {}
void KvGiConveyorGeometry::circleProc(const KvGePoint3d&, const KvGePoint3d&, const KvGePoint3d&, const KvGeVector3d*) {
}
void KvGiConveyorGeometry::circleProc2(const KvGePoint3d&, double, const KvGeVector3d&, const KvGeVector3d&,
                                       const KvGeVector3d*) {}
void KvGiConveyorGeometry::circularArcProc(const KvGePoint3d&, double, const KvGeVector3d&, const KvGeVector3d&, double,
                                           KvGiArcType, const KvGeVector3d*) {}
void KvGiConveyorGeometry::circularArcProc(const KvGePoint3d&, const KvGePoint3d&, const KvGePoint3d&, KvGiArcType,
                                           const KvGeVector3d*) {}
void KvGiConveyorGeometry::ellipArcProc(const KvGeEllipArc3d&, const KvGePoint3d*, KvGiArcType, const KvGeVector3d*) {}
void KvGiConveyorGeometry::nurbsProc(const KvGeNurbCurve3d&) {}
void KvGiConveyorGeometry::textProc(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&, const wchar_t*,
                                    int32_t, bool, const KvGiTextStyle&, const KvGeVector3d*) {}
void KvGiConveyorGeometry::ttfTextProc(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&, const wchar_t*,
                                       uint32_t, const double*, const KvGiTextStyle&, double, double) {}
void KvGiConveyorGeometry::ttfPolyDrawProc(uint32_t, const KvGePoint3d*, uint32_t, const int32_t*, const uint8_t*,
                                           const KvGiFaceData*) {}
// Turns the shape into placed points and a shell-style face list, then makes a virtual call, so
// overriding ttfPolyDrawProc is enough to receive shapes as well.
void KvGiConveyorGeometry::ttfPolyDrawShapeProc(const KvGiTtfShape& shape, const KvGeMatrix3d* placement) {
  std::vector<int32_t> sizes;
  std::vector<KvGePoint3d> points;
  kvgiExpandTtfShape(shape, placement, sizes, points);
  // A shape that expands to no points makes no call at all.
  if (points.empty())
    return;
  // The expanded contours follow each other: the face list numbers their points in order.
  std::vector<int32_t> faceList;
  // One entry per contour for its size, plus one per point for its index.
  faceList.reserve(sizes.size() + points.size());
  // Runs on across contours instead of restarting, because indices refer to the shared point
  // array. Contours of 4 and 3 points give 4, 0, 1, 2, 3, 3, 4, 5, 6.
  int32_t next = 0;
  for (const int32_t size : sizes) {
    faceList.push_back(size);
    for (int32_t k = 0; k < size; ++k)
      faceList.push_back(next++);
  }
  // The arrays are locals, so a receiver that wants them after the call has to copy them.
  ttfPolyDrawProc(uint32_t(points.size()), points.data(), uint32_t(faceList.size()), faceList.data(), nullptr, nullptr);
}
void KvGiConveyorGeometry::shapeProc(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&, int32_t,
                                     const KvGiTextStyle&, const KvGeVector3d*) {}
void KvGiConveyorGeometry::polyPointsProc(uint32_t, const KvGePoint3d*, KvGsMarker) {}
void KvGiConveyorGeometry::polypointProc(uint32_t, const KvGePoint3d*, const KvCmEntityColor*, const KvCmTransparency*,
                                         const KvGeVector3d*, const KvGeVector3d*, const KvGsMarker*, int32_t) {}
void KvGiConveyorGeometry::rowOfDotsProc(uint32_t, const KvGePoint3d&, const KvGeVector3d&) {}
void KvGiConveyorGeometry::meshProc(uint32_t, uint32_t, const KvGePoint3d*, const KvGiEdgeData*, const KvGiFaceData*,
                                    const KvGiVertexData*) {}
void KvGiConveyorGeometry::shellProc(uint32_t, const KvGePoint3d*, uint32_t, const int32_t*, const KvGiEdgeData*,
                                     const KvGiFaceData*, const KvGiVertexData*) {}
void KvGiConveyorGeometry::rasterImageProc(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&,
                                           const KvGiRasterImage*, const KvGePoint2d*, uint32_t, bool, double, double,
                                           double) {}
// False means not understood, and the data word stays as the caller set it, so a query's answer
// counts only when the call returns true.
bool KvGiConveyorGeometry::drawOperatorProc(KvGiDrawOperator, int32_t*) { return false; }

KvGiDeviation::~KvGiDeviation() = default;

namespace {
// Each thread has its own count, so two readings can be compared only if both were taken on the
// same thread.
thread_local uint64_t t_deviationsAsked = 0;
}  // namespace

uint64_t kvgiDeviationsAsked() { return t_deviationsAsked; }
// KvGiDeviation does not count by itself: deviation() is pure virtual, so the code that answers
// has to call this.
void kvgiNoteDeviationAsked() { ++t_deviationsAsked; }

KvGiConveyorContext::~KvGiConveyorContext() = default;
KvGiConveyorOutput::~KvGiConveyorOutput() = default;
KvGiConveyorInput::~KvGiConveyorInput() = default;
KvGiConveyorNode::~KvGiConveyorNode() = default;

// Adding a source twice lists it once but still points it at the current geometry again. A listed
// source must be removed before it is destroyed, since setGeometry calls through every stored
// pointer.
void KvGiConveyorInputImpl::addSourceNode(KvGiConveyorOutput& source) {
  if (std::find(m_sources.begin(), m_sources.end(), &source) == m_sources.end())
    m_sources.push_back(&source);
  source.setDestinationGeometry(*m_geometry);
}

void KvGiConveyorInputImpl::removeSourceNode(KvGiConveyorOutput& source) {
  auto found = std::find(m_sources.begin(), m_sources.end(), &source);
  // An unlisted source is left alone, as its destination may have been set by another input.
  if (found == m_sources.end())
    return;
  m_sources.erase(found);
  // The source must not go on drawing into this node, and its destination is returned as a
  // reference, so it gets the sink instead of null.
  source.setDestinationGeometry(KvGiEmptyGeometry::kVoid);
}

void KvGiConveyorInputImpl::setGeometry(KvGiConveyorGeometry& geometry) {
  // Stored as well as passed on, so that sources added later get the new geometry too.
  m_geometry = &geometry;
  for (KvGiConveyorOutput* source : m_sources)
    source->setDestinationGeometry(geometry);
}

// The connector's input points its sources straight at the connector's destination, so geometry passes through
// without a call of its own.
KvGiConveyorConnector::KvGiConveyorConnector() : m_input(KvGiEmptyGeometry::kVoid) {}

// Keeps the destination for destinationGeometry() and passes it upstream through the input. When a
// source is itself a connector, its own setDestinationGeometry runs in turn, so with A feeding
// connector B and B feeding connector C, a new destination on C reaches A directly.
void KvGiConveyorConnector::setDestinationGeometry(KvGiConveyorGeometry& geometry) {
  m_destination = &geometry;
  m_input.setGeometry(geometry);
}
