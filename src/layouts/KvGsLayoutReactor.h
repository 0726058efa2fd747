// The two reactors that connect a surface's layouts to changes in the drawing database.
//
// KvGsLayoutReactor, one per layout, watches the object that carries the layout's viewports (the viewport table for
// model space, the layout object for a paper-space layout): viewports added there get views, and a change of the
// current viewport activates its view.
//
// KvGsLayoutManagerReactor, one per surface, watches the database's layout manager: a created layout gets a cached
// layout object, a layout about to be removed leaves the surface, and a layout switch activates the switched-to
// layout (made now when the surface caches none).
#pragma once

#include "kvdb/KvDbObjectId.h"
#include "kvdb/KvDbObjectReactor.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "registration/KvGsClassCache.h"

class KvGsLayout;
class KvGsLayoutHost;

class KvGsLayoutReactor : public KvDbObjectReactor {
 public:
  KVGS_DECLARE_MEMBERS(KvGsLayoutReactor);
  ~KvGsLayoutReactor() override;

  // Watches target for owner: opened for write (erased objects too) and given the reactor; without an object that
  // opens the target stays null.
  void attach(KvGsLayout* owner, const KvDbObjectId& target);
  // Takes the reactor off its target and forgets its owner.
  void detach();
  KvGsLayout* owner() const { return m_owner; }
  const KvDbObjectId& target() const { return m_target; }
  const KvDbObjectId& lastActiveViewport() const { return m_lastActiveViewport; }

  void erased(const KvDbObject* object, bool erasing) override;
  void goodbye(const KvDbObject* object) override;
  void openedForModify(const KvDbObject* object) override;
  void modified(const KvDbObject* object) override;

 private:
  void viewportTableModified(const KvDbObject& table);
  void layoutModified(const KvDbObject& layout);
  void followCurrentViewport(const KvDbObjectId& current);

  KvGsLayout* m_owner = nullptr;
  KvDbObjectId m_target;
  KvDbObjectId m_lastActiveViewport;
};

class KvGsLayoutManagerReactor : public KvDbLayoutManagerReactor {
 public:
  KVGS_DECLARE_MEMBERS(KvGsLayoutManagerReactor);

  void setSurface(KvGsLayoutHost* surface) { m_surface = surface; }
  KvGsLayoutHost* surface() const { return m_surface; }

  void layoutCreated(const wchar_t* name, const KvDbObjectId& layoutId) override;
  void layoutToBeRemoved(const wchar_t* name, const KvDbObjectId& layoutId) override;
  void layoutSwitched(const wchar_t* name, const KvDbObjectId& layoutId) override;

 private:
  // The surface is set, has a database, and the layout id is valid and of that database.
  bool concerns(const KvDbObjectId& layoutId) const;

  KvGsLayoutHost* m_surface = nullptr;
};

// The pseudo-constructors of the runtime classes.
KvRxObject* createLayoutReactor();
KvRxObject* createLayoutManagerReactor();
