// The system transients of a drawing surface: drawables (the surface's cursor, UCS icon and navigation cube, and
// whatever the host registers) that the surface adds again to each device it makes or activates, erases before a
// layout switch, and updates in the views of the shader renderer. The reactor keeps each drawable with the mode and
// flags it was registered with and acts on all of them at once by an action code. It is an editor reactor: the
// surface adds it to the host's editor while the surface lives and removes it before the surface goes; on shader
// windows a change of one of the grid, snap, limits and UCS system variables invalidates the current device, so
// that the next frame draws the grid and the UCS icon anew (classic views recompute both whenever they draw them).
//
// Each drawable is kept once: registering it again replaces its mode and flags, so it can never sit in two maps
// with a stale copy left behind. The actions visit the drawables kept with kTransientInFirstMap first, then the
// others, each group in the order it was kept.
#pragma once

#include <cstdint>
#include <vector>

#include "kvdb/KvEditor.h"
#include "kvgs/KvGsTransientCodes.h"
#include "layouts/KvGsLayoutHost.h"

class KvGiDrawable;
class KvGsView;

// What the reactor's actions call back on its surface.
class KvGsSystemTransientOwner {
 public:
  virtual ~KvGsSystemTransientOwner() = default;
  virtual bool addTransient(KvGiDrawable* drawable, int32_t mode, uint32_t flags) = 0;
  virtual bool eraseTransient(KvGiDrawable* drawable, uint32_t flags) = 0;
  virtual void setTransientView(KvGsView* view, KvGiDrawable* drawable) = 0;
  virtual void setTransientActiveViewOnly(KvGiDrawable* drawable, bool activeOnly) = 0;
  // Whether the surface runs the shader renderer.
  virtual bool isGles2Module() const = 0;
  // Whether the current layout is a paper-space layout.
  virtual bool isPaperSpaceLayout() const { return false; }
  // Invalidates the current device, so that its next frame draws everything again.
  virtual void invalidateCurrentDevice() {}
};

class GsTransientObjectReactor : public KvEditorReactor {
 public:
  explicit GsTransientObjectReactor(KvGsSystemTransientOwner* owner) : m_owner(owner) {}

  // Keeps the drawable with its mode and flags; a drawable kept before is kept again with the new ones. True.
  bool addTransient(KvGiDrawable* drawable, int32_t mode, uint32_t flags);
  // Forgets the drawable. True.
  bool removeTransient(KvGiDrawable* drawable);
  // Acts on every kept drawable; codes above 6 do nothing. True.
  bool update(KvGsSystemTransientAction action);
  // setTransientView (view, drawable) on the owner for every kept drawable. True.
  bool setTransientsView(KvGsView* view);
  // The mode a drawable was kept with; kUnknownMode when it is not kept.
  static constexpr int32_t kUnknownMode = 52;
  int32_t transientMode(const KvGiDrawable* drawable) const;
  // The editor's notice after a system variable was set.
  void onSystemVariableChanged(const wchar_t* name, bool success) override;

  size_t size() const { return m_entries.size(); }
  bool holds(const KvGiDrawable* drawable) const;
  // The mode and flags the drawable was kept with; -1 and 0 when it is not kept.
  int32_t modeOf(const KvGiDrawable* drawable) const;
  uint32_t flagsOf(const KvGiDrawable* drawable) const;
  // The owner goes before the reactor when the editor still holds it; the reactor then calls nothing.
  void forgetOwner() { m_owner = nullptr; }

 private:
  struct Entry {
    KvGiDrawable* drawable;
    int32_t mode;
    uint32_t flags;
  };
  // The entries as they stand, first-map ones first: an action's callbacks may add or remove entries while it runs.
  std::vector<Entry> snapshot() const;
  void reAdd(const Entry& e) const;
  void takeOff(const Entry& e) const;

  KvGsSystemTransientOwner* m_owner;
  // In the order they were kept, which is the order in which they are added again.
  std::vector<Entry> m_entries;
};
