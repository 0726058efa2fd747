// The vectorizer's drawing entry, drawable descriptors, traits and their resolution, highlighting and abort.
//
// Sections: the class and its queries; view vectorization and draw, with the descriptor stack; effective traits,
// their resolution and linetypes; abort and highlighting; the context's geometry and viewport; the traits' setters
// and getters; line weights in pixels and the eye-to-output transform.
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"

#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "kvbase/gi/vectorizer/KvGiExtentsAccum.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gi/vectorizer/KvGiLinetypeTaker.h"
#include "kvbase/gi/vectorizer/KvGiLinetyper.h"
#include "kvbase/gi/vectorizer/KvGiOrthoClipper.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/KvGiXform.h"

// The traits of a layer, read once from the layer's drawable.
struct KvGiLayerTraitsCacheEntry {
  KvGiSubEntityTraitsData traits;
  bool visible = true;
  bool frozen = false;
  bool zero = false;
  // Tells a filled entry from the blank one that a map lookup has just created.
  bool known = false;
};

// The traits of each layer met during one vectorization.
class KvGiLayerTraitsCache {
 public:
  using Entry = KvGiLayerTraitsCacheEntry;

  // Answers from the memo, then from the map, and only then opens the layer's drawable. The
  // reference stays good until clear(), which is why draw() can keep a pointer to it in
  // m_pickLayer between drawables.
  const Entry& find(KvGiObjectId layer, const KvGiContext* context) {
    // Nearly every drawable sits on the layer of the one before it, so the last answer is kept beside the map.
    // Entries never move (the map's nodes are stable) and the memo goes whenever the map is cleared.
    if (m_last && layer == m_lastLayer)
      return *m_last;
    Entry& entry = m_entries[layer];
    if (entry.known) {
      remember(layer, entry);
      return entry;
    }
    // Set before the drawable is opened, so a layer that opens nothing is also asked for once
    // only; its entry then holds what an untouched taker answers.
    entry.known = true;
    KvGiLayerTraitsTaker taker;
    if (KvGiDrawable* drawable = context && layer ? context->openDrawable(layer) : nullptr) {
      drawable->setAttributes(&taker);
      // The opened drawable comes with a reference that is given back here; the entry is filled
      // from the taker, which needs the drawable no longer.
      kvrxRelease(drawable);
    }
    entry.traits = taker.data();
    entry.visible = taker.isVisible();
    entry.frozen = taker.isFrozen();
    entry.zero = taker.isZero();
    remember(layer, entry);
    return entry;
  }
  void clear() {
    m_entries.clear();
    m_lastLayer = nullptr;
    // The memo points into the map just emptied, so leaving it set would let find() return a
    // destroyed entry for the same layer.
    m_last = nullptr;
  }

 private:
  void remember(KvGiObjectId layer, const Entry& entry) {
    m_lastLayer = layer;
    m_last = &entry;
  }

  std::unordered_map<KvGiObjectId, Entry> m_entries;
  KvGiObjectId m_lastLayer = nullptr;
  const Entry* m_last = nullptr;
};

// The linetypes met during one vectorization, read once from the linetype's drawable. An id that opens nothing
// draws continuous.
class KvGiLinetypeCache {
 public:
  struct Entry {
    KvGiLinetypeTaker::Kind kind = KvGiLinetypeTaker::Kind::kPattern;
    std::vector<double> dashes;
    bool known = false;
  };

  // Works like the layer cache but without a memo of the last answer. The kind is kept beside the
  // dashes because a linetype may stand for ByLayer or ByBlock, which updateEffectiveTraits()
  // resolves further.
  const Entry& find(KvGiObjectId linetype, const KvGiContext* context) {
    Entry& entry = m_entries[linetype];
    if (entry.known)
      return entry;
    // Marked known even if nothing opens, so a bad id costs one attempt per vectorization.
    entry.known = true;
    KvGiLinetypeTaker taker;
    if (KvGiDrawable* drawable = context && linetype ? context->openDrawable(linetype) : nullptr) {
      drawable->setAttributes(&taker);
      kvrxRelease(drawable);
    }
    entry.kind = taker.kind();
    entry.dashes = taker.dashes();
    return entry;
  }
  void clear() { m_entries.clear(); }

 private:
  std::unordered_map<KvGiObjectId, Entry> m_entries;
};

KvRxClass* KvGiBaseVectorizer::desc() {
  static KvRxClass* const cls = kvrxEnsureClass(L"KvGiBaseVectorizer", KvGiWorldDraw::desc(), nullptr);
  return cls;
}
KvRxClass* KvGiBaseVectorizer::isA() const { return desc(); }

// Answers with the base subobject that serves the protocol. The bases lie at different addresses,
// so each branch casts to its own base before the result becomes a plain object pointer. The order
// matters: a protocol that is an ancestor of several parts is answered by the first that matches,
// the world draw.
KvRxObject* KvGiBaseVectorizer::subQueryX(const KvRxClass* protocol) const {
  // A null protocol and the reference-counting ones go straight to the base class and are not
  // matched against the parts.
  if (!protocol || protocol == kvrxIsAddRef() || protocol == kvrxIsRelease() || protocol == kvrxIsNumRefs())
    return KvGiWorldDraw_::subQueryX(protocol);
  auto part = [protocol](const KvRxClass* cls) { return cls && cls->isDerivedFrom(protocol); };
  if (part(KvGiWorldDraw::desc()) || protocol == desc())
    return const_cast<KvGiWorldDraw_*>(static_cast<const KvGiWorldDraw_*>(this));
  if (part(KvGiViewportDraw::desc()))
    return const_cast<KvGiViewportDraw_*>(static_cast<const KvGiViewportDraw_*>(this));
  if (part(KvGiWorldGeometry::desc()))
    return const_cast<KvGiWorldGeometry*>(static_cast<const KvGiWorldGeometry*>(this));
  if (part(KvGiViewportGeometry::desc()))
    return const_cast<KvGiViewportGeometry*>(static_cast<const KvGiViewportGeometry*>(this));
  if (part(KvGiSubEntityTraitsEx::desc()))
    return const_cast<KvGiSubEntityTraitsEx*>(static_cast<const KvGiSubEntityTraitsEx*>(this));
  return KvGiWorldDraw_::subQueryX(protocol);
}

// Builds the geometry chain: linetyper, model transform, clipper, extents. Dashes are therefore
// cut in the drawable's own units, and clipping and extents see geometry already transformed.
// Deviation requests run along the same order, from the linetyper to the transform and from there
// to this vectorizer.
KvGiBaseVectorizer::KvGiBaseVectorizer()
    : m_linetyper(std::make_unique<KvGiLinetyper>()),
      m_xform(std::make_unique<KvGiXform>()),
      m_clipper(std::make_unique<KvGiOrthoClipper>()),
      m_extents(std::make_unique<KvGiExtentsAccum>()),
      m_layers(std::make_unique<KvGiLayerTraitsCache>()),
      m_linetypes(std::make_unique<KvGiLinetypeCache>()) {
  // The linetype node works in the drawable's units: its chord error is the model transform's, asked upstream.
  m_xform->input().addSourceNode(m_linetyper->output());
  m_linetyper->setDrawContext(this);
  m_linetyper->setDeviation(m_xform.get());
  m_clipper->input().addSourceNode(m_xform->output());
  m_clipper->setDrawContext(this);
  m_extents->input().addSourceNode(m_clipper->output());
  m_extents->setDrawContext(this);
  m_xform->setDownstreamDeviation(this);
}

// Defined here because the two cache classes are complete only in this file, and destroying a
// unique_ptr needs the complete type.
KvGiBaseVectorizer::~KvGiBaseVectorizer() = default;

// The end of the chain; whatever is connected here receives geometry after dashes, transform,
// clipping and extents.
KvGiConveyorOutput& KvGiBaseVectorizer::output() { return m_extents->output(); }

// Chooses where the current drawable's geometry goes: into the head of the chain, or into the void
// when it must not show. Drawing code still runs in the void case, so a compound drawable on an
// off layer can reach its nested drawables.
KvGiConveyorGeometry& KvGiBaseVectorizer::destGeometry() const {
  if (m_ownGeometryHidden || m_skippedByExtents)
    return KvGiEmptyGeometry::kVoid;
  // A pick tests no more of a drawable that the processor or the reactor marked done.
  if (m_selectProc && m_currentDesc && m_currentDesc->has(KvGiSelectionState::kDone))
    return KvGiEmptyGeometry::kVoid;
  return *m_linetyper;
}

// Takes the tolerances in world units. The clipper and the extents get them directly as they work
// behind the model transform; the linetyper asks through the transform instead, and deviation()
// rescales for drawables.
void KvGiBaseVectorizer::setDeviations(const double deviations[5]) {
  std::copy(deviations, deviations + kKvGiDeviationTypeCount, m_deviations);
  m_clipper->setDeviation(deviations);
  m_extents->setDeviation(deviations);
}

// Puts every per-view state back to its start, so that nothing learned or left over from an
// earlier view affects this one. Call it before the first draw() of a view and
// endViewVectorization() after the last.
void KvGiBaseVectorizer::beginViewVectorization() {
  m_currentDesc = nullptr;
  m_nesting = 0;
  m_topLevelDrawn = 0;
  m_aborted = false;
  m_selectionStopped = false;
  m_skippedByExtents = false;
  ++m_sequence;
  m_layers->clear();
  // Holds a pointer into the layer cache cleared just above, so the two must be reset together.
  m_pickLayer = {};
  m_linetypes->clear();
  m_appliedLinetype = nullptr;
  // Matches the null applied linetype: applyLinetype() skips its work when the id and scale are
  // unchanged, so the linetyper must really be continuous at this point.
  m_linetyper->setPattern({}, 1.0);
  m_blockLayer = nullptr;
  m_ownGeometryHidden = false;
  m_modelStack.clear();
  m_lineweightOverrides.clear();
  m_xform->setTransform(KvGeMatrix3d());
  // With all bits set, the first flushTraits() resolves the traits even if the first drawable sets
  // none.
  m_changed = kvgiBit(KvGiTraitsChange::kAllChanged);
  m_effectiveValid = false;
}

void KvGiBaseVectorizer::endViewVectorization() {
  // Boundaries still pushed at the end of the view would go on clipping the next one, as
  // beginViewVectorization() does not remove them.
  while (m_clipper->isActive())
    m_clipper->popBoundary();
  m_currentDesc = nullptr;
}

// Each drawable starts from neutral traits on the layer of the drawable that drew it; ByBlock values of a nested
// drawable resolve to the drawing drawable's effective traits, and its layer "0" to the drawing drawable's layer.
// A frozen layer hides the drawable and all it nests; an off layer hides the drawable's own geometry, and so
// everything on layer "0" below it, but a compound drawable (a block reference) still shows what it nests on
// other layers.
bool KvGiBaseVectorizer::draw(const KvGiDrawable* drawable) {
  if (!drawable || m_aborted)
    return false;
  // The count may poll the context and raise the abort, hence the second test right after it.
  countTopLevelDrawable();
  if (m_aborted)
    return false;

  // The descriptor lives on this call's stack and links to the drawer's. The chain is valid only
  // while the draws are running, so m_currentDesc must go back to the parent before this returns.
  KvGiDrawableDesc desc;
  desc.parent = m_currentDesc;
  // A persistent drawable is named in the path by its id, any other by its address.
  if (drawable->isPersistent())
    desc.persistId = drawable->id();
  else
    desc.transientDrawable = drawable;

  const KvGiSubEntityTraitsData* savedByBlock = m_byBlock;
  // Only a nested drawable resolves ByBlock values: a top-level one makes no copy of the traits.
  std::optional<KvGiSubEntityTraitsData> parentEffective;
  // Must come before the exchange below: the effective traits are resolved from m_entityTraits,
  // which still holds the drawer's values here, and against the drawer's own m_byBlock, which is
  // replaced only once the copy is made.
  if (m_nesting > 0)
    m_byBlock = &parentEffective.emplace(effectiveTraits());
  // The drawer's traits are put aside, and the drawable's start from the default ones, by an exchange: a copy
  // would duplicate what the traits own.
  KvGiSubEntityTraitsData savedTraits;
  savedTraits.swap(m_entityTraits);
  // Read from the saved traits, since the exchange has already emptied m_entityTraits. At the top
  // level there is no drawer, so the layer starts as null.
  const KvGiObjectId parentLayer = m_nesting > 0 ? savedTraits.layer() : nullptr;
  const KvGiObjectId savedBlockLayer = m_blockLayer;
  const bool savedHidden = m_ownGeometryHidden;
  // Set ahead of setAttributes(), because setLayer() uses it to turn layer "0" into the drawer's
  // layer.
  m_blockLayer = parentLayer;
  m_entityTraits.setTrueColor(KvCmEntityColor(KvCmColorMethod::kByLayer));
  m_entityTraits.setLineWeight(KvGiLineWeight::kByLayer);
  m_entityTraits.setTransparency(KvCmTransparency(KvCmTransparency::Method::kByLayer));
  m_entityTraits.setLayer(parentLayer);

  m_currentDesc = &desc;
  ++m_nesting;
  desc.drawableFlags = drawable->setAttributes(this);
  // The exchange and the defaults above were written straight into m_entityTraits and marked
  // nothing, so everything is declared changed here.
  markChanged(kvgiBit(KvGiTraitsChange::kAllChanged));

  bool drawn = false;
  const bool invisible = kvgiHasFlag(desc.drawableFlags, KvGiDrawableFlag::kIsInvisible);
  const KvGiLayerTraitsCache::Entry* layer = nullptr;
  bool frozenInViewport = false;
  bool offShown = false;
  const KvGiObjectId layerId = m_entityTraits.layer();
  // While picking, a run of drawables on one layer in one viewport reuses the three answers of the
  // first, saving the layer lookup, the viewport's frozen test and the off-layer test. The
  // viewport is part of the key because freezing can differ between viewports.
  if (layerId && m_selectProc && layerId == m_pickLayer.layer && m_viewport == m_pickLayer.viewport) {
    layer = m_pickLayer.entry;
    frozenInViewport = m_pickLayer.frozenInViewport;
    offShown = m_pickLayer.offShown;
  } else if (layerId) {
    layer = &m_layers->find(layerId, m_context);
    // A layer frozen in the viewport being drawn (a paper-space viewport's own frozen layers) counts as frozen.
    frozenInViewport = m_viewport && !m_viewport->layerVisible(layerId);
    // Showing off layers does not bring back frozen ones.
    offShown = !layer->frozen && displayOffLayers();
    if (m_selectProc)
      m_pickLayer = {layerId, m_viewport, layer, frozenInViewport, offShown};
  }
  // True when the drawable's own geometry must not show: its layer is off and off layers are not
  // displayed, or the viewport freezes it.
  const bool layerHidden = layer && ((!layer->visible && !offShown) || frozenInViewport);
  const bool compound = kvgiHasFlag(desc.drawableFlags, KvGiDrawableFlag::kIsCompoundObject);
  // What a compound object draws is picked as part of it: a window selects the object when all of it is inside,
  // and the processor decides that at the object's end, not at each nested drawable's.
  if (compound)
    desc.descFlags |= static_cast<uint32_t>(KvGiDescFlag::kSelectNested);
  // Take an off layer that is not frozen: layerHidden is true, so a plain line is skipped, while a
  // block reference passes and draws its nested drawables with its own geometry sent to the void.
  // If the layer is frozen in the viewport, the block reference is skipped as well.
  const bool layerShown = !layerHidden || (compound && !layer->frozen && !frozenInViewport);
  // The tests run from left to right, so beginDrawable() is not called for a hidden drawable, and
  // endDrawable() runs only after a beginDrawable() that returned true.
  if (!invisible && layerShown && beginDrawable(drawable)) {
    // Assigned, not combined with the drawer's value: a nested drawable on a visible layer shows
    // even if its block's layer is off.
    m_ownGeometryHidden = layerHidden;
    const bool savedSkipped = m_skippedByExtents;
    drawn = doDraw(desc.drawableFlags, drawable);
    // Undoes a skip raised while drawing, so that it does not silence the drawables that follow.
    m_skippedByExtents = savedSkipped;
    m_ownGeometryHidden = savedHidden;
    endDrawable(drawable);
    if (m_selectProc) {
      // The processor is told while the descriptor is still current, and the stop flag is read
      // afterwards because this call may be what sets it.
      m_selectProc->drawableDone(0);
      if (desc.has(KvGiSelectionState::kStopSelection))
        m_selectionStopped = true;
    }
  }

  // From here on everything changed for this drawable is put back, also when it was not drawn at
  // all. A new member that draw() changes needs its restoring line here, outside the condition
  // above.
  --m_nesting;
  m_currentDesc = desc.parent;
  // Gives the drawer its traits back; those of this drawable are destroyed with savedTraits.
  m_entityTraits.swap(savedTraits);
  m_byBlock = savedByBlock;
  m_blockLayer = savedBlockLayer;
  m_ownGeometryHidden = savedHidden;
  // The resolved traits and the linetyper's pattern may still be the nested drawable's, so the
  // drawer's next flush has to resolve again.
  markChanged(kvgiBit(KvGiTraitsChange::kAllChanged));
  return drawn && !m_aborted;
}

// Asks the context about an abort once every kAbortPollInterval top-level drawables, to keep the
// question cheap. Nested drawables fail the first test and do not advance the counter.
void KvGiBaseVectorizer::countTopLevelDrawable() {
  if (m_nesting == 0 && ++m_topLevelDrawn % kAbortPollInterval == 0 && m_context && m_context->regenAbort())
    m_aborted = true;
}

// Counts a drawable that is not drawn, so a long run of them still reaches the abort poll.
void KvGiBaseVectorizer::passDrawable() {
  if (!m_aborted)
    countTopLevelDrawable();
}

// A worldDraw() that returns false asks for a drawing per viewport, which happens only when a
// viewport is set. The result is true either way, so draw() reports false only for a drawable that
// was held back or an aborted run.
bool KvGiBaseVectorizer::doDraw(uint32_t, const KvGiDrawable* drawable) {
  if (!drawable->worldDraw(this) && m_viewport)
    drawable->viewportDraw(this);
  return true;
}

// The descriptor chain read as a path: the descriptor itself is the node, its marker the last one set.
namespace {

// A view of the descriptor stack as path nodes. It owns no descriptor, so it must not outlive the
// draw() calls whose stack frames hold them.
class DescPath final : public KvGiPathNode {
 public:
  explicit DescPath(const KvGiDrawableDesc* desc) : m_desc(desc) {}
  const KvGiPathNode* parent() const override {
    if (!m_desc->parent)
      return nullptr;
    // Parents are built on request and owned by their child, so the innermost node keeps the
    // walked path alive. Asking the same node again replaces its parent and ends the one returned
    // before.
    m_parent = std::make_unique<DescPath>(m_desc->parent);
    return m_parent.get();
  }
  KvGiObjectId persistentDrawableId() const override { return m_desc->persistId; }
  const KvGiDrawable* transientDrawable() const override { return m_desc->transientDrawable; }
  KvGsMarker selectionMarker() const override { return m_desc->markerOnChange; }

 private:
  const KvGiDrawableDesc* m_desc;
  mutable std::unique_ptr<DescPath> m_parent;
};

}  // namespace

KvGiPathNode::~KvGiPathNode() = default;

const KvGiPathNode* KvGiBaseVectorizer::currentGiPath() const {
  // The path object lives until the next call; pickers read it at once.
  static thread_local std::unique_ptr<DescPath> path;
  if (!m_currentDesc)
    return nullptr;
  path = std::make_unique<DescPath>(m_currentDesc);
  return path.get();
}

// Keeps two records. The bits tell flushTraits() that the linetyper may be out of date; the
// validity flag tells effectiveTraits() to resolve again. Reading the effective traits refreshes
// only the second, so a pending flush is not lost.
void KvGiBaseVectorizer::markChanged(uint32_t change) {
  m_changed |= change;
  m_effectiveValid = false;
}

void KvGiBaseVectorizer::setDrawContextFlags(uint32_t flags, bool on) {
  m_drawContextFlags = on ? (m_drawContextFlags | flags) : (m_drawContextFlags & ~flags);
}

// Resolves on first use after a change. The reference is to a member that the next resolution
// overwrites, so a caller that needs the values longer must copy them, as draw() does for ByBlock.
const KvGiSubEntityTraitsData& KvGiBaseVectorizer::effectiveTraits() const {
  if (!m_effectiveValid)
    updateEffectiveTraits();
  return m_effective;
}

// ByLayer takes the layer's value (the foreground colour without a layer), ByBlock the enclosing drawable's
// effective value (the foreground colour at the top level).
void KvGiBaseVectorizer::updateEffectiveTraits() const {
  // Starting from the drawable's own traits leaves explicit values as they are; the steps below
  // replace only those that refer to a layer or a block.
  m_effective = m_entityTraits;
  const bool layerTraitsOff = (m_drawContextFlags & static_cast<uint32_t>(KvGiDrawContextFlag::kDisableLayerTraits));
  // With layer traits disabled the layer counts as missing, and ByLayer values take the same
  // fallbacks as a drawable without a layer.
  const KvGiLayerTraitsCache::Entry* layer =
      m_entityTraits.layer() && !layerTraitsOff ? &m_layers->find(m_entityTraits.layer(), m_context) : nullptr;
  const KvCmEntityColor foreground = KvCmEntityColor::fromIndex(kKvCmIndexForeground);
  const KvCmEntityColor& color = m_entityTraits.trueColor();
  if (color.isByLayer())
    m_effective.setTrueColor(layer ? layer->traits.trueColor() : foreground);
  else if (color.isByBlock())
    m_effective.setTrueColor(m_byBlock ? m_byBlock->trueColor() : foreground);
  // Without a layer or a block to ask, the weight becomes the default one, where the colour would
  // become the foreground.
  if (m_entityTraits.lineWeight() == KvGiLineWeight::kByLayer)
    m_effective.setLineWeight(layer ? layer->traits.lineWeight() : KvGiLineWeight::kByDefault);
  else if (m_entityTraits.lineWeight() == KvGiLineWeight::kByBlock)
    m_effective.setLineWeight(m_byBlock ? m_byBlock->lineWeight() : KvGiLineWeight::kByDefault);
  const KvCmTransparency& transparency = m_entityTraits.transparency();
  if (transparency.isByLayer())
    m_effective.setTransparency(layer ? layer->traits.transparency() : KvCmTransparency(uint8_t{255}));
  else if (transparency.isByBlock())
    m_effective.setTransparency(m_byBlock ? m_byBlock->transparency() : KvCmTransparency(uint8_t{255}));
  // No linetype counts as ByLayer; without a layer the line is continuous.
  const KvGiLinetypeCache::Entry* linetype =
      m_entityTraits.lineType() ? &m_linetypes->find(m_entityTraits.lineType(), m_context) : nullptr;
  if (!linetype || linetype->kind == KvGiLinetypeTaker::Kind::kByLayer) {
    m_effective.setLineType(layer ? layer->traits.lineType() : nullptr);
  } else if (linetype->kind == KvGiLinetypeTaker::Kind::kByBlock) {
    // For example, a ByBlock line with scale 2 in a block whose effective scale is 3 gets the
    // block's linetype at scale 6.
    m_effective.setLineType(m_byBlock ? m_byBlock->lineType() : nullptr);
    // The block's linetype comes with the block's scale.
    if (m_byBlock)
      m_effective.setLineTypeScale(m_entityTraits.lineTypeScale() * m_byBlock->lineTypeScale());
  }
  // Material and plot style have no ByBlock step here: an unset one comes from the layer, or stays
  // unset without a layer.
  if (!m_entityTraits.material() && layer)
    m_effective.setMaterial(layer->traits.material());
  if (!m_entityTraits.plotStyleNameId() && layer)
    m_effective.setPlotStyleName(layer->traits.plotStyleNameType(), layer->traits.plotStyleNameId());
  m_effectiveValid = true;
}

// Resolution comes first because applyLinetype() reads m_effective. The pending bits move to
// m_lastChanged, where what changed in this flush can still be read after m_changed is cleared.
void KvGiBaseVectorizer::onTraitsModified() {
  updateEffectiveTraits();
  applyLinetype();
  m_lastChanged = m_changed;
  m_changed = 0;
}

// The pattern is the effective linetype's, scaled by the drawable's linetype scale and the drawing's (LTSCALE).
void KvGiBaseVectorizer::applyLinetype() {
  const KvGiObjectId id = m_effective.lineType();
  // A drawable scale of 0.5 under a drawing scale of 20 gives 10; without a context the drawing's
  // factor is 1.
  const double scale = m_effective.lineTypeScale() * (m_context ? m_context->commonLinetypeScale() : 1.0);
  // Avoids handing the same dashes to the linetyper again when some other trait changed, such as
  // the colour.
  if (id == m_appliedLinetype && scale == m_appliedLinetypeScale)
    return;
  m_appliedLinetype = id;
  m_appliedLinetypeScale = scale;
  const KvGiLinetypeCache::Entry* linetype = id ? &m_linetypes->find(id, m_context) : nullptr;
  // A ByLayer or ByBlock linetype that is still left after resolution has no pattern of its own
  // and draws continuous.
  if (!linetype || linetype->kind != KvGiLinetypeTaker::Kind::kPattern)
    m_linetyper->setPattern({}, scale);
  else
    m_linetyper->setPattern(linetype->dashes, scale);
}

// Uses the same rules as applyLinetype(), but resolves the traits itself, so it can be asked
// before a flush.
bool KvGiBaseVectorizer::isEffectiveLinetypeContinuous() const {
  const KvGiObjectId id = effectiveTraits().lineType();
  if (!id)
    return true;
  const KvGiLinetypeCache::Entry& linetype = m_linetypes->find(id, m_context);
  return linetype.kind != KvGiLinetypeTaker::Kind::kPattern || linetype.dashes.empty();
}

// False means that no plot style applies, and the caller's record is left untouched. With
// colour-dependent styles the key is the index of the resolved colour, so a ByLayer drawable gets
// the style of its layer's colour; otherwise the key is the resolved plot style name.
bool KvGiBaseVectorizer::effectivePlotStyle(KvPsPlotStyleData& style) const {
  const KvGiContextEx* context = KvGiContextEx::cast(m_context);
  if (!context)
    return false;
  const KvGiSubEntityTraitsData& traits = effectiveTraits();
  switch (context->plotStyleType()) {
    case KvGiPlotStyleType::kNone:
      return false;
    case KvGiPlotStyleType::kByColor:
      context->plotStyle(static_cast<int32_t>(traits.color()), style);
      return true;
    default:
      context->plotStyle(traits.plotStyleNameId(), style);
      return true;
  }
}

// Does nothing unless a bit is pending, so many setter calls in a row cost one resolution.
void KvGiBaseVectorizer::flushTraits() {
  if (m_changed)
    onTraitsModified();
}

bool KvGiBaseVectorizer::regenAbort() const {
  // A stopped selection is reported here without raising m_aborted, and only while a processor is
  // set.
  if (m_selectProc && m_selectionStopped)
    return true;
  // Once true, the abort is kept and the context is not asked again until the next
  // beginViewVectorization().
  if (!m_aborted && m_context && m_context->regenAbort())
    m_aborted = true;
  return m_aborted;
}

void KvGiBaseVectorizer::highlight(bool on) {
  // A repeated request returns early, so it does not force the traits to be resolved again.
  if (on == m_highlighted)
    return;
  m_highlighted = on;
  setDrawContextFlag(KvGiDrawContextFlag::kHighlighted, on);
  markChanged(kvgiBit(KvGiTraitsChange::kHighlight));
}

// Maps the numeric form onto the highlight: 1 turns it off, 2 turns it on, and other values change
// nothing.
void KvGiBaseVectorizer::setLineType2(int32_t type) {
  constexpr int32_t kNormal = 1, kHighlighted = 2;
  if (type == kNormal)
    highlight(false);
  else if (type == kHighlighted)
    highlight(true);
}

int32_t KvGiBaseVectorizer::lineType2() const { return m_highlighted ? 2 : 1; }

void KvGiBaseVectorizer::setHighlightFlags(bool on, uint32_t flags) {
  // Stored before the call, since highlight() returns early when the state is the same; new flags
  // thus take effect on an already highlighted drawable. Turning off clears the word.
  m_highlightWord = on ? flags : 0;
  highlight(on);
}

void KvGiBaseVectorizer::setLockFlags(uint32_t lockFlags) {
  m_entityTraits.setLockFlags(lockFlags);
  markChanged(kvgiBit(KvGiTraitsChange::kLockFlags));
}
uint32_t KvGiBaseVectorizer::lockFlags() const { return m_entityTraits.lockFlags(); }
void KvGiBaseVectorizer::setLineStyleModifiers(const KvGiLineStyleModifiers* modifiers) {
  m_entityTraits.setLineStyleModifiers(modifiers);
  markChanged(kvgiBit(KvGiTraitsChange::kLineStyleModifiers));
}
const KvGiLineStyleModifiers* KvGiBaseVectorizer::lineStyleModifiers() const {
  return m_entityTraits.lineStyleModifiers();
}
void KvGiBaseVectorizer::setAuxData(const KvRxObject* data) { m_entityTraits.setAuxData(data); }
const KvRxObject* KvGiBaseVectorizer::auxData() const { return m_entityTraits.auxData(); }
// A null normal removes the fill plane; the old vector stays stored but fillPlane() no longer
// hands it out.
void KvGiBaseVectorizer::setFillPlane(const KvGeVector3d* normal) {
  m_hasFillPlane = normal != nullptr;
  if (normal)
    m_fillPlane = *normal;
}
// On false the caller's vector is left as it was.
bool KvGiBaseVectorizer::fillPlane(KvGeVector3d& normal) const {
  if (m_hasFillPlane)
    normal = m_fillPlane;
  return m_hasFillPlane;
}

bool KvGiBaseVectorizer::highlightFlags(uint32_t* flags) const {
  if (flags)
    *flags = m_highlightWord;
  return m_highlighted;
}

double KvGiBaseVectorizer::deviation(KvGiDeviationType type, const KvGePoint3d&) const {
  kvgiNoteDeviationAsked();
  const int index = static_cast<int>(type);
  if (index < 0 || index >= kKvGiDeviationTypeCount)
    return 0.0;
  // Drawables ask in model coordinates; the deviations are in world units.
  const double scale = m_modelStack.empty() ? 1.0 : m_modelStack.back().scale();
  // A scale that is not positive cannot be divided by, so the world value is returned as it is.
  return scale > 0.0 ? m_deviations[index] / scale : m_deviations[index];
}

KvGiGeometry* KvGiBaseVectorizer::rawGeometry() const {
  return const_cast<KvGiWorldGeometry*>(static_cast<const KvGiWorldGeometry*>(this));
}

// The vectorizer is itself the traits object, so what a drawable sets through this reference
// arrives in the setters below.
KvGiSubEntityTraits& KvGiBaseVectorizer::subEntityTraits() const {
  return const_cast<KvGiSubEntityTraitsEx&>(static_cast<const KvGiSubEntityTraitsEx&>(*this));
}

KvGiWorldGeometry& KvGiBaseVectorizer::worldGeometry() const {
  return const_cast<KvGiWorldGeometry&>(static_cast<const KvGiWorldGeometry&>(*this));
}

KvGiViewportGeometry& KvGiBaseVectorizer::viewportGeometry() const {
  return const_cast<KvGiViewportGeometry&>(static_cast<const KvGiViewportGeometry&>(*this));
}

const KvGiViewport& KvGiBaseVectorizer::viewport() const {
  // Viewport draws only run with a viewport set (doDraw), so this never answers a null reference there.
  return *m_viewport;
}

// Traits.
void KvGiBaseVectorizer::setColor(uint16_t colorIndex) {
  // The setters share one pattern: store the raw value, then mark its bit, which also makes the
  // resolved traits stale. Nothing is resolved here; that waits for flushTraits() or
  // effectiveTraits().
  m_entityTraits.setColor(colorIndex);
  markChanged(kvgiBit(KvGiTraitsChange::kColor));
}
void KvGiBaseVectorizer::setTrueColor(const KvCmEntityColor& color) {
  m_entityTraits.setTrueColor(color);
  markChanged(kvgiBit(KvGiTraitsChange::kTrueColor));
}
void KvGiBaseVectorizer::setLayer(KvGiObjectId layer) {
  // Layer "0" inside a block becomes the block's layer: with the block on layer A, a nested line
  // set to "0" lands on A. At the top level m_blockLayer is null and "0" stays. The cheap
  // comparisons come first, to spare the cache lookup.
  if (layer && m_blockLayer && layer != m_blockLayer && m_layers->find(layer, m_context).zero)
    layer = m_blockLayer;
  m_entityTraits.setLayer(layer);
  markChanged(kvgiBit(KvGiTraitsChange::kLayer));
}
void KvGiBaseVectorizer::setLineType(KvGiObjectId lineType) {
  m_entityTraits.setLineType(lineType);
  markChanged(kvgiBit(KvGiTraitsChange::kLineType));
}
void KvGiBaseVectorizer::setSelectionMarker(KvGsMarker marker) {
  m_entityTraits.setSelectionMarker(marker);
  // The descriptor keeps the marker too, because currentGiPath() reads it from there; between
  // drawables there is no descriptor to update.
  if (m_currentDesc)
    m_currentDesc->markerOnChange = marker;
  markChanged(kvgiBit(KvGiTraitsChange::kSelectionMarker));
}
void KvGiBaseVectorizer::setFillType(KvGiFillType fillType) {
  m_entityTraits.setFillType(fillType);
  markChanged(kvgiBit(KvGiTraitsChange::kFillType));
}
void KvGiBaseVectorizer::setLineWeight(KvGiLineWeight lineWeight) {
  m_entityTraits.setLineWeight(lineWeight);
  markChanged(kvgiBit(KvGiTraitsChange::kLineWeight));
}
void KvGiBaseVectorizer::setLineTypeScale(double scale) {
  m_entityTraits.setLineTypeScale(scale);
  markChanged(kvgiBit(KvGiTraitsChange::kLineTypeScale));
}
void KvGiBaseVectorizer::setThickness(double thickness) {
  m_entityTraits.setThickness(thickness);
  markChanged(kvgiBit(KvGiTraitsChange::kThickness));
}
void KvGiBaseVectorizer::setPlotStyleName(int32_t nameType, KvGiObjectId plotStyle) {
  m_entityTraits.setPlotStyleName(nameType, plotStyle);
  markChanged(kvgiBit(KvGiTraitsChange::kPlotStyle));
}
void KvGiBaseVectorizer::setMaterial(KvGiObjectId material) {
  m_entityTraits.setMaterial(material);
  markChanged(kvgiBit(KvGiTraitsChange::kMaterial));
}
void KvGiBaseVectorizer::setMapper(const KvGiMapper* mapper) {
  m_entityTraits.setMapper(mapper);
  markChanged(kvgiBit(KvGiTraitsChange::kMapper));
}
void KvGiBaseVectorizer::setVisualStyle(KvGiObjectId visualStyle) {
  m_entityTraits.setVisualStyle(visualStyle);
  markChanged(kvgiBit(KvGiTraitsChange::kVisualStyle));
}
void KvGiBaseVectorizer::setTransparency(const KvCmTransparency& transparency) {
  m_entityTraits.setTransparency(transparency);
  markChanged(kvgiBit(KvGiTraitsChange::kTransparency));
}
void KvGiBaseVectorizer::setDrawFlags(uint32_t drawFlags) {
  m_entityTraits.setDrawFlags(drawFlags);
  markChanged(kvgiBit(KvGiTraitsChange::kDrawFlags));
}
void KvGiBaseVectorizer::setSelectionGeom(bool selectionGeom) {
  m_entityTraits.setSelectionGeom(selectionGeom);
  markChanged(kvgiBit(KvGiTraitsChange::kSelectionGeom));
}
void KvGiBaseVectorizer::setShadowFlags(uint32_t shadowFlags) {
  m_entityTraits.setShadowFlags(shadowFlags);
  markChanged(kvgiBit(KvGiTraitsChange::kShadowFlags));
}
void KvGiBaseVectorizer::setSectionable(bool sectionable) {
  m_entityTraits.setSectionable(sectionable);
  markChanged(kvgiBit(KvGiTraitsChange::kSectionable));
}
void KvGiBaseVectorizer::setSelectionFlags(uint8_t selectionFlags) {
  m_entityTraits.setSelectionFlags(selectionFlags);
  markChanged(kvgiBit(KvGiTraitsChange::kSelectionFlags));
}
void KvGiBaseVectorizer::setSecondaryTrueColor(const KvCmEntityColor& color) {
  m_entityTraits.setSecondaryTrueColor(color);
  markChanged(kvgiBit(KvGiTraitsChange::kSecondaryTrueColor));
}
void KvGiBaseVectorizer::setFill(const KvGiFill* fill) {
  m_entityTraits.setFill(fill);
  markChanged(kvgiBit(KvGiTraitsChange::kFill));
}

// The getters return what the drawable set, unresolved: a ByLayer colour comes back as ByLayer.
// Use effectiveTraits() for the values to draw with.
uint16_t KvGiBaseVectorizer::color() const { return m_entityTraits.color(); }
KvCmEntityColor KvGiBaseVectorizer::trueColor() const { return m_entityTraits.trueColor(); }
KvGiObjectId KvGiBaseVectorizer::layer() const { return m_entityTraits.layer(); }
KvGiObjectId KvGiBaseVectorizer::lineType() const { return m_entityTraits.lineType(); }
KvGsMarker KvGiBaseVectorizer::selectionMarker() const { return m_entityTraits.selectionMarker(); }
KvGiFillType KvGiBaseVectorizer::fillType() const { return m_entityTraits.fillType(); }
KvGiLineWeight KvGiBaseVectorizer::lineWeight() const { return m_entityTraits.lineWeight(); }
double KvGiBaseVectorizer::lineTypeScale() const { return m_entityTraits.lineTypeScale(); }
double KvGiBaseVectorizer::thickness() const { return m_entityTraits.thickness(); }
int32_t KvGiBaseVectorizer::plotStyleNameType() const { return m_entityTraits.plotStyleNameType(); }
KvGiObjectId KvGiBaseVectorizer::plotStyleNameId() const { return m_entityTraits.plotStyleNameId(); }
KvGiObjectId KvGiBaseVectorizer::material() const { return m_entityTraits.material(); }
const KvGiMapper* KvGiBaseVectorizer::mapper() const { return m_entityTraits.mapper(); }
KvGiObjectId KvGiBaseVectorizer::visualStyle() const { return m_entityTraits.visualStyle(); }
KvCmTransparency KvGiBaseVectorizer::transparency() const { return m_entityTraits.transparency(); }
uint32_t KvGiBaseVectorizer::drawFlags() const { return m_entityTraits.drawFlags(); }
bool KvGiBaseVectorizer::selectionGeom() const { return m_entityTraits.selectionGeom(); }
uint32_t KvGiBaseVectorizer::shadowFlags() const { return m_entityTraits.shadowFlags(); }
bool KvGiBaseVectorizer::sectionable() const { return m_entityTraits.sectionable(); }
uint8_t KvGiBaseVectorizer::selectionFlags() const { return m_entityTraits.selectionFlags(); }
KvCmEntityColor KvGiBaseVectorizer::secondaryTrueColor() const { return m_entityTraits.secondaryTrueColor(); }
const KvGiFill* KvGiBaseVectorizer::fill() const { return m_entityTraits.fill(); }

namespace {

// The standard line weights, in the order a view's line-weight table lists their pixel widths.
constexpr std::array<int32_t, 24> kStandardWeights = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                                      53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

}  // namespace

// Zero and the negative special weights give 0 pixels. The table, when present, takes precedence
// over the scale.
int32_t KvGiBaseVectorizer::lineweightToPixels(KvGiLineWeight lineWeight) const {
  const int32_t hundredths = static_cast<int32_t>(lineWeight);
  if (hundredths <= 0)
    return 0;
  if (!m_lineweightTable.empty()) {
    // The entry of the nearest standard weight not above the given one.
    size_t index = 0;
    // Relies on the weights being in ascending order. A weight of 27 stops at index 7, the entry
    // for 25, because the next one is 30; anything from 211 up uses the last index, 23.
    while (index + 1 < kStandardWeights.size() && kStandardWeights[index + 1] <= hundredths)
      ++index;
    // A table shorter than the list of weights answers its last entry for the heavier ones.
    return m_lineweightTable[std::min(index, m_lineweightTable.size() - 1)];
  }
  // A weight of 50 at a scale of 4 pixels per millimetre gives 0.5 * 4 = 2 pixels. Thin lines may
  // round to 0.
  return static_cast<int32_t>(std::lround(hundredths / 100.0 * m_lineweightScale));
}

double KvGiBaseVectorizer::lineweightToPixels(double millimetres) const {
  // Written as a negated comparison so that NaN also gives 0.
  if (!(millimetres > 0.0))
    return 0.0;
  // Goes through the table in hundredths, so 0.25 becomes weight 25; without a table the result
  // keeps its fraction, unlike the integer overload.
  if (!m_lineweightTable.empty())
    return lineweightToPixels(static_cast<KvGiLineWeight>(std::lround(millimetres * 100.0)));
  return millimetres * m_lineweightScale;
}

void KvGiBaseVectorizer::setEyeToOutputTransform(const KvGeMatrix3d& transform) { m_eyeToOutput = transform; }

const KvGeMatrix3d& KvGiBaseVectorizer::eyeToOutputTransform() const {
  // Until a transform is set, eye coordinates pass unchanged.
  return m_eyeToOutput ? *m_eyeToOutput : KvGeMatrix3d::kIdentity;
}

void KvGiBaseVectorizer::clearLinetypeCache() {
  // Each linetype is read again from its drawable at its next lookup.
  m_linetypes->clear();
  m_appliedLinetype = nullptr;
}
