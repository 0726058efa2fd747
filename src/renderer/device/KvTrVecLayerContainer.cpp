/*
 * Turns the traits of a layer's drawable into a definition with per-view overrides and passes on
 * to the rendition what changed. syncLayerDef does the reading for both paths: addToRendition
 * fills the entry itself and registers it, while updateInRendition fills a temporary entry,
 * compares the two and hands the differences to applyLayerChanges through the device's metafile
 * callback. The definition's address identifies the layer in the rendition, so an entry is updated
 * in place and has to stay alive until its layer is removed there. The locked entry points find
 * persistent layers by id and others by drawable.
 */
#include "renderer/device/KvTrVecLayerContainer.h"

#include <algorithm>

#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvdb/tables/KvDbSymbolTable.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/rendition/KvTrVisRendition.h"
#include "renderer/scenegraph/KvGiLayerTraitsTakerView.h"

namespace {

using Layer = KvTrVecLayerContainer::Layer;

constexpr uint32_t kFrozenFlag = KvGiLayerTraitsTaker::kFrozen;
constexpr uint32_t kOffFlag = KvGiLayerTraitsTaker::kOff;
constexpr uint32_t kNotPlottableFlag = KvGiLayerTraitsTaker::kNotPlottable;
constexpr uint32_t kAttribute80000 = 0x80000;
constexpr uint8_t kColorByIndex = 0xC3;
constexpr uint32_t kIndexShift = 24;

// What a drawable's traits say of its layer, in one view or in none.
struct CollectedTraits {
  uint32_t attributeFlags = 0;
  KvTrVisLayerOverride values;
};

// A layer counts as visible unless it is frozen or off, so attributes of just kNotPlottable give
// kVisible | kFlag1. The flags are rebuilt from zero, and nothing else that values may belong to,
// such as a definition's change mask or override list, is touched.
void fillValues(const KvGiLayerTraitsTaker& taker, uint32_t attributeFlags, KvTrVisLayerOverride& values) {
  values.flags = 0;
  if ((attributeFlags & (kFrozenFlag | kOffFlag)) == 0)
    values.flags |= KvTrVisLayerOverride::kVisible;
  if (attributeFlags & kNotPlottableFlag)
    values.flags |= KvTrVisLayerOverride::kFlag1;
  values.attribWord = KvTrVecLayerContainer::encodeLineWeight(static_cast<int32_t>(taker.data().lineWeight()));
  values.color = KvTrVecLayerContainer::encodeColor(taker.data().trueColor().color());
  const KvCmTransparency transparency = taker.data().transparency();
  values.alpha = transparency.isByAlpha() ? transparency.alpha() : 0xFF;
}

bool sameValues(const KvTrVisLayerOverride& a, const KvTrVisLayerOverride& b) {
  return a.flags == b.flags && a.attribWord == b.attribWord && a.color == b.color && a.alpha == b.alpha;
}

// The layer's name, when its drawable is a database record.
std::wstring layerName(const KvGiDrawable& drawable) {
  const auto* record = dynamic_cast<const KvDbSymbolTableRecord*>(&drawable);
  return record ? record->getName() : std::wstring();
}

KvTrVisRendition* renditionOf(KvDrawOrderBaseDevice& device) { return static_cast<KvTrVecDevice&>(device).rendition(); }

void removeLayerFromRendition(KvDrawOrderBaseDevice& device, void* entry) {
  if (KvTrVisRendition* rendition = renditionOf(device))
    rendition->removeLayer(static_cast<Layer*>(entry)->rendererId);
}

void sendOverride(KvTrVisRendition& rendition, const Layer& entry, const KvTrVisLayerViewportOverride& entryOverride) {
  rendition.setLayerViewportOverride(entry.rendererId, entryOverride.viewport, true, &entryOverride.values);
}

// How a view's override differs between the override list a layer had and the one it has now.
enum class ViewportEntryChange : uint32_t { kAdded = 1, kRemoved = 2, kModified = 4 };

struct ViewportEntryDiff {
  ViewportEntryChange kind;
  KvTrVisLayerViewportOverride entry;  // the new entry; the old one for a removal
};

// Additions and modifications in the order of the new list, then removals in the order of the old one.
std::vector<ViewportEntryDiff> diffViewportEntries(const std::vector<KvTrVisLayerViewportOverride>& before,
                                                   const std::vector<KvTrVisLayerViewportOverride>& now) {
  const auto sameView = [](KvTrVisId view) {
    return [view](const KvTrVisLayerViewportOverride& o) { return o.viewport == view; };
  };
  // Entries are paired by view, not by position. With views A and B before, and B (new colour) and
  // C now, the result is B modified, C added, A removed. An entry whose four values are the same
  // yields nothing, even if its place in the list moved.
  std::vector<ViewportEntryDiff> diffs;
  for (const KvTrVisLayerViewportOverride& entry : now) {
    const auto old = std::find_if(before.begin(), before.end(), sameView(entry.viewport));
    if (old == before.end())
      diffs.push_back({ViewportEntryChange::kAdded, entry});
    else if (!sameValues(old->values, entry.values))
      diffs.push_back({ViewportEntryChange::kModified, entry});
  }
  for (const KvTrVisLayerViewportOverride& entry : before)
    if (std::none_of(now.begin(), now.end(), sameView(entry.viewport)))
      diffs.push_back({ViewportEntryChange::kRemoved, entry});
  return diffs;
}

// Travels through the metafile callback as an untyped pointer. The override list is a local of
// updateInRendition, so the callback has to be finished before that returns; the pointer is null
// when no view's override differs.
struct LayerChanges {
  Layer* entry;
  const std::vector<ViewportEntryDiff>* overrides;
};

// Sends the whole-layer changes named by the entry's change mask, then the per-view overrides that came, changed
// or went.
void applyLayerChanges(KvDrawOrderBaseDevice& device, void* argument) {
  const auto& changes = *static_cast<LayerChanges*>(argument);
  KvTrVisRendition* rendition = renditionOf(device);
  if (!rendition)
    return;
  const Layer& entry = *changes.entry;
  const KvTrVisLayerDef& def = entry.definition;
  const uint64_t id = entry.rendererId;
  if (def.modified & KvTrVisLayerDef::kModifiedVisible)
    rendition->setLayerVisible(id, (def.flags & KvTrVisLayerOverride::kVisible) != 0);
  if (def.modified & KvTrVisLayerDef::kModifiedFlag1)
    rendition->setLayerFlag1(id, (def.flags & KvTrVisLayerOverride::kFlag1) != 0);
  if (def.modified & KvTrVisLayerDef::kModifiedAttribWord)
    rendition->setLayerAttribWord(id, def.attribWord);
  if (def.modified & KvTrVisLayerDef::kModifiedColor)
    rendition->setLayerColor(id, def.color);
  if (def.modified & KvTrVisLayerDef::kModifiedAlpha)
    rendition->setLayerAlpha(id, def.alpha);
  if (!changes.overrides)
    return;
  for (const ViewportEntryDiff& diff : *changes.overrides) {
    if (diff.kind == ViewportEntryChange::kRemoved)
      rendition->setLayerViewportOverride(id, diff.entry.viewport, false, nullptr);
    else
      sendOverride(*rendition, entry, diff.entry);
  }
}

}  // namespace

// The default needs its own case: masking -3 would give 0x3FFFFFFD, not 0x3FFFFFFC. Other values
// keep their low 30 bits, so 25 stays 25 and -1 becomes 0x3FFFFFFF.
uint32_t KvTrVecLayerContainer::encodeLineWeight(int32_t lineWeight) {
  constexpr int32_t kByDefault = static_cast<int32_t>(KvGiLineWeight::kByDefault);
  constexpr uint32_t kDefaultWord = 0x3FFFFFFC;
  return lineWeight == kByDefault ? kDefaultWord : static_cast<uint32_t>(lineWeight) & kKvTrVisLayerAttribMask;
}

// The input holds the colour method in its top byte and red, green and blue below it. An index
// colour 0xC3000005 becomes 0x05000000; 0xC2FF8000 becomes 0x000080FF, with red moved to the low
// byte. Methods other than 0xC3 are all treated as red, green and blue, and their method byte is
// dropped.
uint32_t KvTrVecLayerContainer::encodeColor(uint32_t entityColor) {
  const uint8_t method = static_cast<uint8_t>(entityColor >> 24);
  if (method == kColorByIndex)
    return (entityColor & 0xFFu) << kIndexShift;
  const uint32_t red = (entityColor >> 16) & 0xFF;
  const uint32_t green = (entityColor >> 8) & 0xFF;
  const uint32_t blue = entityColor & 0xFF;
  return red | green << 8 | blue << 16;
}

KvTrVecLayerContainer::EntryPtr KvTrVecLayerContainer::createData() { return KvRxObjectImpl<Layer>::createObject(); }

const KvTrVisLayerDef& KvTrVecLayerContainer::definitionOf(const Layer& entry) const { return entry.definition; }

KvSmartPtr<KvGiDrawable> KvTrVecLayerContainer::openDrawable(KvTrVecDevice& device, KvGiObjectId id) {
  KvGiContext* context = device.userGiContext();
  KvGiDrawable* drawable = context && id ? context->openDrawable(id) : nullptr;
  return KvSmartPtr<KvGiDrawable>(drawable, kKvRxObjAttach);
}

void KvTrVecLayerContainer::syncLayerDef(KvTrVecDevice& device, Layer& entry, KvGiObjectId id,
                                         const KvGiDrawable* drawable, KvGsLayerNode* node) {
  KvSmartPtr<KvGiDrawable> held;
  // The node's own drawable wins over the one passed in, and opening by id is the last resort. If
  // none is found, the entry keeps what it held.
  if (node && node->underlyingDrawable())
    drawable = node->underlyingDrawable();
  if (!drawable) {
    held = openDrawable(device, id);
    drawable = held.get();
  }
  if (!drawable)
    return;
  const std::wstring name = layerName(*drawable);
  entry.nameChanged = name != entry.name;
  if (entry.nameChanged)
    entry.name = name;
  // A layer without a database id gets a null layerId, and the view loop below then takes it as
  // visible.
  entry.layerId = drawable->isPersistent() ? drawable->id() : nullptr;

  KvGiLayerTraitsTaker taker;
  const uint32_t attributes = drawable->setAttributes(&taker) | taker.layerFlags();
  KvTrVisLayerDef& def = entry.definition;
  fillValues(taker, attributes, def);
  // The change flag compares with the value the entry came with, which is why updateInRendition
  // copies the old values into its temporary entry first.
  const auto setTracked = [](bool& value, bool& changed, bool now) {
    changed = value != now;
    value = now;
  };
  setTracked(entry.attribute80000, entry.attribute80000Changed, (attributes & kAttribute80000) != 0);
  setTracked(entry.notPersistent, entry.notPersistentChanged, !drawable->isPersistent());
  setTracked(entry.combined, entry.combinedChanged, entry.attribute80000 || entry.notPersistent);
  // A layer that is off or frozen overall ends up with no overrides, so an update that turns it
  // off also reports its former ones as removed.
  def.overrides.clear();
  if ((def.flags & KvTrVisLayerOverride::kVisible) == 0)
    return;

  // A layer that is on gets an override for every view in which it looks different.
  for (int i = 0; i < device.numViews(); ++i) {
    KvGsViewImpl* view = device.viewImplAt(i);
    if (!view)
      continue;
    KvGiLayerTraitsTakerView draw(*view);
    const uint32_t viewAttributes = drawable->setAttributes(&draw.taker()) | draw.taker().layerFlags();
    // The taker is read after both calls, so it can hold what the drawable sets for this view
    // alone on top of its general traits.
    drawable->viewportDraw(&draw);
    KvTrVisLayerOverride values;
    fillValues(draw.taker(), viewAttributes, values);
    const bool visibleInView = entry.layerId ? view->isLayerVisible(entry.layerId) : true;
    values.flags =
        (values.flags & ~KvTrVisLayerOverride::kVisible) | (visibleInView ? KvTrVisLayerOverride::kVisible : 0u);
    // The override is stored under the view's address, and a view that looks like the layer as a
    // whole gets none.
    if (!sameValues(values, def))
      def.overrides.push_back({reinterpret_cast<KvTrVisId>(view), values});
  }
}

uint64_t KvTrVecLayerContainer::addToRendition(KvTrVecDevice& device, Layer& entry, KvGiObjectId id,
                                               const KvGiDrawable* drawable, KvGsLayerNode* node) {
  syncLayerDef(device, entry, id, drawable, node);
  // The rendition keeps the definition by its address, which is the layer's identifier there.
  const KvTrVisLayerDef& definition = definitionOf(entry);
  entry.rendererId = reinterpret_cast<uint64_t>(&definition);
  if (KvTrVisRendition* rendition = device.rendition()) {
    rendition->addLayer(entry.rendererId, definition);
    for (const KvTrVisLayerViewportOverride& entryOverride : entry.definition.overrides)
      sendOverride(*rendition, entry, entryOverride);
  }
  return entry.rendererId;
}

void KvTrVecLayerContainer::updateInRendition(KvTrVecDevice& device, Layer& entry, KvGiObjectId id,
                                              const KvGiDrawable* drawable, KvGsLayerNode* node) {
  if (!drawable && !id)
    return;
  KvTrVisLayerDef& def = entry.definition;
  // The change marks describe this update alone, so those of the last one are cleared first.
  def.modified = 0;
  entry.nameChanged = false;
  entry.attribute80000Changed = false;
  entry.notPersistentChanged = false;
  entry.combinedChanged = false;

  // The new state is read into a temporary entry because the rendition refers to the old
  // definition by its address and the comparison below needs both.
  KvStaticRxObject<Layer> fresh;
  fresh.name = entry.name;
  fresh.attribute80000 = entry.attribute80000;
  fresh.notPersistent = entry.notPersistent;
  fresh.combined = entry.combined;
  syncLayerDef(device, fresh, id, drawable, node);
  const KvTrVisLayerDef& now = fresh.definition;
  // Changed flag bits go into the mask unshifted, which relies on kModifiedVisible and
  // kModifiedFlag1 having the values of kVisible and kFlag1. A layer that turns off and keeps
  // kFlag1 leaves just the kVisible bit.
  uint32_t mask = (now.flags ^ def.flags) & (KvTrVisLayerOverride::kVisible | KvTrVisLayerOverride::kFlag1);
  if (now.attribWord != def.attribWord)
    mask |= KvTrVisLayerDef::kModifiedAttribWord;
  if (now.color != def.color)
    mask |= KvTrVisLayerDef::kModifiedColor;
  if (now.alpha != def.alpha)
    mask |= KvTrVisLayerDef::kModifiedAlpha;
  if (fresh.nameChanged) {
    entry.name = fresh.name;
    entry.nameChanged = true;
  }
  entry.combined = fresh.combined;
  entry.combinedChanged = fresh.combinedChanged;
  def.modified = mask;
  if (mask != 0) {
    def.flags = now.flags;
    def.attribWord = now.attribWord;
    def.color = now.color;
    def.alpha = now.alpha;
  }
  // The difference has to be taken before the new list replaces the old one. Both the values and
  // the list are stored before the callback runs, since applyLayerChanges reads the values from
  // the entry.
  const std::vector<ViewportEntryDiff> overrides = diffViewportEntries(def.overrides, now.overrides);
  if (!overrides.empty())
    def.overrides = now.overrides;
  LayerChanges changes{&entry, overrides.empty() ? nullptr : &overrides};
  device.metafileCallback().invoke(&applyLayerChanges, &changes, nullptr);
}

void KvTrVecLayerContainer::removeFromRendition(KvTrVecDevice& device, Layer& entry) {
  device.metafileCallback().invoke(&removeLayerFromRendition, &entry, nullptr);
}

bool KvTrVecLayerContainer::modifyLocked(KvTrVecDevice& device, KvGiObjectId id) {
  const auto lock = device.lockDevice(KvTrDeviceMutex::kLayers);
  return modify(device, id);
}

bool KvTrVecLayerContainer::modifyForDrawableLocked(KvTrVecDevice& device, const KvGiDrawable* drawable) {
  if (!drawable)
    return false;
  const auto lock = device.lockDevice(KvTrDeviceMutex::kLayers);
  if (drawable->isPersistent())
    return modify(device, drawable->id());
  EntryPtr entry = entryOfDrawable(drawable);
  if (!entry)
    return false;
  updateInRendition(device, *entry, nullptr, drawable, nullptr);
  return true;
}

bool KvTrVecLayerContainer::removeForDrawableLocked(KvTrVecDevice& device, const KvGiDrawable* drawable) {
  if (!drawable)
    return false;
  const auto lock = device.lockDevice(KvTrDeviceMutex::kLayers);
  if (drawable->isPersistent())
    return removeById(device, drawable->id());
  auto found = m_byDrawable.find(keyOf(drawable));
  if (found == m_byDrawable.end())
    return false;
  // The rendition lets go of the layer first: the map's reference may be the last one to the
  // entry, and the entry holds both the identifier needed for the removal and the definition the
  // rendition points at.
  removeFromRendition(device, *found->second);
  m_byDrawable.erase(found);
  return true;
}
