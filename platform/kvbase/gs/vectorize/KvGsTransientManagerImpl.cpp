/*
 * Keeps the list of transient drawables and carries each edit of it through to the device's views
 * and transient models. Edits look up the entry by drawable, turn the given viewport numbers into
 * concrete ones with resolve, and invalidate the affected views. Drawables that leave go through
 * three steps whose order matters: collect copies their references, the entry or child is removed,
 * then forget clears them from views and models. The change handler runs last, once the list is
 * consistent again.
 */
#include "kvbase/gs/vectorize/KvGsTransientManagerImpl.h"

#include <algorithm>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/vectorize/KvGiSingleDrawDrawableCache.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

namespace {

// The range is half open: kAllDrawingModes ends the drawing modes and serves only as a wildcard
// when erasing, so no entry can be stored under it.
bool isDrawingMode(KvGiTransientDrawingMode mode) {
  return mode >= KvGiTransientDrawingMode::kMain && mode < KvGiTransientDrawingMode::kAllDrawingModes;
}

bool contains(std::span<const uint32_t> ids, uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

KvGsTransientManagerImpl::~KvGsTransientManagerImpl() = default;

// The result points into m_entries, so it holds only until an entry is added or removed.
KvGsTransientManagerImpl::Entry* KvGsTransientManagerImpl::find(const KvGiDrawable* drawable) {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [drawable](const Entry& entry) { return entry.drawable.get() == drawable; });
  return found == m_entries.end() ? nullptr : &*found;
}

// The sign is tested before the cast because -1 would otherwise turn into 4294967295 and be
// compared as an ordinary number.
bool KvGsTransientManagerImpl::showsIn(const Entry& entry, int32_t viewportId) {
  return viewportId >= 0 && contains(entry.viewportIds, static_cast<uint32_t>(viewportId));
}

// An empty list is expanded at the time of the call, so the entry stores actual numbers and not
// "all". Views of another class or with a negative number are skipped, and a number shared by
// several views is taken once: views numbered 2, -1, 2, 5 give {2, 5}.
std::vector<uint32_t> KvGsTransientManagerImpl::resolve(std::span<const uint32_t> viewportIds) const {
  if (!viewportIds.empty())
    return {viewportIds.begin(), viewportIds.end()};
  std::vector<uint32_t> all;
  for (int i = 0; m_device && i < m_device->numViews(); ++i) {
    const auto* view = dynamic_cast<const KvGsViewImpl*>(m_device->viewAt(i));
    const int32_t id = view ? view->getClientViewInfo().viewportId : -1;
    if (id >= 0 && !contains(all, static_cast<uint32_t>(id)))
      all.push_back(static_cast<uint32_t>(id));
  }
  return all;
}

// An empty list invalidates nothing here, unlike in resolve, so callers pass numbers that are
// already resolved.
void KvGsTransientManagerImpl::invalidateViews(std::span<const uint32_t> viewportIds) const {
  for (int i = 0; m_device && i < m_device->numViews(); ++i) {
    auto* view = dynamic_cast<KvGsViewImpl*>(m_device->viewAt(i));
    const int32_t id = view ? view->getClientViewInfo().viewportId : -1;
    if (id >= 0 && contains(viewportIds, static_cast<uint32_t>(id)))
      view->invalidate();
  }
}

// Children count too, since one drawable can be an entry of its own and also a child of one or
// more other entries.
bool KvGsTransientManagerImpl::listed(const KvGiDrawable* drawable) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [drawable](const Entry& entry) {
    return entry.drawable.get() == drawable ||
           std::any_of(entry.children.begin(), entry.children.end(),
                       [drawable](const KvSmartPtr<KvGiDrawable>& child) { return child.get() == drawable; });
  });
}

void KvGsTransientManagerImpl::collect(const Entry& entry, std::vector<KvSmartPtr<KvGiDrawable>>& gone) {
  gone.push_back(entry.drawable);
  gone.insert(gone.end(), entry.children.begin(), entry.children.end());
}

// Must run after the drawables were taken out of m_entries, because whatever is still listed is
// skipped. The vector is held by value, so its references keep the drawables alive until all views
// and models have been gone through.
void KvGsTransientManagerImpl::forget(std::vector<KvSmartPtr<KvGiDrawable>> gone) const {
  if (!m_device)
    return;
  for (const KvSmartPtr<KvGiDrawable>& drawable : gone) {
    if (listed(drawable.get()))
      continue;
    // The entry and its mode are gone by now, so the model of every drawing mode is searched.
    for (int mode = 0; mode < static_cast<int>(KvGiTransientDrawingMode::kAllDrawingModes); ++mode) {
      KvGsModel* model = m_device->transientModel(static_cast<KvGiTransientDrawingMode>(mode));
      if (!model)
        continue;
      for (int i = 0; i < m_device->numViews(); ++i) {
        auto* view = dynamic_cast<KvGsViewImpl*>(m_device->viewAt(i));
        if (!view)
          continue;
        const auto& roots = view->rootDrawables();
        // Matching the model as well as the drawable ignores a root that the view shows from some
        // other model. The search ends before erase is called, so the root list is not changed
        // while it is being walked.
        const bool shown = std::any_of(roots.begin(), roots.end(), [&](const KvGsViewImpl::RootDrawable& root) {
          return root.drawable.get() == drawable.get() && root.model == model;
        });
        if (shown)
          view->erase(drawable.get());
      }
      auto* base = kvrxCast<KvGsBaseModel>(model);
      if (KvGsNode* node = base ? base->drawableGsNode(drawable.get()) : nullptr)
        base->detach(node);
    }
  }
}

// Adding a drawable again merges viewports: an entry with {1, 2} given {2, 3} ends with {1, 2, 3},
// and all three are invalidated because mode or sub-mode may have changed for the old ones too.
bool KvGsTransientManagerImpl::addTransient(KvGiDrawable* drawable, KvGiTransientDrawingMode mode, int32_t subMode,
                                            std::span<const uint32_t> viewportIds) {
  if (!drawable || !isDrawingMode(mode))
    return false;
  const std::vector<uint32_t> ids = resolve(viewportIds);
  Entry* entry = find(drawable);
  if (!entry) {
    m_entries.push_back({KvSmartPtr<KvGiDrawable>(drawable), mode, subMode, {}, {}});
    entry = &m_entries.back();
  }
  entry->mode = mode;
  entry->subMode = subMode;
  for (uint32_t id : ids)
    if (!contains(entry->viewportIds, id))
      entry->viewportIds.push_back(id);
  invalidateViews(entry->viewportIds);
  changed();
  return true;
}

// The views are invalidated before the numbers are removed; afterwards the entry would no longer
// name the views that have to redraw without the drawable. Taking {2} from {1, 2, 3} leaves {1, 3}
// and returns false.
bool KvGsTransientManagerImpl::takeViewports(Entry& entry, std::span<const uint32_t> viewportIds) const {
  const std::vector<uint32_t> ids = resolve(viewportIds);
  invalidateViews(entry.viewportIds);
  std::erase_if(entry.viewportIds, [&ids](uint32_t id) { return contains(ids, id); });
  return entry.viewportIds.empty();
}

bool KvGsTransientManagerImpl::eraseTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) {
  Entry* entry = find(drawable);
  if (!entry)
    return false;
  if (takeViewports(*entry, viewportIds)) {
    std::vector<KvSmartPtr<KvGiDrawable>> gone;
    collect(*entry, gone);
    // The index comes from the entry's position in the vector's storage; the pointer must not be
    // used after this line.
    m_entries.erase(m_entries.begin() + (entry - m_entries.data()));
    forget(std::move(gone));
  }
  changed();
  return true;
}

// The sub-mode has to match even when the mode is kAllDrawingModes. An entry that loses only some
// viewports stays but still counts as matched, so the result does not tell whether any entry was
// removed.
bool KvGsTransientManagerImpl::eraseTransients(KvGiTransientDrawingMode mode, int32_t subMode,
                                               std::span<const uint32_t> viewportIds) {
  bool matched = false;
  std::vector<KvSmartPtr<KvGiDrawable>> gone;
  std::erase_if(m_entries, [&](Entry& entry) {
    if ((mode != KvGiTransientDrawingMode::kAllDrawingModes && entry.mode != mode) || entry.subMode != subMode)
      return false;
    matched = true;
    if (!takeViewports(entry, viewportIds))
      return false;
    collect(entry, gone);
    return true;
  });
  // Waits until erase_if has finished, since listed walks m_entries, whose elements are being
  // moved during the removal.
  forget(std::move(gone));
  if (matched)
    changed();
  return matched;
}

void KvGsTransientManagerImpl::updateTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) {
  Entry* entry = find(drawable);
  if (!entry)
    return;
  // Both the old and the new set are invalidated: the first so that views dropped from the list
  // lose the drawable, the second so that the current ones draw it.
  invalidateViews(entry->viewportIds);
  entry->viewportIds = resolve(viewportIds);
  invalidateViews(entry->viewportIds);
  // The drawable's graphics are made again wherever they are cached.
  for (int i = 0; m_device && i < m_device->numViews(); ++i)
    if (auto* view = dynamic_cast<KvGsViewImpl*>(m_device->viewAt(i)))
      for (const KvGsViewImpl::RootDrawable& root : view->rootDrawables())
        if (root.drawable.get() == drawable && root.model)
          root.model->onModified(drawable, nullptr);
  changed();
}

// A child already held is not added twice, but the views are still invalidated and the result is
// true. New children go to the end, which keeps the order of the earlier ones.
bool KvGsTransientManagerImpl::addChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) {
  Entry* entry = find(parent);
  if (!entry || !child)
    return false;
  const bool listed = std::any_of(entry->children.begin(), entry->children.end(),
                                  [child](const KvSmartPtr<KvGiDrawable>& held) { return held.get() == child; });
  if (!listed)
    entry->children.emplace_back(child);
  invalidateViews(entry->viewportIds);
  changed();
  return true;
}

bool KvGsTransientManagerImpl::eraseChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) {
  Entry* entry = find(parent);
  if (!entry)
    return false;
  std::vector<KvSmartPtr<KvGiDrawable>> gone;
  std::erase_if(entry->children, [child, &gone](const KvSmartPtr<KvGiDrawable>& held) {
    if (held.get() != child)
      return false;
    // Copies the reference before the element is removed, so the child outlives its place in the
    // list until forget is done.
    gone.push_back(held);
    return true;
  });
  invalidateViews(entry->viewportIds);
  forget(std::move(gone));
  changed();
  return true;
}

void KvGsTransientManagerImpl::replaceChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) {
  Entry* entry = find(parent);
  if (!entry || !child)
    return;
  std::vector<KvSmartPtr<KvGiDrawable>> gone;
  if (entry->children.empty()) {
    entry->children.emplace_back(child);
  } else {
    // If the new child is the same as the old first one, forget finds it still listed and leaves
    // it in place.
    gone.push_back(entry->children.front());
    entry->children.front() = child;
  }
  invalidateViews(entry->viewportIds);
  forget(std::move(gone));
  changed();
}

// Searches upward from the requested value: with 0, 1 and 3 taken, asking for 0 suggests 2. The
// INT32_MAX bound keeps the increment from overflowing; if that last value is taken as well,
// subMode stays unchanged.
KvGiTransientSubModeStatus KvGsTransientManagerImpl::suggestSubMode(KvGiTransientDrawingMode mode,
                                                                    int32_t& subMode) const {
  if (!isDrawingMode(mode))
    return KvGiTransientSubModeStatus::kNotServed;
  const auto taken = [&](int32_t candidate) {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& entry) { return entry.mode == mode && entry.subMode == candidate; });
  };
  if (!taken(subMode))
    return KvGiTransientSubModeStatus::kFree;
  int32_t candidate = subMode;
  while (taken(candidate) && candidate < INT32_MAX)
    ++candidate;
  if (taken(candidate))
    return KvGiTransientSubModeStatus::kNotServed;
  subMode = candidate;
  return KvGiTransientSubModeStatus::kSuggested;
}

// The viewport numbers are gathered while entries are removed and invalidated once at the end;
// repeated numbers do no harm, as each view is only tested for being in the list.
bool KvGsTransientManagerImpl::clearSingleDrawTransients() {
  std::vector<uint32_t> shown;
  std::vector<KvSmartPtr<KvGiDrawable>> gone;
  const size_t before = m_entries.size();
  std::erase_if(m_entries, [&shown, &gone](const Entry& entry) {
    if (!kvrxCast<KvGiSingleDrawDrawableCache>(entry.drawable.get()))
      return false;
    shown.insert(shown.end(), entry.viewportIds.begin(), entry.viewportIds.end());
    collect(entry, gone);
    return true;
  });
  invalidateViews(shown);
  forget(std::move(gone));
  return m_entries.size() != before;
}
