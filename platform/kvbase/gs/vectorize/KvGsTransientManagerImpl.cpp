#include "kvbase/gs/vectorize/KvGsTransientManagerImpl.h"

#include <algorithm>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/vectorize/KvGiSingleDrawDrawableCache.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

namespace {

bool isDrawingMode(KvGiTransientDrawingMode mode) {
  return mode >= KvGiTransientDrawingMode::kMain && mode < KvGiTransientDrawingMode::kAllDrawingModes;
}

bool contains(std::span<const uint32_t> ids, uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

KvGsTransientManagerImpl::~KvGsTransientManagerImpl() = default;

KvGsTransientManagerImpl::Entry* KvGsTransientManagerImpl::find(const KvGiDrawable* drawable) {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [drawable](const Entry& entry) { return entry.drawable.get() == drawable; });
  return found == m_entries.end() ? nullptr : &*found;
}

bool KvGsTransientManagerImpl::showsIn(const Entry& entry, int32_t viewportId) {
  return viewportId >= 0 && contains(entry.viewportIds, static_cast<uint32_t>(viewportId));
}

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

void KvGsTransientManagerImpl::invalidateViews(std::span<const uint32_t> viewportIds) const {
  for (int i = 0; m_device && i < m_device->numViews(); ++i) {
    auto* view = dynamic_cast<KvGsViewImpl*>(m_device->viewAt(i));
    const int32_t id = view ? view->getClientViewInfo().viewportId : -1;
    if (id >= 0 && contains(viewportIds, static_cast<uint32_t>(id)))
      view->invalidate();
  }
}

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
  return true;
}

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
  if (takeViewports(*entry, viewportIds))
    m_entries.erase(m_entries.begin() + (entry - m_entries.data()));
  return true;
}

bool KvGsTransientManagerImpl::eraseTransients(KvGiTransientDrawingMode mode, int32_t subMode,
                                               std::span<const uint32_t> viewportIds) {
  bool matched = false;
  std::erase_if(m_entries, [&](Entry& entry) {
    if ((mode != KvGiTransientDrawingMode::kAllDrawingModes && entry.mode != mode) || entry.subMode != subMode)
      return false;
    matched = true;
    return takeViewports(entry, viewportIds);
  });
  return matched;
}

void KvGsTransientManagerImpl::updateTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) {
  Entry* entry = find(drawable);
  if (!entry)
    return;
  invalidateViews(entry->viewportIds);
  entry->viewportIds = resolve(viewportIds);
  invalidateViews(entry->viewportIds);
  // The drawable's graphics are made again wherever they are cached.
  for (int i = 0; m_device && i < m_device->numViews(); ++i)
    if (auto* view = dynamic_cast<KvGsViewImpl*>(m_device->viewAt(i)))
      for (const KvGsViewImpl::RootDrawable& root : view->rootDrawables())
        if (root.drawable.get() == drawable && root.model)
          root.model->onModified(drawable, nullptr);
}

bool KvGsTransientManagerImpl::addChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) {
  Entry* entry = find(parent);
  if (!entry || !child)
    return false;
  const bool listed = std::any_of(entry->children.begin(), entry->children.end(),
                                  [child](const KvSmartPtr<KvGiDrawable>& held) { return held.get() == child; });
  if (!listed)
    entry->children.emplace_back(child);
  invalidateViews(entry->viewportIds);
  return true;
}

bool KvGsTransientManagerImpl::eraseChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) {
  Entry* entry = find(parent);
  if (!entry)
    return false;
  std::erase_if(entry->children, [child](const KvSmartPtr<KvGiDrawable>& held) { return held.get() == child; });
  invalidateViews(entry->viewportIds);
  return true;
}

void KvGsTransientManagerImpl::replaceChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) {
  Entry* entry = find(parent);
  if (!entry || !child)
    return;
  if (entry->children.empty())
    entry->children.emplace_back(child);
  else
    entry->children.front() = child;
  invalidateViews(entry->viewportIds);
}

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

bool KvGsTransientManagerImpl::clearSingleDrawTransients() {
  std::vector<uint32_t> shown;
  const size_t before = m_entries.size();
  std::erase_if(m_entries, [&shown](const Entry& entry) {
    if (!kvrxCast<KvGiSingleDrawDrawableCache>(entry.drawable.get()))
      return false;
    shown.insert(shown.end(), entry.viewportIds.begin(), entry.viewportIds.end());
    return true;
  });
  invalidateViews(shown);
  return m_entries.size() != before;
}
