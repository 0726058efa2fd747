// The surface's system transients.
#include "surface/GsTransientObjectReactor.h"

#include <algorithm>

bool GsTransientObjectReactor::holds(const KvGiDrawable* drawable) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [drawable](const Entry& e) { return e.drawable == drawable; });
}

int32_t GsTransientObjectReactor::modeOf(const KvGiDrawable* drawable) const {
  for (const Entry& e : m_entries)
    if (e.drawable == drawable)
      return e.mode;
  return -1;
}

uint32_t GsTransientObjectReactor::flagsOf(const KvGiDrawable* drawable) const {
  for (const Entry& e : m_entries)
    if (e.drawable == drawable)
      return e.flags;
  return 0;
}

bool GsTransientObjectReactor::add(KvGiDrawable* drawable, int32_t mode, uint32_t flags) {
  for (Entry& e : m_entries) {
    if (e.drawable == drawable) {
      e.mode = mode;
      e.flags = flags;
      return true;
    }
  }
  m_entries.push_back({drawable, mode, flags});
  return true;
}

bool GsTransientObjectReactor::remove(KvGiDrawable* drawable) {
  std::erase_if(m_entries, [drawable](const Entry& e) { return e.drawable == drawable; });
  return true;
}

bool GsTransientObjectReactor::act(KvGsSystemTransientAction action) {
  if (!m_owner)
    return true;
  const bool shader = m_owner->isGles2Module();
  switch (action) {
    case KvGsSystemTransientAction::kReAddAll:
      for (const Entry& e : snapshot())
        m_owner->addTransient(e.drawable, e.mode, e.flags | kTransientSystem);
      break;
    case KvGsSystemTransientAction::kReAddSecondMap:
      if (!shader)
        break;
      for (const Entry& e : snapshot()) {
        if (!(e.flags & kTransientInFirstMap))
          m_owner->addTransient(e.drawable, e.mode, e.flags | kTransientSystem);
      }
      break;
    case KvGsSystemTransientAction::kUpdateInActiveView:
    case KvGsSystemTransientAction::kUpdateInEveryView:
      if (!shader)
        break;
      for (const Entry& e : snapshot())
        m_owner->updateTransientDrawable(e.drawable, action == KvGsSystemTransientAction::kUpdateInActiveView);
      break;
    case KvGsSystemTransientAction::kEraseAll:
      for (const Entry& e : snapshot())
        m_owner->eraseTransient(e.drawable, kTransientSystem);
      break;
    // The decorations place themselves; the surface keeps none of its own here.
    case KvGsSystemTransientAction::kPlaceDecorations:
    case KvGsSystemTransientAction::kDecorationsOwn:
    default:
      break;
  }
  return true;
}

bool GsTransientObjectReactor::updateAll(KvGsView* view) {
  if (!m_owner)
    return true;
  for (const Entry& e : snapshot())
    m_owner->updateTransientViews(view, e.drawable);
  return true;
}
