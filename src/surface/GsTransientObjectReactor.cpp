// The surface's system transients.
#include "surface/GsTransientObjectReactor.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

namespace {

// The system variables that shape the grid and the UCS icon.
constexpr const wchar_t* kWatchedVariables[] = {L"GRIDSTYLE", L"GRIDMODE", L"GRIDDISPLAY", L"GRIDMAJOR", L"GRIDUNIT",
                                                L"LIMMAX",    L"LIMMIN",   L"SNAPANG",     L"SNAPSTYL",  L"UCS"};
// The flag bit that lets a drawable of the second map be re-added, not restricted, after the active view changed.
constexpr uint32_t kTransientReAddOnViewChange = 0x20;
constexpr int32_t kNaviCubeMode = static_cast<int32_t>(KvGsTransientMode::kNaviCube);

bool equalsIgnoringCase(std::wstring_view a, std::wstring_view b) {
  // The lengths must be compared first, because std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

}  // namespace

// Returns a copy, so the loops over it stay valid if a call into the owner changes m_entries.
// Entries of the first map come first and each group keeps its order of registration: A (second),
// B (first), C (second) gives B, A, C.
std::vector<GsTransientObjectReactor::Entry> GsTransientObjectReactor::snapshot() const {
  std::vector<Entry> out;
  out.reserve(m_entries.size());
  for (bool first : {true, false})
    for (const Entry& e : m_entries)
      if (((e.flags & kTransientInFirstMap) != 0) == first)
        out.push_back(e);
  return out;
}

// The system flag is added for this call only. It keeps the surface from registering the drawable
// again, which would overwrite the stored mode and flags with those of the call.
void GsTransientObjectReactor::reAdd(const Entry& e) const {
  m_owner->addTransient(e.drawable, e.mode, e.flags | kTransientSystem);
}

// With the system flag the surface removes the drawable from the layout but does not unregister
// it, so the entry stays and can be added again later.
void GsTransientObjectReactor::takeOff(const Entry& e) const { m_owner->eraseTransient(e.drawable, kTransientSystem); }

// A drawable that is not registered gives kUnknownMode here, while modeOf() answers -1 for it.
int32_t GsTransientObjectReactor::transientMode(const KvGiDrawable* drawable) const {
  return holds(drawable) ? modeOf(drawable) : kUnknownMode;
}

// Reacts only to a successful change and only with the shader module. The names are compared
// without regard to case, and one match invalidates the device once.
void GsTransientObjectReactor::onSystemVariableChanged(const wchar_t* name, bool success) {
  if (!success || !name || !*name || !m_owner || !m_owner->isGles2Module())
    return;
  for (const wchar_t* watched : kWatchedVariables) {
    if (equalsIgnoringCase(name, watched)) {
      m_owner->invalidateCurrentDevice();
      return;
    }
  }
}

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

// A drawable has one entry at most, found by its address. Adding it again replaces mode and flags
// but keeps its place, and so its turn in snapshot().
bool GsTransientObjectReactor::addTransient(KvGiDrawable* drawable, int32_t mode, uint32_t flags) {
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

// Answers true also for a drawable that was never registered.
bool GsTransientObjectReactor::removeTransient(KvGiDrawable* drawable) {
  std::erase_if(m_entries, [drawable](const Entry& e) { return e.drawable == drawable; });
  return true;
}

// The result is true in every case, also without an owner. Outside the shader module only
// kReAddAll and kEraseAll do anything; the other actions leave at their shader test.
bool GsTransientObjectReactor::update(KvGsSystemTransientAction action) {
  if (!m_owner)
    return true;
  const bool shader = m_owner->isGles2Module();
  switch (action) {
    case KvGsSystemTransientAction::kReAddAll:
      // Nothing is taken off first here, unlike the actions below that move drawables to a new
      // active view.
      for (const Entry& e : snapshot())
        reAdd(e);
      break;
    case KvGsSystemTransientAction::kReAddSecondMap:
      if (!shader)
        break;
      for (const Entry& e : snapshot()) {
        if (!(e.flags & kTransientInFirstMap))
          reAdd(e);
      }
      break;
    case KvGsSystemTransientAction::kPlaceDecorations:
      // The active view changed: the first map follows by being added again; of the second, the navigation cube
      // of a paper-space layout shows in every view, the others stay with the active view unless they ask to be
      // added again.
      if (!shader)
        break;
      for (const Entry& e : snapshot()) {
        if (e.flags & kTransientInFirstMap) {
          takeOff(e);
          reAdd(e);
        } else if (e.mode == kNaviCubeMode && m_owner->isPaperSpaceLayout()) {
          // False lifts the restriction, so the cube shows in all views; the next branch passes
          // true to tie a drawable to the active view. Neither of them removes the drawable from
          // the layout.
          m_owner->setTransientActiveViewOnly(e.drawable, false);
        } else if (!(e.flags & kTransientReAddOnViewChange)) {
          m_owner->setTransientActiveViewOnly(e.drawable, true);
        } else {
          takeOff(e);
          reAdd(e);
        }
      }
      break;
    case KvGsSystemTransientAction::kUpdateInActiveView:
    case KvGsSystemTransientAction::kUpdateInEveryView:
      if (!shader)
        break;
      // The two actions share this loop and differ only in the flag: true for the active view
      // alone, false for every view.
      for (const Entry& e : snapshot())
        m_owner->setTransientActiveViewOnly(e.drawable, action == KvGsSystemTransientAction::kUpdateInActiveView);
      break;
    case KvGsSystemTransientAction::kEraseAll:
      // Only the layout loses the drawables. The entries remain registered, so a later kReAddAll
      // brings them back.
      for (const Entry& e : snapshot())
        takeOff(e);
      break;
    case KvGsSystemTransientAction::kDecorationsOwn:
      // The second map's drawables in the active view again: shader-top ones shown everywhere, the others re-added.
      if (!shader)
        break;
      for (const Entry& e : snapshot()) {
        if (e.flags & kTransientInFirstMap)
          continue;
        // A shader-top drawable stays in the layout and only loses its restriction; the rest are
        // removed and added anew with their stored mode and flags.
        if (e.flags & kTransientShaderTop) {
          m_owner->setTransientActiveViewOnly(e.drawable, false);
        } else {
          takeOff(e);
          reAdd(e);
        }
      }
      break;
    default:
      break;
  }
  return true;
}

// Passes the view on for every registered drawable, those of the first map before the others.
// Without an owner there is nothing to pass and the answer is still true.
bool GsTransientObjectReactor::setTransientsView(KvGsView* view) {
  if (!m_owner)
    return true;
  for (const Entry& e : snapshot())
    m_owner->setTransientView(view, e.drawable);
  return true;
}
