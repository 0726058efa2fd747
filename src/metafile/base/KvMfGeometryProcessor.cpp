/*
 * Holds the parts of recording that do not depend on the metafile kind: which container is being
 * recorded into, and how per-face and per-edge data become traits. beginContainer and endContainer
 * bracket one container's recording. The two trait methods write into the draw context's traits
 * and answer false for a hidden face or edge, true otherwise.
 */
#include "metafile/base/KvMfGeometryProcessor.h"

#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/traits/KvGiMapper.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"

KvMfGeometryProcessor::KvMfGeometryProcessor() = default;

KvMfGeometryProcessor::~KvMfGeometryProcessor() = default;

void KvMfGeometryProcessor::ownerDrawRecord2(const KvGePoint3d& origin, const KvGeVector3d& widthEdge,
                                             const KvGeVector3d& heightEdge, const KvGiSelfGdiDrawable* object,
                                             bool deviceAligned, bool allowClipping) {
  ownerDrawRecord(origin, widthEdge, heightEdge, object, deviceAligned, allowClipping);
}

int32_t KvMfGeometryProcessor::beginContainer(KvMfGeometryContainer* container) {
  m_container = container;
  // Pending state is cleared at both ends of a recording, so that nothing left from one container
  // reaches the next.
  setPending(nullptr, nullptr);
  return 0;
}

int32_t KvMfGeometryProcessor::endContainer() {
  m_container = nullptr;
  setPending(nullptr, nullptr);
  return 0;
}

// Per-face traits go into the drawable's traits, and the draw context hears of the change, so that the traits
// reach the processor (setPendingTraits) before the face's geometry.
bool KvMfGeometryProcessor::applyFaceTraits(const KvGiFaceData* faceData, int32_t faceIndex) {
  // Without face data or a draw context there is nothing to apply, and the face counts as visible.
  KvGiConveyorContext* context = drawContext();
  if (!faceData || !context)
    return true;
  KvGiSubEntityTraits& traits = context->subEntityTraits();
  if (faceData->selectionMarkers())
    traits.setSelectionMarker(faceData->selectionMarkers()[faceIndex]);
  // A hidden face leaves before its colour and the remaining traits are set, and the context is
  // not notified.
  if (faceData->visibility() && faceData->visibility()[faceIndex] == 0)
    return false;
  // Face data that carries no trait arrays, for example visibility alone, returns here without
  // notifying the context; selection markers alone are enough to go on. When both colour arrays
  // are present, the true colour is set last.
  if (faceData->colors())
    traits.setColor(faceData->colors()[faceIndex]);
  else if (!faceData->trueColors() && !faceData->layerIds() && !faceData->materials() && !faceData->mappers() &&
           !faceData->transparency() && !faceData->selectionMarkers())
    return true;
  if (faceData->trueColors())
    traits.setTrueColor(faceData->trueColors()[faceIndex]);
  if (faceData->layerIds())
    traits.setLayer(faceData->layerIds()[faceIndex]);
  if (faceData->materials())
    traits.setMaterial(faceData->materials()[faceIndex]);
  if (faceData->mappers())
    traits.setMapper(&faceData->mappers()[faceIndex]);
  if (faceData->transparency())
    traits.setTransparency(faceData->transparency()[faceIndex]);
  context->onTraitsModified();
  return true;
}

bool KvMfGeometryProcessor::applyEdgeTraits(const KvGiEdgeData* edgeData, int32_t edgeIndex) {
  KvGiConveyorContext* context = drawContext();
  if (!edgeData || !context)
    return true;
  KvGiSubEntityTraits& traits = context->subEntityTraits();
  // Records whether any trait was set, so that edge data with only visibility does not trigger a
  // notification.
  bool changed = false;
  if (edgeData->selectionMarkers()) {
    traits.setSelectionMarker(edgeData->selectionMarkers()[edgeIndex]);
    changed = true;
  }
  if (edgeData->visibility() && edgeData->visibility()[edgeIndex] == 0)
    return false;
  if (edgeData->colors()) {
    traits.setColor(edgeData->colors()[edgeIndex]);
    changed = true;
  }
  if (edgeData->trueColors()) {
    traits.setTrueColor(edgeData->trueColors()[edgeIndex]);
    changed = true;
  }
  if (edgeData->layerIds()) {
    traits.setLayer(edgeData->layerIds()[edgeIndex]);
    changed = true;
  }
  if (edgeData->linetypeIds()) {
    traits.setLineType(edgeData->linetypeIds()[edgeIndex]);
    changed = true;
  }
  if (changed)
    context->onTraitsModified();
  return true;
}
