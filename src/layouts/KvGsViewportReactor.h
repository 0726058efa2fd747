// Keeps a layout's view in step with the viewport it shows: a viewport table record in model space (the tiled
// viewports) or a viewport entity of a paper-space layout. The layout attaches one reactor to the viewport when it
// makes or adopts the view. The database tells the reactor when the viewport is erased or unerased (the view leaves
// the layout and comes back, the same view object, which the reactor holds meanwhile), is about to change and has
// changed (the view takes the viewport's view again; a changed circle zoom regenerates the active view), has had a
// change undone (the view also follows the viewport's on/off state), or leaves memory.
#pragma once

#include <cstdint>

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/KvDbObjectId.h"
#include "kvdb/KvDbObjectReactor.h"
#include "registration/KvGsClassCache.h"

class KvGsLayout;
class KvGsLayoutHelper;
class KvGsView;

class KvGsViewportReactor : public KvDbObjectReactor {
 public:
  KVGS_DECLARE_MEMBERS(KvGsViewportReactor);

  // Filled by the layout that makes the reactor.
  void attachTo(KvGsLayout* layout, KvGsView* view, const KvDbObjectId& viewportId);
  // Takes the reactor off its viewport and lets go of the view; the viewport id stays.
  void detach(KvGsLayout* layout);

  KvGsView* view() const { return m_view; }
  const KvDbObjectId& viewportId() const { return m_viewportId; }
  KvGsView* erasedView() const { return m_erasedView.get(); }
  virtual KvGsLayout* layout() const = 0;

  // Copies the viewport's view mode and view parameters into the view; nothing for a null or erased object or
  // without a view. Throws KvError_NotThatKindOfClass when the object or the view carries no view extension.
  void syncView(const KvDbObject* object);

  void erased(const KvDbObject* object, bool erasing) override;
  void goodbye(const KvDbObject* object) override;
  void openedForModify(const KvDbObject* object) override;
  void modified(const KvDbObject* object) override;
  void modifyUndone(const KvDbObject* object) override;

 protected:
  KvGsViewportReactor() = default;
  // Whether the reactor's layout is the current layout of its surface: only its views are kept in step.
  bool layoutIsCurrent() const;
  // The circle zoom percentage of the watched object, of the kind's class; 0 for another class.
  virtual uint16_t circleSidesOf(const KvDbObject* object) const = 0;
  // Whether the layout's helper is of the kind's helper class.
  virtual bool helperMatches(const KvGsLayoutHelper* helper) const = 0;
  // After the view took the viewport's view: the kind's own steps, then the circle-zoom check.
  virtual void afterModified(const KvDbObject* object) {}
  // Regenerates the active view when the circle zoom changed since openedForModify.
  void checkCircleZoom(const KvDbObject* object);
  // The view follows the viewport entity's on/off state (never hiding the overall view).
  void followOnOff(const KvDbObject* object);

  KvGsLayout* m_layout = nullptr;
  KvGsView* m_view = nullptr;
  KvDbObjectId m_viewportId;
  // The view taken out of the layout while its viewport is erased, held until it comes back or the viewport goes.
  KvSmartPtr<KvGsView> m_erasedView;
  uint16_t m_circleSidesBefore = 0;
};

// The reactor of a tiled viewport (a viewport table record).
class KvGsMSViewportReactor : public KvGsViewportReactor {
 public:
  KVGS_DECLARE_MEMBERS(KvGsMSViewportReactor);
  KvGsLayout* layout() const override { return m_layout; }

 protected:
  uint16_t circleSidesOf(const KvDbObject* object) const override;
  bool helperMatches(const KvGsLayoutHelper* helper) const override;
};

// The reactor of a viewport entity of a paper-space layout (the sheet's overall viewport included).
class KvGsPSViewportReactor : public KvGsViewportReactor {
 public:
  KVGS_DECLARE_MEMBERS(KvGsPSViewportReactor);
  KvGsLayout* layout() const override { return m_layout; }
  KvGsView* pendingView() const { return m_pendingView; }
  // Draws the view that the last change of the current viewport left pending again.
  void refreshPendingView();
  void modifyUndone(const KvDbObject* object) override;

 protected:
  uint16_t circleSidesOf(const KvDbObject* object) const override;
  bool helperMatches(const KvGsLayoutHelper* helper) const override;
  void afterModified(const KvDbObject* object) override;

 private:
  KvGsView* m_pendingView = nullptr;
};

// Pseudo-constructors: the layouts make their reactors by class name.
KvRxObject* createMSViewportReactor();
KvRxObject* createPSViewportReactor();
