// The graphics a drawing surface keeps for one layout of its drawing: the device that draws the layout into the
// surface's window, the layout helper that holds the layout's views and graphics model, and the graphics context.
// The surface keeps several; only its current one draws, so nearly every operation first checks that the layout is
// complete, current and not already inside an update or regeneration of its own (the guard).
//
// Two kinds: the model-space layout (KvGsModelSpaceLayout.h), whose views show the tiled viewports, and the
// paper-space layout. Definitions: KvGsLayout.cpp (creation, release, suspension, lookups), KvGsLayoutUpdate.cpp
// (update, regeneration, invalidation, views and transients).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/rx/KvRxObject.h"
#include "views/KvGsTransientRecord.h"
#include "kvdb/KvDbObjectId.h"
#include "registration/KvGsClassCache.h"

class KvGiDrawable;
class KvGiGraphicContext;
class KvGiRasterImage;
struct KvGsImageRegion;
class KvGsBaseDevice;
class KvGsTransientDevice;
class KvGsLayoutHost;
class KvGsLayoutHelper;
class KvGsBaseModule;
class KvGsView;
class KvixGsModel;
class KvDbObject;
class KvGsLayoutReactor;
class KvGsViewportReactor;

class KvGsLayout : public KvRxObject, public KvGsTransientOwner {
 public:
  KVGS_DECLARE_MEMBERS(KvGsLayout);

  // A new layout of the database's current layout, inserted at the front of the surface's layouts (it becomes
  // current) when the surface has a database. Null when no device, helper or context can be made.
  static KvGsLayout* createForSurface(KvGsLayoutHost* surface);
  // A new layout of the database's layout with that id, appended to the surface's layouts (cached, not current) when
  // the surface has a database. Null for a null id or surface, an id that opens nothing, a layout without a block,
  // a paper-space block that is not the database's current one, or when no device, helper or context can be made.
  // Throws KvError_NotThatKindOfClass when the id is no layout.
  static KvGsLayout* createForLayout(const KvDbObjectId& layoutId, KvGsLayoutHost* surface);

  ~KvGsLayout() override;

  // The surface lets go of the layout for good (or goes itself): the model leaves the layout's device and surface,
  // the reactors leave the database, and the layout, no longer complete, does nothing more. Whoever still holds the
  // layout holds an inert one.
  void leaveSurface();

  // Complete: surface, context, helper and device are all set. The guard adds not busy and current.
  bool isComplete() const { return m_surface && m_context && m_helper && m_device; }
  bool isCurrent() const;
  bool passesGuard() const { return m_busy == 0 && isComplete() && isCurrent(); }

  KvGsLayoutHost* surface() const { return m_surface; }
  KvGiGraphicContext* context() const { return m_context; }
  KvGsLayoutHelper* helper() const { return m_helper; }
  KvGsBaseDevice* device() const { return m_device; }
  // The device's own transient face when it is no classic device (the shader renderer's), else null.
  KvGsTransientDevice* transientDevice() const;
  bool isShader() const { return m_shader; }
  // The layout helper's graphics model as the module's model; null otherwise.
  KvixGsModel* model() const;
  KvDbObjectId layoutId() const;
  std::wstring layoutName() const;

  // Operations shared by both kinds.
  virtual void onSize(const KvGsDCRect& rect);
  virtual bool regenAll(bool notify);
  virtual bool regenView(KvGsView* view);
  virtual bool refresh();
  // Only transients changed: the device draws them again over its views' kept pictures; false when it cannot and
  // a refresh must follow.
  bool redrawTransients();
  virtual bool updateView(KvGsView* view);
  virtual void refreshDrawable(KvGiDrawable* drawable, uint32_t flags, bool geometryOnly);
  virtual void invalidate(const KvGsDCRect* rect);
  virtual void update(KvGsDCRect* rect);
  virtual void updateScreen();
  virtual void invalidateAndUpdate();
  // Draws the rectangle (null: everything) again through the device, while the layout is complete and current.
  void displayScreen(KvGsDCRect* rect);
  // Fills the device with its background colour, while the layout is complete and current; arg goes to the device.
  void fillScreen(intptr_t arg);
  // Extents of the layout's cached graphics; false when there are none.
  virtual bool computeExtents(KvGeExtents3d& extents) const { return false; }
  // Writes the drawing extents back into the database.
  virtual bool storeExtents() { return false; }
  virtual bool syncBackground() { return false; }
  virtual void applyBackground(bool flag) = 0;
  virtual uint32_t backgroundColor() const;
  virtual void setActiveView(KvGsView* view) = 0;
  virtual KvDbObjectId viewportIdAtPoint(double x, double y) const = 0;
  // Every viewport under the point, topmost first; the model-space layout has one at most.
  virtual std::vector<KvDbObjectId> viewportIdsAtPoint(double x, double y) const;
  // A view for a viewport that the database added (a tiled viewport record or a viewport entity of the kind's
  // class); null for anything else.
  virtual KvGsView* addViewForViewport(const KvDbObject* viewport) = 0;
  // Takes a view out of the layout with its viewport reactor; the active view stays active unless it is the one
  // that goes, when the helper's first remaining view becomes active.
  void eraseView(KvGsView* view);
  bool activateViewportById(const KvDbObjectId& viewportId);
  bool activateViewportAtPoint(double x, double y) { return activateViewportById(viewportIdAtPoint(x, y)); }
  KvDbObjectId activeViewportId() const;
  bool activateView(KvGsView* view);
  KvGsView* activeView() const override;
  KvGsView* overallView() const override { return nullptr; }
  KvGsView* innerActiveView() const override { return nullptr; }
  virtual void refreshViewBorders() = 0;
  // Runs once the layout's views exist: marks the active one; false fails the layout's creation.
  virtual bool installViewportReactors() = 0;
  virtual void setBorderSettings(int32_t activeWeight, int32_t lockedWeight, int32_t lockedColorIndex);
  virtual void refreshViewBorder(KvGsView* view) {}
  // The extents that the active view recorded for the layout's block; false when it recorded none.
  virtual bool layoutBlockNodeQuery(KvGeExtents3d& extents) const;
  virtual void onActiveViewChanged(KvGsView* newView, KvGsView* oldView) {}
  // The views that transient drawables go to, chosen by flags.
  virtual std::vector<KvGsView*> selectViews(uint32_t flags) const = 0;
  // Transient drawables routed to the device. Drawn at once in the views that flags choose (flags bit 0: the active
  // view only), or in the active view; false when the drawable is a block begin or end marker, no view is chosen
  // or the layout cannot draw now.
  bool drawTransientInDevice(KvGiDrawable* drawable, int32_t kind, uint32_t flags);
  bool drawTransientInActiveView(KvGiDrawable* drawable, int32_t kind, uint32_t flags);
  // Kept in the device's transient lists for the views that flags choose, drawn at every redraw; false when no
  // view is chosen.
  bool addTransient(KvGiDrawable* drawable, int32_t kind, uint32_t flags);
  // Out of the device's transient lists; false without a device.
  bool removeTransient(KvGiDrawable* drawable);
  // Shader devices only: a transient drawable changed in one view, or in the active view or every view.
  void setTransientView(KvGsView* view, KvGiDrawable* drawable);
  // Pictures of the layout as new images (the caller releases them), null when none could be made: a copy of the
  // window's picture, and the layout drawn again at the descriptor's size (with the background, zoomed to the
  // region, for renderToImage). Only classic layouts draw into images. renderToImage throws
  // KvError_NotThatKindOfClass for a device context that is not the database's.
  KvGiRasterImage* copyScreenToImage(int32_t x, int32_t y, int32_t width, int32_t height) const;
  KvGiRasterImage* snapshotImage(const KvGiRasterImage* descriptor);
  KvGiRasterImage* renderToImage(const KvGiRasterImage* descriptor, uint32_t background, const KvGsImageRegion* region);
  // The device's operations of the same names; false without a device.
  bool clearSingleDrawTransients();
  bool clearSingleRedrawTransients();
  void setTransientActiveViewOnly(KvGiDrawable* drawable, bool activeOnly);
  virtual KvGsView* viewForViewportNumber(int32_t number) const { return nullptr; }
  // The view that shows a viewport record; null when none.
  KvGsView* viewForViewport(const KvDbObjectId& viewportId) const;
  // The index of the reactor that watches the viewport; -1 when none.
  int32_t reactorIndexOfViewport(const KvDbObjectId& viewportId) const;
  const std::vector<KvGsViewportReactor*>& viewportReactors() const { return m_viewportReactors; }
  KvGsLayoutReactor* layoutReactor() const { return m_layoutReactor; }
  void setOption(uint16_t value);
  virtual bool isPaperSpace() const { return false; }
  // The cursor drawable and the view it is drawn in go to the device; updateCursor draws it there at once on
  // classic windows and asks the views of a shader window to draw it again.
  void setCursor(KvGiDrawable* cursor, KvGsView* view);
  void updateCursor();
  void setFadingEntity(bool on);
  // Whether the layout skips the surface's immediate update right now.
  virtual bool vetoUpdate() const { return false; }
  // What the model-space helper says lies at the window's device pixel (x, y): above 0 where no drawing cursor
  // shows (KvGsModelLayoutHelper::pointQuery); 0 for every other kind of layout.
  virtual int32_t modelLayoutPointQuery(int32_t x, int32_t y) const { return 0; }

  // The extents of a block record's graphics node in this layout's model, as the active view drew them; false
  // when the block has no node or drew nothing valid.
  bool blockExtents(const KvDbObjectId& blockId, KvGeExtents3d& extents, bool real) const;
  // Loads the plot-style table that the layout shows (or plots, while the context generates a plot) into the
  // context, found by name through the host; false, with the context left without a table, when the layout shows
  // none or it is not found.
  bool applyPlotStyleTable();
  // Cuts the links between the model's nodes and their drawables while the layout stays cached but not shown.
  bool suspendModelGraphics();
  void setModelNotify(bool on);
  bool isModelNotifyEnabled() const;
  void setDragDrawing(bool on) { m_dragDrawing = on; }
  bool isDragDrawing() const { return m_dragDrawing; }

 protected:
  KvGsLayout() = default;
  void resetContext() const;
  // Watches the viewport that a view shows with a reactor of the layout's kind.
  void watchViewport(KvGsView* view, const KvDbObjectId& viewportId);

  int32_t m_activeBorderWeight = 5;
  int32_t m_lockedBorderWeight = 5;
  int32_t m_lockedBorderColorIndex = 0;

 private:
  // Open regeneration (bit 0) and update (bit 1) scopes.
  enum Busy : uint32_t { kRegenerating = 0x1, kUpdating = 0x2 };
  class Scope;

  bool setupViews(const KvDbObjectId& layoutId);
  // Steps shared by both creations once the helper and the views exist: the model's device and surface, the
  // background, borders, size and plot styles, and the layout reactor on the object that carries the viewports.
  void finishCreation();
  void releaseReactors();
  void touchLinetypeScale();

  KvGsBaseModule* m_module = nullptr;
  KvGsLayoutHost* m_surface = nullptr;
  KvGiGraphicContext* m_context = nullptr;               // kept alive by the device as its user context
  KvGsLayoutHelper* m_helper = nullptr;                  // owned: holds the views and the model, wraps the device
  KvGsBaseDevice* m_device = nullptr;                    // owned
  KvGsLayoutReactor* m_layoutReactor = nullptr;          // one reference
  std::vector<KvGsViewportReactor*> m_viewportReactors;  // one reference each
  uint32_t m_busy = 0;
  bool m_dragDrawing = false;
  bool m_forceInvalidate = false;
  bool m_shader = true;
};
