/*
 * Applies the per-face and per-edge attributes of a shell or mesh to the traits during a walk and
 * puts the earlier values back at the end. Construction records in one flag word which attribute
 * arrays exist and saves the trait values they will overwrite; applyFace and applyEdge then set
 * what one element needs and answer whether to draw it. In a wire walk the face and edge appliers
 * share one base object, so the flags and the current colour and layer are common to both. The
 * edge set-up reads the face flags and therefore has to run second.
 */
#include "renderer/vectorizer/KvTrVecShellTraits.h"

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"

KvTrVecShellTraitsScope::KvTrVecShellTraitsScope(KvGiSubEntityTraits* traits, KvGiConveyorContext* context,
                                                 int renderMode)
    : m_traits(traits), m_context(context), m_renderMode(renderMode) {
  // The layer the traits hold before the walk changes it; applyLayer falls back to it.
  if (m_traits)
    m_entityLayer = m_traits->layer();
}

bool KvTrVecShellTraitsScope::applyColorIndex(uint16_t index) {
  KvCmEntityColor color;
  color.setColorIndex(index);
  // One current colour serves indices and true colours, faces and edges alike, so a value
  // overwritten by the other applier is set again. Face index 3, edge index 5, next face index 3:
  // 3 differs from 5, so setColor runs.
  if (color == m_currentColor)
    return false;
  m_currentColor = color;
  m_traits->setColor(index);
  return true;
}

bool KvTrVecShellTraitsScope::applyTrueColor(const KvCmEntityColor& color) {
  if (color == m_currentColor)
    return false;
  m_currentColor = color;
  m_traits->setTrueColor(color);
  return true;
}

// A layer whose drawable reports kReplacesLayerTraits is not set; the entity's own layer stands in
// for it. m_currentLayer keeps what the traits hold, not what was asked for, so the final
// comparison with the saved layer stays right. With entity layer E, current layer A and a
// replacing layer L, the traits go back to E and E becomes current.
bool KvTrVecShellTraitsScope::applyLayer(KvGiObjectId layer) {
  if (layer == m_currentLayer)
    return false;
  if (m_entityLayer && replacesLayer(layer)) {
    if (m_currentLayer != m_entityLayer)
      m_traits->setLayer(m_entityLayer);
    m_currentLayer = m_entityLayer;
  } else {
    m_traits->setLayer(layer);
    m_currentLayer = layer;
  }
  return true;
}

// Each layer's drawable is opened once per scope: the answer is cached, and a layer that cannot be opened keeps its
// own traits.
bool KvTrVecShellTraitsScope::replacesLayer(KvGiObjectId layer) {
  const auto cached = m_layerCache.find(layer);
  if (cached != m_layerCache.end())
    return cached->second;
  bool replaces = false;
  const KvGiContext* context = m_context ? m_context->giContext() : nullptr;
  if (const KvGiDrawable* drawable = context ? context->openDrawable(layer) : nullptr) {
    // The drawable writes its attributes into a throwaway taker, so the traits of the walk are not
    // its target; only the returned flags are used.
    KvGiLayerTraitsTaker taker;
    replaces = (drawable->setAttributes(&taker) & uint32_t(KvGiDrawableFlag::kReplacesLayerTraits)) != 0;
  }
  m_layerCache.emplace(layer, replaces);
  return replaces;
}

// Without a context nothing can hide an element, so it counts as visible.
bool KvTrVecShellTraitsScope::effectivelyVisible() const { return !m_context || m_context->effectivelyVisible(); }

void KvTrVecShellTraitsScope::notify() const {
  if (m_context)
    m_context->onTraitsModified();
}

KvTrVecFaceTraits::KvTrVecFaceTraits(const KvGiFaceData* faceData, KvGiSubEntityTraits* traits,
                                     KvGiConveyorContext* context, int renderMode, bool excludeMaterials,
                                     bool excludeVisibility)
    : KvTrVecShellTraitsScope(traits, context, renderMode) {
  setUp(faceData, excludeMaterials, excludeVisibility);
}

// Serves as a base of the wire applier. The scope is a virtual base, constructed by the most
// derived class, so the nulls given here are ignored there and setUp sees the real traits and
// context.
KvTrVecFaceTraits::KvTrVecFaceTraits(const KvGiFaceData* faceData, bool excludeMaterials, bool excludeVisibility)
    : KvTrVecShellTraitsScope(nullptr, nullptr, 0) {
  setUp(faceData, excludeMaterials, excludeVisibility);
}

void KvTrVecFaceTraits::setUp(const KvGiFaceData* faceData, bool excludeMaterials, bool excludeVisibility) {
  m_faceData = faceData;
  // No face flag is set in this case, so applyFace accepts every face and touches nothing.
  if (!faceData || !m_traits)
    return;
  if (faceData->colors())
    m_flags |= kFaceColorIndices;
  if (faceData->trueColors())
    m_flags |= kFaceTrueColors;
  // Indices and true colours share one saved value, read as a true colour, which is why
  // restoreFaces uses setTrueColor for both.
  if (m_flags & (kFaceColorIndices | kFaceTrueColors))
    m_savedColor = m_currentColor = m_traits->trueColor();
  if (faceData->layerIds()) {
    m_flags |= kFaceLayers;
    m_savedLayer = m_currentLayer = m_traits->layer();
  }
  if (faceData->selectionMarkers()) {
    m_flags |= kFaceMarkers;
    // With this flag every applied face counts as a change, so the context is notified even if
    // only the marker is new.
    if (m_context && (m_context->drawContextFlags() & kContextMarkersNotify))
      m_flags |= kFaceMarkersNotify;
  }
  if (faceData->materials() && !excludeMaterials) {
    m_flags |= kFaceMaterials;
    m_savedMaterial = m_currentMaterial = m_traits->material();
  }
  if (faceData->mappers() && !excludeMaterials) {
    m_flags |= kFaceMappers;
    // Saved by value, so the original is still at hand after faces have set their own mappers; it
    // stays empty when the traits have none.
    if (const KvGiMapper* mapper = m_traits->mapper())
      m_savedMapper = *mapper;
  }
  if (faceData->transparency()) {
    m_flags |= kFaceTransparency;
    m_savedTransparency = m_currentTransparency = m_traits->transparency();
  }
  if (faceData->visibility() && !excludeVisibility)
    m_flags |= kFaceVisibility;
}

KvTrVecFaceTraits::~KvTrVecFaceTraits() { endFaces(); }

void KvTrVecFaceTraits::endFaces() {
  if (m_ended)
    return;
  m_ended = true;
  // Render mode 0 leaves the traits as the last face set them and sends no notification; only the
  // mapper copy is dropped.
  if (m_renderMode == 0) {
    m_savedMapper.reset();
    return;
  }
  if (restoreFaces())
    notify();
}

// The index goes straight into the arrays, so each array present needs an entry for every face
// walked. False means the face is not to be drawn.
bool KvTrVecFaceTraits::applyFace(uint32_t face) {
  const uint32_t faceFlags = m_flags & kFaceFlags;
  if (faceFlags == 0)
    return true;
  if (faceFlags & kFaceMarkers)
    m_traits->setSelectionMarker(m_faceData->selectionMarkers()[face]);
  // Tested before the other attributes, so a face hidden here has changed nothing but the marker.
  // Only 0 hides; 1 or 2 both go on.
  if ((faceFlags & kFaceVisibility) && m_faceData->visibility()[face] == 0)
    return false;
  if (faceFlags == kFaceVisibility)
    return effectivelyVisible();
  bool changed = (faceFlags & kFaceMarkersNotify) != 0;
  if (faceFlags & kFaceColorIndices)
    changed |= applyColorIndex(m_faceData->colors()[face]);
  if (faceFlags & kFaceTrueColors)
    changed |= applyTrueColor(m_faceData->trueColors()[face]);
  if (faceFlags & kFaceLayers)
    changed |= applyLayer(m_faceData->layerIds()[face]);
  if ((faceFlags & kFaceMaterials) && m_faceData->materials()[face] != m_currentMaterial) {
    m_currentMaterial = m_faceData->materials()[face];
    m_traits->setMaterial(m_currentMaterial);
    changed = true;
  }
  // Mappers are not compared with the current one: each face sets its own and counts as changed.
  if (faceFlags & kFaceMappers) {
    m_currentMapper = &m_faceData->mappers()[face];
    m_traits->setMapper(m_currentMapper);
    changed = true;
  }
  if ((faceFlags & kFaceTransparency) && !(m_faceData->transparency()[face] == m_currentTransparency)) {
    m_currentTransparency = m_faceData->transparency()[face];
    m_traits->setTransparency(m_currentTransparency);
    changed = true;
  }
  if (!effectivelyVisible())
    return false;
  if (changed)
    notify();
  return true;
}

// Answers whether a setter ran, leaving the notification to the caller. The selection marker is
// not restored.
bool KvTrVecFaceTraits::restoreFaces() {
  constexpr uint32_t kRestored =
      kFaceColorIndices | kFaceTrueColors | kFaceLayers | kFaceMaterials | kFaceMappers | kFaceTransparency;
  if ((m_flags & kRestored) == 0)
    return false;
  bool called = false;
  if ((m_flags & (kFaceColorIndices | kFaceTrueColors)) && !(m_currentColor == m_savedColor)) {
    m_traits->setTrueColor(m_savedColor);
    m_currentColor = m_savedColor;
    called = true;
  }
  if ((m_flags & kFaceLayers) && m_currentLayer != m_savedLayer) {
    m_traits->setLayer(m_savedLayer);
    m_currentLayer = m_savedLayer;
    called = true;
  }
  if ((m_flags & kFaceMaterials) && m_currentMaterial != m_savedMaterial) {
    m_traits->setMaterial(m_savedMaterial);
    m_currentMaterial = m_savedMaterial;
    called = true;
  }
  // Put back without a comparison, as null if there was none. The copy is then gone and a second
  // pass would set null; m_ended keeps endFaces from running twice.
  if (m_flags & kFaceMappers) {
    m_traits->setMapper(m_savedMapper ? &*m_savedMapper : nullptr);
    m_savedMapper.reset();
    m_currentMapper = nullptr;
    called = true;
  }
  if ((m_flags & kFaceTransparency) && !(m_currentTransparency == m_savedTransparency)) {
    m_traits->setTransparency(m_savedTransparency);
    m_currentTransparency = m_savedTransparency;
    called = true;
  }
  return called;
}

KvTrVecEdgeTraits::KvTrVecEdgeTraits(const KvGiEdgeData* edgeData)
    : KvTrVecShellTraitsScope(nullptr, nullptr, 0), m_edgeData(edgeData) {
  if (!edgeData || !m_traits)
    return;
  // If the faces carry colours, their set-up has already saved the original and restoreFaces puts
  // it back. Layers follow the same rule below.
  const bool faceSavedColor = (m_flags & (kFaceColorIndices | kFaceTrueColors)) != 0;
  if (edgeData->colors())
    m_flags |= kEdgeColorIndices;
  if (edgeData->trueColors())
    m_flags |= kEdgeTrueColors;
  if ((m_flags & (kEdgeColorIndices | kEdgeTrueColors)) && !faceSavedColor)
    m_savedColor = m_currentColor = m_traits->trueColor();
  if (edgeData->layerIds()) {
    if (!(m_flags & kFaceLayers))
      m_savedLayer = m_currentLayer = m_traits->layer();
    m_flags |= kEdgeLayers;
  }
  if (edgeData->linetypeIds()) {
    m_flags |= kEdgeLinetypes;
    m_savedLinetype = m_currentLinetype = m_traits->lineType();
  }
  if (edgeData->selectionMarkers()) {
    m_flags |= kEdgeMarkers;
    const bool contextAsks = m_context && (m_context->drawContextFlags() & kContextMarkersNotify);
    // Where faces carry markers their decision is reused; otherwise the context is asked directly.
    if ((m_flags & kFaceMarkersNotify) || (!(m_flags & kFaceMarkers) && contextAsks))
      m_flags |= kEdgeMarkersNotify;
  }
  if (edgeData->visibility())
    m_flags |= kEdgeVisibility;
}

bool KvTrVecEdgeTraits::applyEdge(uint32_t edge) {
  // The shared word also holds face bits; without the mask, an edge with no data of its own would
  // miss the early exit.
  const uint32_t edgeFlags = m_flags & ~kFaceFlags;
  if (edgeFlags == 0)
    return true;
  if (edgeFlags & kEdgeMarkers)
    m_traits->setSelectionMarker(m_edgeData->selectionMarkers()[edge]);
  if ((edgeFlags & kEdgeVisibility) && m_edgeData->visibility()[edge] == 0)
    return false;
  constexpr uint32_t kApplied =
      kEdgeColorIndices | kEdgeTrueColors | kEdgeLayers | kEdgeLinetypes | kEdgeMarkers | kEdgeMarkersNotify;
  // Only visibility is present, so there is nothing to set or notify.
  if ((edgeFlags & kApplied) == 0)
    return effectivelyVisible();
  bool changed = (edgeFlags & kEdgeMarkersNotify) != 0;
  if (edgeFlags & kEdgeColorIndices)
    changed |= applyColorIndex(m_edgeData->colors()[edge]);
  if (edgeFlags & kEdgeTrueColors)
    changed |= applyTrueColor(m_edgeData->trueColors()[edge]);
  if (edgeFlags & kEdgeLayers)
    changed |= applyLayer(m_edgeData->layerIds()[edge]);
  if ((edgeFlags & kEdgeLinetypes) && m_edgeData->linetypeIds()[edge] != m_currentLinetype) {
    m_currentLinetype = m_edgeData->linetypeIds()[edge];
    m_traits->setLineType(m_currentLinetype);
    changed = true;
  }
  if (!effectivelyVisible())
    return false;
  if (changed)
    notify();
  return true;
}

// Restores only what restoreFaces does not cover. With saved colour R, face index 3 and edge index
// 5, the shared current colour is 5, so restoreFaces already returns it to R. Linetypes belong to
// edges alone and need no such test.
void KvTrVecEdgeTraits::restoreEdges() {
  if ((m_flags & (kEdgeColorIndices | kEdgeTrueColors | kEdgeLayers | kEdgeLinetypes)) == 0)
    return;
  if ((m_flags & (kEdgeColorIndices | kEdgeTrueColors)) && !(m_flags & (kFaceColorIndices | kFaceTrueColors)) &&
      !(m_currentColor == m_savedColor)) {
    m_traits->setTrueColor(m_savedColor);
    m_currentColor = m_savedColor;
  }
  if ((m_flags & kEdgeLayers) && !(m_flags & kFaceLayers) && m_currentLayer != m_savedLayer) {
    m_traits->setLayer(m_savedLayer);
    m_currentLayer = m_savedLayer;
  }
  if ((m_flags & kEdgeLinetypes) && m_currentLinetype != m_savedLinetype) {
    m_traits->setLineType(m_savedLinetype);
    m_currentLinetype = m_savedLinetype;
  }
}

// Materials, mappers and face visibility are left out, so a face's visibility array does not stop
// its edges here; the edge data has its own.
KvTrVecShellWireTraits::KvTrVecShellWireTraits(const KvGiFaceData* faceData, const KvGiEdgeData* edgeData,
                                               KvGiSubEntityTraits* traits, KvGiConveyorContext* context,
                                               int renderMode)
    : KvTrVecShellTraitsScope(traits, context, renderMode),
      KvTrVecFaceTraits(faceData, true, true),
      KvTrVecEdgeTraits(edgeData) {}

KvTrVecShellWireTraits::~KvTrVecShellWireTraits() {
  // In render mode 0 the traits keep the last edge's attributes; a wire walk's face applier holds no mapper copy
  // (materials are excluded), so there is nothing to drop. Clearing the flags leaves the face applier's own end
  // nothing to restore a second time.
  if (m_renderMode != 0) {
    // The notification waits until the edges are restored too, so the context is told once, with
    // layer, colour and linetype back in place.
    const bool facesChanged = restoreFaces();
    restoreEdges();
    if (facesChanged)
      notify();
  }
  m_flags = 0;
}
