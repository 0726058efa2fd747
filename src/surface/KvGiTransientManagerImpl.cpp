/*
 * Keeps one heap record per drawable and finds it by a linear search on the drawable's address.
 * The editing calls look the record up, merge, trim or replace its viewport and child lists, and
 * report through changed(), which passes the request for a redraw to the owner. An empty viewport
 * list is widened to all the owner's viewports when adding or updating, and means the record's
 * whole list when erasing. The device reads the result through visitEntries, whose spans point
 * straight into the records. Drawables handed over for ownership sit in a second list, which is
 * cleared together with their records.
 */
#include "surface/KvGiTransientManagerImpl.h"

#include <algorithm>

#include "kvbase/gi/KvGiDrawable.h"

namespace {

bool contains(std::span<const uint32_t> ids, uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Takes the listed ids (empty: all) out of the list.
void removeViewports(KvVector<uint32_t>& viewports, std::span<const uint32_t> ids) {
  if (ids.empty()) {
    viewports.clear();
    return;
  }
  for (uint32_t id : ids)
    viewports.remove(id);
}

}  // namespace

KvGiTransientManagerImpl::~KvGiTransientManagerImpl() {
  // Must come before the loop: it searches the records by address and deletes those of owned
  // drawables, so the records still have to be alive. The loop then frees what is left.
  clearOwnedDrawables();
  for (Record* record : m_entries)
    delete record;
}

int32_t KvGiTransientManagerImpl::indexOf(const KvGiDrawable* drawable) const {
  for (int32_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i]->drawable == drawable)
      return i;
  }
  return -1;
}

KvGiTransientManagerImpl::Record* KvGiTransientManagerImpl::recordOf(const KvGiDrawable* drawable) const {
  const int32_t index = indexOf(drawable);
  return index < 0 ? nullptr : m_entries[index];
}

void KvGiTransientManagerImpl::removeAt(int32_t index) {
  delete m_entries[index];
  // Entries behind the index move down by one, so a caller that removes while walking the list has
  // to walk it backwards.
  m_entries.removeAt(index);
}

void KvGiTransientManagerImpl::resolveViewports(std::span<const uint32_t> viewportIds, KvVector<uint32_t>& out) const {
  out.clear();
  if (viewportIds.empty()) {
    // Without an owner an empty request resolves to no viewports at all, since the output was
    // cleared first.
    if (m_owner)
      m_owner->allTransientViewportIds(out);
    return;
  }
  for (uint32_t id : viewportIds)
    out.append(id);
}

void KvGiTransientManagerImpl::changed() {
  if (m_owner)
    m_owner->onTransientsChanged(false);
}

bool KvGiTransientManagerImpl::addTransient(KvGiDrawable* drawable, KvGiTransientDrawingMode mode, int32_t subMode,
                                            std::span<const uint32_t> viewportIds) {
  if (!drawable)
    return false;
  KvVector<uint32_t> viewports(8);
  resolveViewports(viewportIds, viewports);
  Record* record = recordOf(drawable);
  if (!record) {
    record = new Record;
    record->drawable = drawable;
    m_entries.append(record);
  }
  record->mode = mode;
  record->subMode = subMode;
  for (uint32_t id : viewports) {
    // The viewports are merged, not replaced: a record showing in 5 and 7 that is added again for
    // 3 and 5 ends with 5, 7, 3.
    if (!contains(record->viewports.span(), id))
      record->viewports.append(id);
  }
  changed();
  return true;
}

bool KvGiTransientManagerImpl::eraseTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) {
  const int32_t index = indexOf(drawable);
  if (index < 0)
    return false;
  removeViewports(m_entries[index]->viewports, viewportIds);
  // A record showing in 3, 5 and 7 survives an erase for 5 with 3 and 7 left; an erase with an
  // empty list empties it, and the record goes.
  if (m_entries[index]->viewports.isEmpty())
    removeAt(index);
  changed();
  return true;
}

bool KvGiTransientManagerImpl::eraseTransients(KvGiTransientDrawingMode mode, int32_t subMode,
                                               std::span<const uint32_t> viewportIds) {
  bool removed = false;
  // Runs from the back because removeAt shifts the later entries; going forward would skip the one
  // after each removed record.
  for (int32_t i = m_entries.size() - 1; i >= 0; --i) {
    Record* record = m_entries[i];
    if (record->mode != mode || record->subMode != subMode)
      continue;
    removeViewports(record->viewports, viewportIds);
    if (record->viewports.isEmpty()) {
      removeAt(i);
      removed = true;
    }
  }
  if (!removed)
    return false;
  changed();
  return true;
}

void KvGiTransientManagerImpl::updateTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) {
  // Unlike addTransient this overwrites the list: a record showing in 3 and 5 that is updated with
  // 7 shows only in 7.
  if (Record* record = recordOf(drawable))
    resolveViewports(viewportIds, record->viewports);
  changed();
}

bool KvGiTransientManagerImpl::addChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) {
  Record* record = recordOf(parent);
  if (!record)
    return false;
  if (!std::count(record->children.begin(), record->children.end(), child))
    record->children.append(child);
  changed();
  return true;
}

bool KvGiTransientManagerImpl::eraseChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) {
  Record* record = recordOf(parent);
  if (!record)
    return false;
  record->children.remove(child);
  changed();
  return true;
}

void KvGiTransientManagerImpl::replaceChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) {
  Record* record = recordOf(parent);
  if (!record)
    return;
  // Only the first slot is touched: children a, b become c, b when c is given.
  if (record->children.isEmpty())
    record->children.append(child);
  else
    record->children[0] = child;
  changed();
}

KvGiTransientSubModeStatus KvGiTransientManagerImpl::suggestSubMode(KvGiTransientDrawingMode mode,
                                                                    int32_t& subMode) const {
  const auto index = static_cast<int32_t>(mode);
  // Keeps the lookup in kBaseSubModes below within the served modes.
  if (index < 0 || index > static_cast<int32_t>(KvGiTransientDrawingMode::kAllDrawingModes))
    return KvGiTransientSubModeStatus::kNotServed;
  // Returns before a 0 is replaced, so with an empty book the caller's sub-mode 0 stays 0.
  if (m_entries.isEmpty())
    return KvGiTransientSubModeStatus::kFree;
  const int32_t base = kBaseSubModes[index];
  if (subMode == 0) {
    subMode = base;
    return KvGiTransientSubModeStatus::kSuggested;
  }
  // Mode and sub-mode must both match; the same number held under another mode does not count as
  // taken.
  const auto taken = [&](int32_t candidate) {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Record* record) { return record->mode == mode && record->subMode == candidate; });
  };
  if (!taken(subMode))
    return KvGiTransientSubModeStatus::kFree;
  // The first sub-mode from the base up that no entry of the mode holds; there are fewer entries than candidates.
  int32_t candidate = base;
  // With 128 and 129 held in a mode whose base is 128, a request for 129 tries 128, then 129, and
  // settles on 130.
  while (taken(candidate))
    ++candidate;
  subMode = candidate;
  return KvGiTransientSubModeStatus::kSuggested;
}

void KvGiTransientManagerImpl::appendOwnedDrawable(KvGiDrawable* drawable) {
  if (drawable)
    m_owned.append(drawable);
}

void KvGiTransientManagerImpl::clearOwnedDrawables() {
  for (KvGiDrawable* drawable : m_owned) {
    // The record goes before the reference does, because the release may destroy the drawable and
    // the book would then list a dead pointer. No redraw is requested here.
    const int32_t index = indexOf(drawable);
    if (index >= 0)
      removeAt(index);
    // A host that still holds the drawable keeps it alive; the manager's reference goes.
    kvrxRelease(drawable);
  }
  m_owned.clear();
}

void KvGiTransientManagerImpl::visitEntries(const std::function<void(const Entry&)>& visit) const {
  for (const Record* record : m_entries) {
    // The spans borrow the record's storage, so the entry is good only during the visit, and the
    // visitor must not change the book.
    Entry entry;
    entry.mode = record->mode;
    entry.viewportIds = record->viewports.span();
    entry.drawable = record->drawable;
    entry.children = record->children.span();
    visit(entry);
  }
}

std::span<const uint32_t> KvGiTransientManagerImpl::viewportsOf(const KvGiDrawable* drawable) const {
  const Record* record = recordOf(drawable);
  return record ? record->viewports.span() : std::span<const uint32_t>();
}

bool KvGiTransientManagerImpl::modeOf(const KvGiDrawable* drawable, KvGiTransientDrawingMode& mode,
                                      int32_t& subMode) const {
  const Record* record = recordOf(drawable);
  // The caller's mode and sub-mode are left as they were when there is no entry.
  if (!record)
    return false;
  mode = record->mode;
  subMode = record->subMode;
  return true;
}
