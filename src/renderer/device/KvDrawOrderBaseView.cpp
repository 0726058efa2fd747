/*
 * Keeps a view's per-overlay entries and items in step with its root drawables and their models.
 * Adding and erasing roots counts the drawables of each model, and the view listens to a model as
 * long as that count is above zero. Model notifications then record change bits or raise the marks
 * of entries, which tell later steps what to rebuild. Overlays can also borrow another view's
 * graphics through sharedWith, and both sides must be told when that ends.
 */
#include "renderer/device/KvDrawOrderBaseView.h"

#include <algorithm>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/rx/KvRxPropDesc.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/KvDbObjectId.h"
#include "renderer/device/KvDrawOrderBaseDevice.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"
#include "renderer/device/KvTrOverlayTraits.h"

namespace {

// The owner of a database object (a block reference of an attribute, a table of a record); null when the object does
// not open or has none.
KvGiObjectId kvgsDbGetOwner(KvGiObjectId object) {
  const KvDbObjectPtr opened = object ? KvDbObjectIdImpl::safeOpenObject(KvDbObjectId(object)) : KvDbObjectPtr();
  return opened ? opened->ownerId().impl() : nullptr;
}

// Makes every overlay data of a draw-order view a DrawOrderOverlayData.
class DrawOrderOverlayDataAllocator : public KvGsViewOverlayDataAllocator {
 public:
  // drawOrderData and the forEach callbacks cast overlay data to DrawOrderOverlayData without a
  // check, so every overlay data of the view has to come from this allocator.
  std::unique_ptr<KvGsViewOverlayData> create() const override {
    return std::make_unique<KvDrawOrderBaseView::DrawOrderOverlayData>();
  }
};

// The allocator has no state, so a single constant instance serves all views.
const DrawOrderOverlayDataAllocator kDrawOrderAllocator;

}  // namespace

void KvDrawOrderBaseView::DrawOrderOverlayData::setOverlayId(int overlay) {
  isOverlay0 = overlay == 0;
  cullFlag = (kvTrOverlayTraits(overlay) & kKvTrOverlayTraitCull) != 0;
}

KvDrawOrderBaseView::KvDrawOrderBaseView() { overlayContainer().substituteAllocator(&kDrawOrderAllocator); }

KvDrawOrderBaseView::~KvDrawOrderBaseView() {
  // Erasing the roots here takes the view's reactor off their models while m_modelCounts still
  // exists; otherwise the models would keep a reactor of a destroyed view.
  KvDrawOrderBaseView::eraseAll();
  overlayContainer().substituteAllocator(nullptr);
}

KvDrawOrderBaseView::DrawOrderOverlayData* KvDrawOrderBaseView::drawOrderData(int overlay) const {
  return static_cast<DrawOrderOverlayData*>(overlayContainer().data(overlay));
}

KvDrawOrderBaseDevice* KvDrawOrderBaseView::drawOrderDevice() const {
  return dynamic_cast<KvDrawOrderBaseDevice*>(baseDevice());
}

// A missing device or model counts as overlay 0, so drawables added without a model belong there.
int KvDrawOrderBaseView::overlayOf(const KvGsModel* model) const {
  return baseDevice() && model ? static_cast<int>(baseDevice()->gsModelOverlay(model)) : 0;
}

// Null for a drawable that is not persistent; callers must then compare the drawable itself, as
// all such drawables share the null id.
KvGiObjectId KvDrawOrderBaseView::idOf(const KvGiDrawable* drawable) {
  return drawable && drawable->isPersistent() ? drawable->id() : nullptr;
}

// --- Drawables and model counts ----------------------------------------------------------------------------------

bool KvDrawOrderBaseView::add(KvGiDrawable* drawable, KvGsModel* model) {
  // Counted only once the base view took the drawable: a refused duplicate must not keep its model listened to.
  if (!KvGsBaseTrView::add(drawable, model))
    return false;
  if (model) {
    ModelCount& count = m_modelCounts[model];
    // Only the first drawable of a model attaches the reactor: three drawables of one model give
    // one attachment and a count of 3.
    if (count.drawables == 0)
      attachModelReactor(model);
    ++count.drawables;
  }
  return true;
}

// Lowers the model's count while the root is still listed, then lets the base view remove it. A
// drawable that isn't found changes no count.
bool KvDrawOrderBaseView::erase(KvGiDrawable* drawable) {
  const KvGiObjectId id = idOf(drawable);
  for (size_t i = 0; i < rootDrawables().size(); ++i) {
    const RootDrawable& holder = rootDrawables()[i];
    // Persistent drawables match by id, so another drawable object with the same id finds the root
    // too; the rest match by pointer.
    const bool matches = id ? idOf(holder.drawable.get()) == id : drawableAt(i) == drawable;
    if (!matches)
      continue;
    if (KvGsModel* model = holder.model) {
      auto found = m_modelCounts.find(model);
      if (found != m_modelCounts.end() && found->second.drawables > 1)
        --found->second.drawables;
      else
        detachModelReactor(model);
    }
    break;
  }
  return KvGsBaseTrView::erase(drawable);
}

// Walks the roots before the base view clears them. For a model with two roots, the first lowers
// the count from 2 to 1 and the second detaches the reactor.
void KvDrawOrderBaseView::eraseAll() {
  for (const RootDrawable& holder : rootDrawables()) {
    if (!holder.model)
      continue;
    ModelCount& count = m_modelCounts[holder.model];
    if (count.drawables > 1)
      --count.drawables;
    else
      detachModelReactor(holder.model);
  }
  KvGsBaseTrView::eraseAll();
}

void KvDrawOrderBaseView::attachModelReactor(KvGsModel* model) { model->addModelReactor(modelReactor()); }

void KvDrawOrderBaseView::detachModelReactor(KvGsModel* model) {
  model->removeModelReactor(modelReactor());
  // This also discards the model's change bits and ends the life of its ModelCount, so a caller
  // must not use a reference to it afterwards.
  m_modelCounts.erase(model);
}

bool KvDrawOrderBaseView::onModelFlag1(KvGsModel* model, KvGiDrawable*, KvGiDrawable*) {
  // Bits are added, not assigned, so an addition and a later erasure of the same model are both
  // remembered.
  m_modelCounts[model].changes |= kModelAdded;
  return true;
}

bool KvDrawOrderBaseView::onModelFlag2(KvGsModel* model, KvGiDrawable*, KvGiDrawable*) {
  m_modelCounts[model].changes |= kModelErased;
  return true;
}

// A change inside a root (a block's child) only changes the contents of the root's container.
bool KvDrawOrderBaseView::onModelFlag4(KvGsModel* model, KvGiDrawable*, KvGiDrawable*) {
  m_modelCounts[model].changes |= kModelModified;
  return true;
}

bool KvDrawOrderBaseView::onDrawableRebuild(KvGsModel*, KvGiDrawable* drawable) {
  return markDrawableForRebuild(idOf(drawable));
}

// Marks, in each overlay, the first entry that stands for the object or its owner. Properties
// without kRebuildsGraphics are ignored before the object is opened to find its owner.
bool KvDrawOrderBaseView::onPropertyRebuild(KvGsModel*, KvGiObjectId object, const KvRxPropDesc* property) {
  if (!object || !property || !(property->flags() & KvRxPropDesc::kRebuildsGraphics))
    return true;
  // An attribute's change rebuilds the block reference that owns it.
  const KvGiObjectId owner = kvgsDbGetOwner(object);
  overlayContainer().forEach(kKvTrAllOverlaysMask, [object, owner](int, KvGsViewOverlayData& base) {
    auto& data = static_cast<DrawOrderOverlayData&>(base);
    auto entry = std::find_if(data.entries.begin(), data.entries.end(), [object, owner](const DrawOrderEntry& e) {
      return e.id0 == object || (owner && e.id0 == owner);
    });
    // The mark is only ever raised here, so an entry with a stronger mark keeps it.
    if (entry != data.entries.end() && entry->mark < kMarkRebuild)
      entry->mark = kMarkRebuild;
  });
  return true;
}

bool KvDrawOrderBaseView::markDrawableForRebuild(KvGiObjectId id) {
  // Drawables without an id can't be told apart by id0, so none is marked; a search for null could
  // hit an unrelated one.
  if (!id)
    return true;
  overlayContainer().forEach(kKvTrAllOverlaysMask, [id](int, KvGsViewOverlayData& base) {
    auto& data = static_cast<DrawOrderOverlayData&>(base);
    auto entry =
        std::find_if(data.entries.begin(), data.entries.end(), [id](const DrawOrderEntry& e) { return e.id0 == id; });
    if (entry != data.entries.end() && entry->mark < kMarkRebuild)
      entry->mark = kMarkRebuild;
  });
  return true;
}

// --- Items ------------------------------------------------------------------------------------------------------

void KvDrawOrderBaseView::resetOverlayItems() {
  // Drops the items and their memory but keeps the entries in their order, each marked new with an
  // empty range, since their old ranges would point into items that are gone.
  overlayContainer().forEach(kKvTrAllOverlaysMask, [](int, KvGsViewOverlayData& base) {
    auto& data = static_cast<DrawOrderOverlayData&>(base);
    data.items.clear();
    data.items.shrink_to_fit();
    for (DrawOrderEntry& entry : data.entries) {
      entry.mark = kMarkNew;
      entry.start = 0;
      entry.count = 0;
    }
  });
}

// Cuts the entry at position and everything after it, together with their items; position must be
// below the entry count. With 10 items and entries starting at 0, 4 and 7, position 1 gives
// firstChange 4 and removedCount 6, leaving one entry and 4 items. The start is read before the
// resize that destroys its entry, and the splice hook runs last, when the lists are already short.
void KvDrawOrderBaseView::cutEntries(DrawOrderOverlayData& data, int overlay, size_t position) {
  const uint32_t itemCount = static_cast<uint32_t>(data.items.size());
  data.inSync = false;
  // Entries that were never given items start at 0; the cut never reaches past the items there are.
  data.firstChange = std::min(data.entries[position].start, itemCount);
  data.removedCount = itemCount - data.firstChange;
  data.items.resize(data.firstChange);
  data.entries.resize(position);
  onOverlayItemsSpliced(overlay, data.firstChange, data.removedCount, nullptr, 0);
}

// --- Sharing ----------------------------------------------------------------------------------------------------

bool KvDrawOrderBaseView::hasSameOverlayEntries(const KvDrawOrderBaseView* other, const DrawOrderOverlayData* data,
                                                int overlay) const {
  if (!other || !data)
    return false;
  // The sizes are compared first because std::equal below reads as many of their entries as this
  // view has. Order counts too: the same drawables in another sequence are not the same entries.
  const DrawOrderOverlayData* theirs = other->drawOrderData(overlay);
  if (!theirs || theirs->entries.size() != data->entries.size())
    return false;
  // Non-persistent drawables all have id0 null: only the drawable reference tells them apart.
  return std::equal(data->entries.begin(), data->entries.end(), theirs->entries.begin(),
                    [](const DrawOrderEntry& a, const DrawOrderEntry& b) { return a.id0 == b.id0 && a.id1 == b.id1; });
}

// Each root in the overlay needs a node, and both views must draw alike. An overlay with no roots
// of this view passes even when the modes differ.
bool KvDrawOrderBaseView::canShareOverlay(int overlay, const KvDrawOrderBaseView* other) const {
  if (!other)
    return false;
  // Cached graphics serve both views when they draw alike: the same render mode and the same frozen layers.
  const bool drawAlike = other->mode() == mode() && other->frozenLayers() == frozenLayers();
  for (const RootDrawable& holder : rootDrawables()) {
    if (overlayOf(holder.model) != overlay)
      continue;
    if (!getRootNode(holder) || !drawAlike)
      return false;
  }
  return true;
}

void KvDrawOrderBaseView::unshareOverlay(int overlay) {
  // The hook runs while sharedWith still names the other view, and also when the overlay has no
  // data.
  onOverlayShared(overlay, nullptr);
  if (DrawOrderOverlayData* data = drawOrderData(overlay))
    data->sharedWith = nullptr;
}

// Ends sharing in both directions across the device's views: what this view borrows, and what
// others borrow from it. Overlays shared between two other views are left alone.
void KvDrawOrderBaseView::unshareAllOverlays() {
  KvGsBaseVectorizeDevice* device = baseDevice();
  if (!device)
    return;
  for (int i = 0; i < device->numViews(); ++i) {
    auto* view = dynamic_cast<KvDrawOrderBaseView*>(device->viewImplAt(i));
    if (!view)
      continue;
    view->overlayContainer().forEach(kKvTrAllOverlaysMask, [&](int overlay, KvGsViewOverlayData& base) {
      auto& data = static_cast<DrawOrderOverlayData&>(base);
      if (view == this && data.sharedWith) {
        onOverlayShared(overlay, nullptr);
        data.sharedWith = nullptr;
      } else if (view != this && data.sharedWith == this) {
        view->onOverlayShared(overlay, nullptr);
        data.sharedWith = nullptr;
        // A view that loses its source gets its own items announced as one insertion at 0 with
        // nothing removed; with 5 items the hook receives 0, 0, the items and 5.
        view->onOverlayItemsSpliced(overlay, 0, 0, data.items.empty() ? nullptr : data.items.data(),
                                    static_cast<uint32_t>(data.items.size()));
      }
    });
  }
}

// --- Lights -----------------------------------------------------------------------------------------------------

void KvDrawOrderBaseView::turnOnLights() {
  KvDrawOrderBaseVectorizer* vectorizer = acquireVectorizer(0);
  // The guard spans the lights call and is destroyed on leaving the function, also when turning on
  // the lights throws.
  VectorizerThreadGuard guard(*this, vectorizer);
  if (vectorizer)
    vectorizer->turnOnLights();
}

void KvDrawOrderBaseView::turnOnContainerLights(KvDrawOrderBaseVectorizer* vectorizer) {
  if (!vectorizer)
    return;
  for (const RootDrawable& holder : rootDrawables())
    if (auto* container = KvGsContainerNode::cast(getRootNode(holder)))
      container->turnOnLights(*vectorizer);
}
