// The module's side of one host view window: the window and its client rectangle, the layouts of the window's
// drawing (entry 0 the current one, the others cached graphics of recently shown layouts), and the update, redraw
// and drag entries through which the host makes the window's picture current. The graphics manager of the window
// creates the surface, attaches it to the window, and detaches and releases it when the manager goes.
//
// Definitions by concern: KvGsDrawingSurface.cpp (construction, window, forwarding operations),
// DrawingSurfaceLayouts.cpp (layout array, cache policy, activation), DrawingSurfaceUpdate.cpp (updates, redraw
// requests, drag bracket), DrawingSurfaceTransients.cpp (transient drawables and the system transients).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "surface/GsTransientObjectReactor.h"
#include "surface/KvGiTransientManagerImpl.h"
#include "surface/KvGsLayoutCachePolicy.h"
#include "surface/KvGsVectorMap.h"
#include "views/KvGsViewDecorations.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/KvDbObject.h"
#include "kvgs/IKvixDrawingSurface.h"
#include "layouts/KvGsLayoutHost.h"

class KvixGraphicsManager;
class KvGsLayout;
class KvGsSlideSink;
class KvGsBaseDevice;
class KvGsViewImpl;

class KvGsDrawingSurface final : public KvGsLayoutHost,
                                 public IKvixGsModifiedMarker,
                                 public KvGsSystemTransientOwner,
                                 public KvGsTransientManagerOwner,
                                 public KvGsScreenLensOwner {
 public:
  // owner is the window's graphics manager (not owned); shaderModule tells whether it runs the shader renderer.
  KvGsDrawingSurface(KvixGraphicsManager* owner, bool shaderModule);
  KvGsDrawingSurface(const KvGsDrawingSurface&) = delete;
  KvGsDrawingSurface& operator=(const KvGsDrawingSurface&) = delete;

  // Takes the window's device context and client rectangle and creates the first layout of the database's current
  // layout. Does nothing unless both are given.
  void attachWindow(void* window, KvDbDatabase* database);
  // The owner switched modules: every layout goes and the first one is made again with the new module's device.
  // The host's draw hooks survive.
  void recreateDevice(bool shaderModule);
  KvixGraphicsManager* owner() const { return m_owner; }

  // Layout array.
  KvGsLayout* findLayout(const std::wstring& name, const KvDbObjectId& layoutId) const override;
  bool removeLayout(const std::wstring& name, const KvDbObjectId& layoutId) override;
  // The block table record of a layout, held open for read; null when the id or its block opens nothing. Throws
  // KvError_NotThatKindOfClass when the id is no layout.
  KvDbObjectPtr openLayoutBlockRecord(const KvDbObjectId& layoutId) const override;
  // Makes the named layout (or the one with the id) current; the cache policy decides what stays of the others.
  void activateLayout(const std::wstring& name, const KvDbObjectId& layoutId) override;
  // For layouts made outside the surface (the layout-manager reactor): current goes first, cached ones last.
  void insertLayoutAtFront(KvGsLayout* layout) override;
  void appendLayout(KvGsLayout* layout) override;
  uint8_t layoutOption() const override { return m_layoutOption; }
  // The reactor on the database's layout manager while the surface is attached; null otherwise.
  KvRxObject* layoutManagerReactor() const { return m_layoutManagerReactor; }
  int32_t numLayouts() const { return static_cast<int32_t>(m_layouts.size()); }
  KvGsLayout* layoutAt(int32_t index) const;
  // Where the cache policy reads the free physical memory; tests put their own reading here.
  void setFreeMemoryReader(KvFreeMemoryReader reader) { m_freeMemory = reader; }

  // The border settings every new layout gets.
  int32_t activeBorderWeight() const override { return m_activeBorderWeight; }
  int32_t lockedBorderWeight() const override { return m_lockedBorderWeight; }
  int32_t lockedBorderColorIndex() const override { return m_lockedBorderColorIndex; }
  int32_t pendingRedrawLevel() const { return m_pendingRedrawLevel; }
  int32_t postedRedraws() const { return m_postedRedraws; }
  // Redraws the rectangle (null: the whole window) of the current layout with every two-dimensional record that
  // the device plays also written to the slide. True on shader windows, which record no slides; false for a null
  // slide, a disabled surface or one without a layout.
  bool showSlide(KvGsSlideSink* slide, KvGsDCRect* rect);
  // Called by the transient manager after it changed (dropOwned: it drops the drawables it owns first).
  bool onTransientsChanged(bool dropOwned) override;
  void allTransientViewportIds(KvVector<uint32_t>& ids) const override;
  // The classic windows' own transient manager (shader windows use their device's).
  KvGiTransientManagerImpl& ownTransientManager() { return m_transients; }
  // Takes over one reference to an image laid over a view (already added to transientManager()); the surface
  // drops it with the other owned drawables.
  void adoptTransientImage(KvGiDrawable* image);
  // Drops the owned drawables: before layout switches, safe zooms and pans, transient resets and at the end.
  void dropOwnedTransients();

  // IKvixDrawingSurface.
  void setClientRect(const KvGsDCRect& rect) override;
  // In the host's bottom-up form, as the host gave it.
  KvGsDCRect getClientRect() const override { return m_clientRect.bottomUp(); }
  bool regenView(KvGsView* view) override;
  bool regenAll(bool notify) override;
  bool resetTransients() override;
  bool refresh() override;
  void refreshDrawable(KvGiDrawable* drawable, uint32_t flags, bool geometryOnly) override;
  void invalidateExtents(const KvGeExtents3d& extents) override;
  void invalidateRect(const KvGsDCRect* rect) override;
  void update(KvGsDCRect* rect, bool hostOption) override;
  void updateScreen(int32_t hostOption) override;
  bool isModelModified() const override;
  void updateImmediately() override;
  void displayScreen(KvGsDCRect* rect) override;
  void fillScreen() override;
  void markModelChanged(int32_t hostOption, bool light) override;
  bool updateOptimized() override;
  bool postRedraw(void* window, int32_t level, bool force) override;
  void performPendingRedraw() override;
  void beginDrag() override;
  void endDrag() override;
  void clearRegenAbort() override;
  void abortRegen() override;
  void abortRegenAndMark() override;
  void setRegenAbortCallback(KvGiRegenAbortCallback* callback) override;

  bool activateViewportById(const KvDbObjectId& viewportId) override;
  bool activateViewportAtPoint(const KvGePoint2d& screenPoint) override;
  KvDbObjectId activeViewportId() const override;
  bool activateView(KvGsView* view) override;
  KvGsView* activeView() const override;
  int32_t activeViewportNumber() const override;
  KvGsView* viewForViewportNumber(int32_t number) const override;
  KvGsView* viewForViewport(const KvDbObjectId& viewportId) const override;
  KvGsView* overallView() const override;
  KvGsView* innerActiveView() const override;
  KvDbObjectId viewportIdAtPoint(const KvGePoint2d& screenPoint) const override;
  bool isPointInView(const KvGePoint2d& screenPoint, KvGsView* view) const override;
  bool hasNon2dView() const override;
  bool layoutBlockNodeQuery(KvGeExtents3d& extents) const override;
  void setFadingAndRegen(bool on) override;
  bool view2dLimits(KvGeExtents2d& limits, KvGeMatrix3d& worldToLimits, KvGsView* view) const override;

  KvDbObjectId currentLayoutId() const override;
  bool isCurrentLayoutNamed(const std::wstring& name) const override;
  bool isCurrentLayoutNamedChecked(const std::wstring& name) const override { return isCurrentLayoutNamed(name); }
  std::wstring currentLayoutName() const override;
  KvGsLayout* currentLayout() const override;
  KvGsModel* currentModel() const override;
  int32_t dropCachedLayouts() override;

  bool addTransient(KvGiDrawable* drawable, int32_t mode, uint32_t flags) override;
  bool eraseTransient(KvGiDrawable* drawable, uint32_t flags) override;
  void setTransientView(KvGsView* view, KvGiDrawable* drawable) override;
  void setTransientActiveViewOnly(KvGiDrawable* drawable, bool activeOnly) override;
  bool registerSystemTransient(KvGiDrawable* drawable, int32_t mode, uint32_t flags) override;
  bool unregisterSystemTransient(KvGiDrawable* drawable) override;
  bool setSystemTransientsView(KvGsView* view) override;
  bool updateSystemTransients(KvGsSystemTransientAction action) override;
  void setCursor(int32_t type, const KvGePoint3d& anchor, const KvGePoint3d& cursor, const KvGePoint3d& rubberStart,
                 uint32_t badgeFlags, int32_t suppressLevel) override;
  void updateCursor() override;
  void lensSetup(int32_t x, int32_t y, int32_t radius, int32_t round, int32_t backBufferSource,
                 int32_t opacityPercent) override;
  bool isLensActive() const override;
  void setLensCursorClip(int32_t mode) override;
  void lensConfineCursor(int32_t& x, int32_t& y) override;
  void lensMouseMove(int32_t x, int32_t y) override;
  // Navigation cube (DrawingSurfaceNaviCube.cpp).
  int32_t naviCubeTrackCursor(const KvDbObjectId& viewportId, const KvGsDCPoint& point, bool storeInParts) override;
  bool naviCubeHit(const KvDbObjectId& viewportId, const KvGePoint3d& point) override;
  uint32_t naviCubePress(const KvDbObjectId& viewportId, const KvGePoint3d& point) override;
  void naviCubeStandardView(const KvDbObjectId& viewportId, int32_t which) override;
  void naviCubeSetHome(const KvDbObjectId& viewportId) override;
  int32_t modelLayoutPointQuery(const KvGsDCPoint& pixel) const override;
  KvGsScreenLensControl* screenLens() const override { return m_lens; }
  // The surface's own decorations (DrawingSurfaceCursor.cpp): the cursor shape and the UCS icon, made by class
  // name and registered as system transients (the cursor with mode kCursor, the icon with kUcsIcon, both in the
  // first map), and the navigation cube (kNaviCube, second map) when its class exists and the host allows it.
  KvGiDrawable* cursorDrawable() const { return m_cursor.get(); }
  KvGiDrawable* ucsIconDrawable() const { return m_ucsIcon.get(); }
  bool drawVectors(std::span<const KvGePoint3d> points, int32_t colour, int32_t highlighted) override;
  bool eraseVectors(std::span<const KvGePoint3d> points, int32_t colour, int32_t highlighted) override;
  bool hasNoVectors() const override { return m_vectors.empty(); }
  // The vector kept under the key; null when none (always on classic windows).
  const KvGsGrVector* vectorFor(std::span<const KvGePoint3d> points, int32_t colour, int32_t highlighted) const;
  // Forgets the temporary vectors and erases every system transient.
  void clearAllTransients();
  const GsTransientObjectReactor* transientReactor() const { return m_transientReactor.get(); }

  KvDbDatabase* database() const override { return m_database; }
  KvGsDevice* device() const override;
  void* windowHandle() const override { return m_window; }
  void* windowDC() const override { return m_windowDC; }
  bool hasLayout() const override { return !m_layouts.empty(); }
  void setDrawDragging(bool on, bool apply) override;
  bool drawDragging() const override { return m_drawDragging; }
  void setRtPan(bool on) override;
  bool isRtPan() const override;
  void setRtPanCenter(const KvGsDCPoint& point) override;
  void setRtPanTo(const KvGsDCPoint& point) override;
  void setRtJig(bool on) override;
  bool isRtJig() const override;
  void setRtJigCenter(const KvGePoint3d& point) override;
  void setRtJigTo(const KvGePoint3d& point) override;
  void setRtDisplay(bool on) override;
  bool isRtDisplay() const override;
  void setDeviceFlag(bool on) override;
  bool deviceFlag() const override;
  void setContextValue(uint32_t value) override;
  uint32_t contextValue() const override;
  bool refreshPaperExtents(const std::wstring& name, const KvDbObjectId& layoutId) override;
  void setNotifyEnabled(bool on) override;
  bool isNotifyEnabled() const override;
  void setImmediateUpdate(bool on) override { m_immediateUpdate = on; }
  bool isEnabled() const override { return m_enabled; }
  bool isDragging() const override { return m_dragDepth.load() > 0; }
  bool isGles2Module() const override { return m_shaderModule; }
  bool isPaperSpaceLayout() const override;
  void invalidateCurrentDevice() override;
  KvResBufPtr getSysVar(const wchar_t* name) const override;
  // The view a zoom or pan acts on: the given one as a view of the current device, else the active view.
  KvGsViewImpl* limitedView(KvGsView* view) const;

  KvGeMatrix3d viewingMatrix(KvGsView* view) const override;
  KvGeMatrix3d worldToDeviceMatrix(KvGsView* view) const override;
  void setLayoutOption(uint8_t value) override;
  IKvixGsModifiedMarker* markerInterface() override { return this; }
  bool pushViewRecord(const KvGsViewRecord& record) override;
  bool popViewRecord(KvGsViewRecord& record) override;
  bool safeZoom(const KvGsDCPoint& point, double factor, KvGsView* view) override;
  bool safePan(const KvGsDCPoint& offset, KvGsView* view) override;
  void setPenPatternScale(KvGsView* view, bool hostOption, double scale) override;
  void saveViewState(const KvGsSavedViewState& state) override;
  void restoreViewState(KvGsSavedViewState& state) const override;

  void addDrawHook(DrawHook hook) override;
  void removeDrawHook(DrawHook hook) override;
  int32_t numDrawHooks() const override;
  DrawHook drawHookAt(int32_t index) const override;
  bool directTransientDrawn() const override { return m_directTransientDrawn; }

  int32_t selectInViewport(const KvDbObjectId& viewportId, int32_t type, const std::vector<KvGePoint3d>& points,
                           uint32_t options, KvDbSelectionSink* sink, bool reuse,
                           const KvDbSelectionFilter* filter) override;
  int32_t selectByMode(KvDbObjectIdArray& ids, const KvDbObjectId& viewportId, int32_t mode,
                       const std::vector<KvGePoint3d>& points, uint32_t options) override;
  int32_t selectWithPoints(const KvDbObjectIdArray& blockPath, const std::vector<KvGePoint3d>& points,
                           KvDbSelectionSink* sink) override;
  int32_t selectSolidFaces(const KvDbObjectIdArray& entities, int32_t mode, const std::vector<KvGePoint3d>& points,
                           const KvGeVector3d& viewDirection, std::vector<KvDbFullSubentPath>& faces,
                           const KvGeTol& tolerance) override;

  void release() override;
  void detach() override;
  void countModelNodes() override;

  KvGiTransientManager* transientManager() const override;
  void setTransientManager(KvGiTransientManager* manager) override {}
  bool clearSingleDrawTransients() override;
  bool clearSingleRedrawTransients() override;
  KvGiRasterImage* createDibLike(void* dc, const KvGiRasterImage* source, void** bitmap) override;
  KvGiRasterImage* copyScreenToImage(int32_t x, int32_t y, int32_t width, int32_t height) override;
  KvGiRasterImage* snapshotImage(const KvGiRasterImage* descriptor) override;
  KvGiRasterImage* renderLayoutImage(const KvGiRasterImage* descriptor, uint32_t background,
                                     const KvGsImageRegion* region) override;

  // IKvixGsModifiedMarker.
  uint32_t flags() const override { return m_modifiedFlags; }
  void clearFlags() override { m_modifiedFlags = 0; }
  bool testFlags(uint32_t mask) const override { return (m_modifiedFlags & mask) != 0; }
  uint32_t setFlags(uint32_t mask, bool on) override;

 private:
  ~KvGsDrawingSurface();

  // The view a selection runs in (DrawingSurfaceSelection.cpp): that of the viewport, or the active one for a null
  // id; the option word carries kKvGsSelectInOverallView exactly when the view is the paper sheet's. Null when the
  // id belongs to another database or names no view.
  KvGsView* selectionView(const KvDbObjectId& viewportId, uint32_t& options) const;
  friend int32_t kvGsSelectInViewport(KvGsDrawingSurface* surface, const KvDbObjectId& viewportId, int32_t type,
                                      const std::vector<KvGePoint3d>& points, uint32_t options, KvDbSelectionSink* sink,
                                      bool reuse, const KvDbSelectionFilter* filter);
  friend int32_t kvGsSelectByMode(KvGsDrawingSurface* surface, KvDbObjectIdArray& ids, const KvDbObjectId& viewportId,
                                  int32_t mode, const std::vector<KvGePoint3d>& points, uint32_t options);
  // Ready: enabled and with a current layout.
  bool isReady() const { return m_enabled && !m_layouts.empty(); }
  KvGsBaseDevice* baseDevice() const;
  void updateCurrentLayout(KvGsDCRect* rect);
  void updateLayoutNow();
  void clearChangeRecord();
  void setFullChange();
  void createFirstLayout();
  void releaseLayouts();
  bool trimLayoutCache(KvGsLayout* previous, KvGsLayout* next);
  void removeLayoutAt(int32_t index);
  // Classic layouts' devices draw the surface's own transient manager; a layout that leaves lets go of it.
  void attachTransientManager(KvGsLayout* layout);
  void detachTransientManager(KvGsLayout* layout);
  // Erases every drawable of the surface's own transient manager in all of its viewports.
  void eraseOwnTransients();
  void addLayoutManagerReactor();
  void createSurfaceDecorations();
  void createScreenLens();
  void releaseCursorClip();
  void removeLayoutManagerReactor();

  KvixGraphicsManager* m_owner;
  KvDbDatabase* m_database = nullptr;
  void* m_window = nullptr;
  void* m_windowDC = nullptr;
  // The window's client area, normalised.
  KvGsDCRect m_clientRect{0, 0, 0, 0};
  // Each entry holds one reference; entry 0 is the current layout.
  std::vector<KvGsLayout*> m_layouts;
  int32_t m_activeBorderWeight = 5;
  int32_t m_lockedBorderWeight = 5;
  int32_t m_lockedBorderColorIndex = 0;
  uint32_t m_modifiedFlags = 0xFFFFFFFFu;
  uint8_t m_layoutOption = 0;
  bool m_hasSize = false;
  bool m_enabled = true;
  bool m_immediateUpdate;
  bool m_shaderModule;
  std::atomic<int32_t> m_dragDepth{0};
  bool m_drawDragging = false;
  bool m_directTransientDrawn = false;
  int32_t m_pendingRedrawLevel = 0;
  int32_t m_postedRedraws = 0;
  KvRxObject* m_layoutManagerReactor = nullptr;
  // Also held by the host's editor while the surface lives.
  KvSmartPtr<GsTransientObjectReactor> m_transientReactor;
  KvSmartPtr<KvGiDrawable> m_cursor;
  KvSmartPtr<KvGiDrawable> m_ucsIcon;
  KvSmartPtr<KvGiDrawable> m_naviCube;
  // The screen lens (made by class name) and its control face; null when the class is not registered.
  KvRxObjectPtr m_lensObject;
  KvGsScreenLensControl* m_lens = nullptr;
  // Set while updateCursor runs for a setCursor that changed the cursor's type.
  bool m_cursorTypeChanged = false;
  // The part code that the cube's hover entry answered last on a shader view.
  int32_t m_lastCubePart = 0;
  KvFreeMemoryReader m_freeMemory;
  // Shader windows only.
  KvGsVectorMap m_vectors;
  // Classic windows: given to every classic layout's device, which draws its entries at every redraw.
  KvGiTransientManagerImpl m_transients{this};
  // Shader windows: the images laid over views, listed in the device's manager, one reference each.
  std::vector<KvGiDrawable*> m_shaderImages;
  std::vector<KvGsViewRecord> m_viewRecords;
  KvGsSavedViewState m_savedViewState;
};
