/*
 * Turns the traits and primitives of one entity into records at the end of its container. Traits
 * are only noted as pending when they arrive; the next primitive writes them out ahead of itself,
 * so traits that no primitive follows cost no records. Most primitives go through append(), which
 * closes an open fill bracket, flushes the traits and adds the record, in that order. Primitives
 * with per-item data pass checkPrimitiveData() first, which arranges for the traits they override
 * to be recorded again afterwards. beginContainer() and endContainer() bound the state that all
 * this shares.
 */
#include "metafile/mf3d/KvMfGeometryProcessor3d.h"

#include <memory>

#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "metafile/mf3d/KvMfGeoContainer3d.h"
#include "metafile/records3d/KvMfGeoRecord3d.h"
#include "metafile/records3d/KvMfImageRecords3d.h"
#include "metafile/records3d/KvMfShellRecords3d.h"

namespace {

// The answer to the kQuerySupported draw operator.
constexpr int32_t kSupported = 1;

// The traits that edge and face data both may give for each of their items: colours and layers.
template <class Data>
uint32_t colorAndLayerOverrides(const Data& data) {
  uint32_t mask = 0;
  // Indexed and true colours share one bit, because either of them replaces the same trait.
  if (data.colors() || data.trueColors())
    mask |= kvmfBit(KvMfTraitBit::kColor);
  if (data.layerIds())
    mask |= kvmfBit(KvMfTraitBit::kLayer);
  return mask;
}

uint32_t edgeOverrides(const KvGiEdgeData* data) {
  if (!data)
    return 0;
  uint32_t mask = colorAndLayerOverrides(*data);
  if (data->linetypeIds())
    mask |= kvmfBit(KvMfTraitBit::kLineType);
  return mask;
}

uint32_t faceOverrides(const KvGiFaceData* data) {
  if (!data)
    return 0;
  uint32_t mask = colorAndLayerOverrides(*data);
  if (data->materials())
    mask |= kvmfBit(KvMfTraitBit::kMaterial);
  if (data->mappers())
    mask |= kvmfBit(KvMfTraitBit::kMapper);
  if (data->transparency())
    mask |= kvmfBit(KvMfTraitBit::kTransparency);
  return mask;
}

uint32_t vertexOverrides(const KvGiVertexData* data) {
  return data && data->trueColors() ? kvmfBit(KvMfTraitBit::kColor) : 0;
}

}  // namespace

KvMfGeometryProcessor3d::KvMfGeometryProcessor3d() = default;
KvMfGeometryProcessor3d::~KvMfGeometryProcessor3d() = default;

// Null without a container and also when the current container is of another kind, so callers need
// this one test before they write.
KvMfGeoContainer3d* KvMfGeometryProcessor3d::container3d() const {
  return dynamic_cast<KvMfGeoContainer3d*>(container());
}

// Notes the traits for the next flush and writes nothing itself. A call without a fill plane
// normal cancels one that is still waiting.
bool KvMfGeometryProcessor3d::setPendingTraits(uint32_t, const KvGiSubEntityTraitsData* traits,
                                               const KvGiSubEntityTraitsData* blockTraits, const KvPsPlotStyleData*,
                                               const KvGeVector3d* fillPlaneNormal) {
  if (!container())
    return false;
  setPending(traits, blockTraits);
  // Remembered beyond the flush, which clears the pending traits, so that overridden traits can be
  // recorded again later. The pointer itself is kept: the traits must stay valid until newer ones
  // arrive or the container ends.
  if (traits)
    m_lastTraits = traits;
  m_hasFillPlane = fillPlaneNormal != nullptr;
  if (fillPlaneNormal)
    m_fillPlaneNormal = *fillPlaneNormal;
  return true;
}

void KvMfGeometryProcessor3d::flushTraitsIf(bool flush) {
  if (flush)
    flushPendingTraits();
}

int32_t KvMfGeometryProcessor3d::beginContainer(KvMfGeometryContainer* container) {
  if (this->container())
    flushTraitsIf(false);
  // State of the previous entity is forgotten here, not written out; the record that closes an
  // open fill bracket comes from endContainer().
  m_hasFillPlane = false;
  m_forcedFillOpen = false;
  m_forceAfterRecord = 0;
  m_lastTraits = nullptr;
  // Frame mode belongs to the entity that switched it on: it does not reach into the next one's records.
  m_frameMode = false;
  return KvMfGeometryProcessor::beginContainer(container);
}

int32_t KvMfGeometryProcessor3d::endContainer() {
  // Goes before the base call because the closing record still has to land in this container.
  closeForcedFill();
  m_lastTraits = nullptr;
  m_frameMode = false;
  return KvMfGeometryProcessor::endContainer();
}

// Writes what is pending in a fixed order: sub-entity traits, block traits, fill plane. With
// nothing pending it writes only if a forced mask is set, and then from the last traits seen.
void KvMfGeometryProcessor3d::flushPendingTraits() {
  KvMfGeoContainer3d* target = container3d();
  if (!pendingTraits() && !pendingBlockTraits()) {
    // Traits that a primitive's own data overrode are recorded again even when nothing else changed.
    if (target && m_lastTraits && target->subEntityTraitsRecorder().forcedMask() != 0)
      target->subEntityTraitsRecorder().recordTraits(*target, *m_lastTraits,
                                                     m_context ? &m_context->subEntityTraits() : nullptr);
    return;
  }
  if (target) {
    if (pendingTraits()) {
      KvGiSubEntityTraits* drawableTraits = m_context ? &m_context->subEntityTraits() : nullptr;
      target->subEntityTraitsRecorder().recordTraits(*target, *pendingTraits(), drawableTraits);
    }
    // An enabled recorder gets a record even without pending block traits; the defaults stand in
    // for them.
    if (target->blockTraitsRecorder().isEnabled())
      target->blockTraitsRecorder().recordTraits(
          *target, pendingBlockTraits() ? *pendingBlockTraits() : defaultTraits(), nullptr);
    if (m_hasFillPlane)
      target->appendRecord(std::make_unique<KvMfFillPlaneRecord3d>(m_fillPlaneNormal));
  }
  // Cleared even when there was no container to write to. Further primitives under the same traits
  // then add no trait records.
  setPending(nullptr, nullptr);
  m_hasFillPlane = false;
}

// Prepares for a primitive whose edge, face or vertex data replaces traits item by item. A shell
// with face colours and layer ids gives the mask kColor | kLayer: the current traits are flushed
// now, append() adds the shell and sets that mask on the recorder, and the next primitive's flush
// records the last traits again even if none are pending. Must be called before the append() of
// the same primitive.
void KvMfGeometryProcessor3d::checkPrimitiveData(const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                                 const KvGiVertexData* vertexData) {
  KvMfGeoContainer3d* target = container3d();
  if (!target)
    return;
  const uint32_t mask = edgeOverrides(edgeData) | faceOverrides(faceData) | vertexOverrides(vertexData);
  KvSubEntityTraitsRecorder3d& traits = target->subEntityTraitsRecorder();
  KvByBlockTraitsRecorder3d& blockTraits = target->blockTraitsRecorder();
  // A primitive without such data keeps what an earlier one forced.
  if (mask == 0)
    return;
  // The traits in force are recorded before the primitive; the ones it overrides are forced again after it.
  traits.setForcedMask(0);
  // The block traits recorder is switched on just for this flush, so the flush has to happen
  // before it is switched off again.
  blockTraits.setEnabled(true);
  if (m_context)
    m_context->onTraitsModified();
  // Read after onTraitsModified(): if the recorder was switched off in the course of that call,
  // the mask is not armed.
  const bool stillEnabled = blockTraits.isEnabled();
  flushPendingTraits();
  blockTraits.setEnabled(false);
  if (stillEnabled)
    m_forceAfterRecord = mask;
}

// The common way into the container. Without a three-dimensional container the record is simply
// destroyed.
void KvMfGeometryProcessor3d::append(std::unique_ptr<KvMfGeoRecord3d> record) {
  KvMfGeoContainer3d* target = container3d();
  if (!target)
    return;
  // The bracket closes ahead of the flush, so playback is back on the recorder's saved fill type
  // before new trait records follow.
  closeForcedFill();
  flushPendingTraits();
  target->appendRecord(std::move(record));
  // Set only once the record is in, because the forced traits are meant for what comes after it.
  // Clearing the member makes this happen once per primitive.
  if (m_forceAfterRecord) {
    target->subEntityTraitsRecorder().setForcedMask(m_forceAfterRecord);
    m_forceAfterRecord = 0;
  }
}

// Opens a bracket in which polygons are filled whatever the entity's fill type says. Neighbouring
// polygons share it: three in a row give one opening record, three polygons and one closing
// record, five in all instead of nine. The caller must have made sure that there is a
// three-dimensional container.
void KvMfGeometryProcessor3d::openForcedFill() {
  if (m_forcedFillOpen)
    return;
  container3d()->appendRecord(
      std::make_unique<KvSubEntityTraitsSave3d::RecTraitsSubFillTypeTM>(KvGiFillType::kFillAlways));
  m_forcedFillOpen = true;
}

void KvMfGeometryProcessor3d::closeForcedFill() {
  KvMfGeoContainer3d* target = container3d();
  if (!m_forcedFillOpen || !target)
    return;
  m_forcedFillOpen = false;
  // The bracket's own records bypass the traits recorder, so its saved fill type is still the
  // entity's and can be put back from there.
  target->appendRecord(std::make_unique<KvSubEntityTraitsSave3d::RecTraitsSubFillTypeTM>(
      target->subEntityTraitsRecorder().saved().fillType()));
}

void KvMfGeometryProcessor3d::polylineOut(uint32_t count, const KvGePoint3d* points) {
  if (!kvmfCountValid(count) || !points || !container())
    return;
  // Only markers from 1 up are stored with the polyline; for others the smaller record without a
  // marker is enough.
  const KvGsMarker marker = baseSubEntMarker();
  if (marker >= 1)
    append(std::make_unique<KvMfBaseGsMaker3d<KvMfPolylineRecord3d>>(count, points, marker));
  else
    append(std::make_unique<KvMfPolylineRecord3d>(count, points));
}

// Polygons are kept as polygons, also the pieces of wide polylines, so that the output fills them on playback as
// it does when they are drawn directly.
void KvMfGeometryProcessor3d::polygonOut(uint32_t count, const KvGePoint3d* points, const KvGeVector3d*) {
  KvMfGeoContainer3d* target = container3d();
  if (!kvmfCountValid(count) || !points || !target)
    return;
  // Forcing is needed only in fill mode and when the traits in effect do not already fill always.
  // Without a context the polygon is recorded plainly.
  const bool forcedFill =
      fillMode() && m_context && m_context->effectiveTraits().fillType() != KvGiFillType::kFillAlways;
  if (!forcedFill) {
    append(std::make_unique<KvMfPolygonRecord3d>(count, points));
    return;
  }
  // New traits end the bracket: their records come first, then a fresh bracket opens over them.
  if (pendingTraits() || pendingBlockTraits())
    closeForcedFill();
  flushPendingTraits();
  openForcedFill();
  // Added directly, because append() would close the bracket that has just been opened.
  target->appendRecord(std::make_unique<KvMfPolygonRecord3d>(count, points));
}

// In frame mode the whole polyline becomes one frame record, and its normal, extrusion and base
// marker are not kept. Otherwise the simplifier processes it.
void KvMfGeometryProcessor3d::polylineProc(uint32_t count, const KvGePoint3d* points, const KvGeVector3d* normal,
                                           const KvGeVector3d* extrusion, KvGsMarker baseMarker) {
  if (!kvmfCountValid(count) || !points)
    return;
  if (m_frameMode) {
    append(std::make_unique<KvMfFrameRecord3d>(count, points, static_cast<uint32_t>(KvMfFrameFlag::kFrame)));
    return;
  }
  KvGiGeometrySimplifier::polylineProc(count, points, normal, extrusion, baseMarker);
}

void KvMfGeometryProcessor3d::polygonProc(uint32_t count, const KvGePoint3d* points, const KvGeVector3d* normal,
                                          const KvGeVector3d* extrusion) {
  if (!kvmfCountValid(count) || !points)
    return;
  // Two points enclose no area, so such a polygon is treated as a line: a frame record in frame
  // mode, else a polyline without a marker. The base class is called directly since frame mode has
  // been ruled out by then.
  if (count > 2) {
    KvGiGeometrySimplifier::polygonProc(count, points, normal, extrusion);
    return;
  }
  if (m_frameMode)
    append(std::make_unique<KvMfFrameRecord3d>(count, points, static_cast<uint32_t>(KvMfFrameFlag::kFrame)));
  else
    KvGiGeometrySimplifier::polylineProc(count, points, normal, extrusion, kKvGiNoMarker);
}

// Frame flags given with the call win and are stored as they come. Without them the call goes
// through this class's polylineProc(), so an open frame mode still applies.
void KvMfGeometryProcessor3d::polylineExProc(uint32_t count, const KvGePoint3d* points, const KvGeVector3d* normal,
                                             const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) {
  if (!kvmfCountValid(count) || !points)
    return;
  if (flags & kKvMfFrameRecordFlags)
    append(std::make_unique<KvMfFrameRecord3d>(count, points, flags));
  else
    polylineProc(count, points, normal, extrusion, baseMarker);
}

void KvMfGeometryProcessor3d::polyPointsProc(uint32_t count, const KvGePoint3d* points, KvGsMarker marker) {
  if (!kvmfCountValid(count) || !points)
    return;
  // The marker is stored whatever its value, unlike in polylineOut().
  append(std::make_unique<KvMfBaseGsMaker3d<KvMfPolyPointsRecord3d>>(count, points, marker));
}

void KvMfGeometryProcessor3d::polypointProc(uint32_t count, const KvGePoint3d* points, const KvCmEntityColor* colors,
                                            const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                                            const KvGeVector3d* extrusions, const KvGsMarker* markers,
                                            int32_t pointSize) {
  if (!kvmfCountValid(count) || !points)
    return;
  append(std::make_unique<KvMfPolyPoints2Record3d>(count, points, colors, transparencies, normals, extrusions, markers,
                                                   pointSize));
}

void KvMfGeometryProcessor3d::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                                       const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                       const KvGiVertexData* vertexData) {
  if (!kvmfCountValid(rows) || !kvmfCountValid(columns) || !vertices)
    return;
  // Comes before append(), which adds the mesh and then sets the mask armed here.
  checkPrimitiveData(edgeData, faceData, vertexData);
  append(std::make_unique<KvMfMeshRecord3d>(rows, columns, vertices, edgeData, faceData, vertexData));
}

// The record's marker comes from traits that are still pending. If an earlier primitive has
// already flushed them, the shell gets kKvGiNullMarker.
void KvMfGeometryProcessor3d::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                        const int32_t* faceList, const KvGiEdgeData* edgeData,
                                        const KvGiFaceData* faceData, const KvGiVertexData* vertexData) {
  if (!kvmfCountValid(vertexCount) || !vertices || !kvmfCountValid(faceListSize) || !faceList)
    return;
  // The marker of the traits the shell is drawn with, before the flush lets go of them.
  const KvGsMarker marker = pendingTraits() ? pendingTraits()->selectionMarker() : kKvGiNullMarker;
  checkPrimitiveData(edgeData, faceData, vertexData);
  append(std::make_unique<KvMfShellRecord3d>(vertexCount, vertices, faceListSize, faceList, edgeData, faceData,
                                             vertexData, marker));
}

void KvMfGeometryProcessor3d::ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                              const int32_t* faceList, const uint8_t* curveTypes,
                                              const KvGiFaceData* faceData) {
  if (!kvmfCountValid(vertexCount) || !vertices || !kvmfCountValid(faceListSize) || !faceList)
    return;
  // Text brings face data only, so just colour, layer, material, mapper and transparency can be
  // overridden.
  checkPrimitiveData(nullptr, faceData, nullptr);
  append(std::make_unique<KvMfTtfRecord3d>(vertexCount, vertices, faceListSize, faceList, curveTypes, faceData));
}

void KvMfGeometryProcessor3d::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) {
  append(std::make_unique<KvMfXLineRecord3d>(first, second));
}

void KvMfGeometryProcessor3d::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) {
  append(std::make_unique<KvMfRayRecord3d>(base, through));
}

void KvMfGeometryProcessor3d::rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                              const KvGiRasterImage* image, const KvGePoint2d* boundary,
                                              uint32_t boundaryCount, bool transparent, double brightness,
                                              double contrast, double fade) {
  // The container is tested here, although append() does so too, to avoid copying an image that
  // would then be dropped.
  if (!image || !container())
    return;
  // An image over memory its caller owns is kept as a standalone copy.
  KvSmartPtr<KvGiRasterImage> copy;
  if (image->imageSource() == KvGiRasterImage::ImageSource::kFromBGRA32Memory) {
    // Without a copy nothing is recorded, since the record would depend on the caller's memory.
    // The local smart pointer keeps the copy alive while the record is being built from it.
    copy = KvGiRasterImageBGRA32Copy::createObject(image);
    if (!copy)
      return;
    image = copy.get();
  }
  append(std::make_unique<KvMfRasterImageRecord3d>(origin, u, v, image, boundary, boundaryCount, transparent,
                                                   brightness, contrast, fade));
}

// A null object is skipped, and the two trailing flags are not recorded.
void KvMfGeometryProcessor3d::ownerDrawRecord(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                              const KvGiSelfGdiDrawable* object, bool, bool) {
  if (!object)
    return;
  append(std::make_unique<KvMfeOwnerDrawRecord3d>(origin, u, v, object));
}

// Frame begin and end only switch the mode that later polylines and polygons of two points or
// fewer look at; they leave no record. The support query is answered on the spot, and the edge and
// depth queries are accepted with data untouched. Any other operator is recorded for playback if
// there is a container. The answer is true in every case.
bool KvMfGeometryProcessor3d::drawOperatorProc(KvGiDrawOperator op, int32_t* data) {
  switch (op) {
    case KvGiDrawOperator::kFrameBegin:
      m_frameMode = true;
      break;
    case KvGiDrawOperator::kFrameEnd:
      m_frameMode = false;
      break;
    case KvGiDrawOperator::kQueryEdges:
    case KvGiDrawOperator::kQueryDepth:
      break;
    case KvGiDrawOperator::kQuerySupported:
      if (data)
        *data = kSupported;
      break;
    default:
      if (container())
        append(std::make_unique<KvMfDrawOperator3d>(static_cast<int32_t>(op)));
      break;
  }
  return true;
}
