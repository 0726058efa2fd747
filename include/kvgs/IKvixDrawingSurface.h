// The drawing surface of one host view window, as the host reaches it through the window's graphics manager. Every
// drawing request of the host goes to the surface's current layout (the first of the layouts the surface keeps) and
// from there to the layout's device and views. Operations that find no current layout answer their empty value
// (false, 0, null, an empty string or the identity matrix).
//
// Window handles and device contexts travel as void* (an HWND and an HDC on Windows). The client rectangle travels in
// the host's bottom-up form: m_min is (left, bottom) and m_max is (right, top) of the window's client area. The
// surface converts it once to the normalised form of KvGsDCRect.h and answers it in the host's form again.
//
// While the surface calls into its layouts, devices and views it is disabled (isEnabled answers false), and host
// calls that arrive meanwhile (from draw callbacks or window messages) do nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kvbase/ge/KvGeExtents2d.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/rx/basics/KvResBuf.h"
#include "kvdb/KvDbObjectId.h"
#include "kvdb/KvDbSubentPath.h"
#include "kvgs/KvGsTransientCodes.h"

class KvDbDatabase;
class KvDbSelectionFilter;
class KvDbSelectionSink;
class KvGeTol;
class KvGeVector3d;
class KvGiDrawable;
class KvGsDevice;
class KvGsLayout;
class KvGsModel;
class KvGsView;
class KvGsBaseDevice;
class KvGiRegenAbortCallback;
class KvGiRasterImage;
class KvGiTransientManager;

// The part of a layout that renderLayoutImage zooms to before it draws.
struct KvGsImageRegion {
  enum Kind : int32_t {
    kNone = 0,
    kWorldExtents = 1,  // data: six doubles, the minimum and the maximum world point
    kEyeCorners = 2,    // data: four doubles x1, y1, x2, y2 in eye coordinates
    kScreenCorners = 3  // data: four doubles x1, y1, x2, y2 in screen coordinates
  };
  int32_t kind = kNone;
  const double* data = nullptr;
  // A further zoom factor, applied when above 0 and not 1.
  double scale = 1.0;
};

// A word of flags that the host keeps on the surface to remember what it has to bring up to date; the surface never
// reads it. All bits are set when the surface is made.
class IKvixGsModifiedMarker {
 public:
  virtual uint32_t flags() const = 0;
  virtual void clearFlags() = 0;
  virtual bool testFlags(uint32_t mask) const = 0;
  // on: sets the bits and answers the new word; off: clears them and answers the word as it was before.
  virtual uint32_t setFlags(uint32_t mask, bool on) = 0;

 protected:
  ~IKvixGsModifiedMarker() = default;
};

// A view state of the host's, kept by the surface between two of its commands; the surface does not read it.
struct KvGsSavedViewState {
  int64_t key = 0;
  KvGePoint3d points[3];
  int64_t values[2] = {0, 0};
  uint8_t flag = 0;
  KvGePoint3d morePoints[3];
};

// A view the host can go back to; the surface keeps the newest ten and does not read them.
struct KvGsViewRecord {
  KvGePoint3d points[3];
  double values[4] = {0, 0, 0, 0};
};

// The surface's select modes, numbered like the visual selector types.
enum class KvGsSurfaceSelectMode : int32_t {
  kPoint = 0,
  kBox = 1,
  kWindow = 2,
  kCrossing = 3,
  kFence = 4,
  kWindowPolygon = 5,
  kCrossingPolygon = 6,
};

// The option bit that the surface owns: set when a selection runs in a layout's paper-sheet view.
inline constexpr uint32_t kKvGsSelectInOverallView = 0x01000000u;

class IKvixDrawingSurface {
 public:
  using DrawHook = void (*)(const KvGsView* view);

  // Update and redraw.
  virtual void setClientRect(const KvGsDCRect& rect) = 0;
  virtual KvGsDCRect getClientRect() const = 0;
  // Regenerates one view (null: the active view) or every view; notify sends the host's regeneration notice.
  virtual bool regenView(KvGsView* view) = 0;
  virtual bool regenAll(bool notify) = 0;
  virtual bool resetTransients() = 0;
  virtual bool refresh() = 0;
  // Re-adds a transient drawable, or with null brings the device up to date (only the geometry when geometryOnly).
  virtual void refreshDrawable(KvGiDrawable* drawable, uint32_t flags, bool geometryOnly) = 0;
  // Invalidates the device area that world extents cover in the active view.
  virtual void invalidateExtents(const KvGeExtents3d& extents) = 0;
  // Invalidates a device rectangle, the whole device for null.
  virtual void invalidateRect(const KvGsDCRect* rect) = 0;
  // Brings the current layout up to date within rect (null: everywhere). The host's second argument changes nothing.
  virtual void update(KvGsDCRect* rect, bool hostOption) = 0;
  // Redraws the device from what it holds, without an update. The host's argument changes nothing.
  virtual void updateScreen(int32_t hostOption) = 0;
  // Whether the current model recorded a change since the last update.
  virtual bool isModelModified() const = 0;
  virtual void updateImmediately() = 0;
  // Draws the rectangle (null: the whole window) of the current layout again, when the window has a size.
  virtual void displayScreen(KvGsDCRect* rect) = 0;
  // Fills the window of the current layout with the device's background colour, when the window has a size.
  virtual void fillScreen() = 0;
  // light: the change needs no regeneration (a highlight); otherwise the next update regenerates fully. The host's
  // first argument changes nothing.
  virtual void markModelChanged(int32_t hostOption, bool light) = 0;
  // An update that tells the device how much changed since the last one; false when nothing changed.
  virtual bool updateOptimized() = 0;
  // Asks the host window for a later redraw of the given level (null window: the host's view window).
  virtual bool postRedraw(void* window, int32_t level, bool force) = 0;
  virtual void performPendingRedraw() = 0;
  // The drag bracket; brackets nest, the device hears of the outermost only.
  virtual void beginDrag() = 0;
  virtual void endDrag() = 0;
  // The regeneration-abort latch of the current layout's graphics context: cleared, set (also marking the active
  // classic view), or cleared with a callback installed whose non-zero answer sets it. Every update and
  // regeneration of the layout clears the latch and the callback when it ends.
  virtual void clearRegenAbort() = 0;
  virtual void abortRegen() = 0;
  virtual void abortRegenAndMark() = 0;
  virtual void setRegenAbortCallback(KvGiRegenAbortCallback* callback) = 0;

  // Views and viewports.
  virtual bool activateViewportById(const KvDbObjectId& viewportId) = 0;
  virtual bool activateViewportAtPoint(const KvGePoint2d& screenPoint) = 0;
  virtual KvDbObjectId activeViewportId() const = 0;
  virtual bool activateView(KvGsView* view) = 0;
  virtual KvGsView* activeView() const = 0;
  // The number of the active viewport record; -1 without one.
  virtual int32_t activeViewportNumber() const = 0;
  virtual KvGsView* viewForViewportNumber(int32_t number) const = 0;
  virtual KvGsView* viewForViewport(const KvDbObjectId& viewportId) const = 0;
  virtual KvGsView* overallView() const = 0;
  virtual KvGsView* innerActiveView() const = 0;
  virtual KvDbObjectId viewportIdAtPoint(const KvGePoint2d& screenPoint) const = 0;
  // Whether a device point lies in the view (null: the active view).
  virtual bool isPointInView(const KvGePoint2d& screenPoint, KvGsView* view) const = 0;
  virtual bool hasNon2dView() const = 0;
  // The extents of the current layout's block (model space, or the paper sheet's block) as the active view
  // recorded them; false when it recorded none.
  virtual bool layoutBlockNodeQuery(KvGeExtents3d& extents) const = 0;
  // The limits within which a two-dimensional view (null: the active view) zooms and pans, in the eye coordinates
  // of its last regeneration, and the matrix from world to those coordinates; false for a view in another render
  // mode or one that has not been regenerated yet.
  virtual bool view2dLimits(KvGeExtents2d& limits, KvGeMatrix3d& worldToLimits, KvGsView* view) const = 0;
  // Sets whether the current layout fades the entities the host marks, and regenerates its active view.
  virtual void setFadingAndRegen(bool on) = 0;

  // Layouts.
  virtual KvDbObjectId currentLayoutId() const = 0;
  virtual bool isCurrentLayoutNamed(const std::wstring& name) const = 0;
  virtual bool isCurrentLayoutNamedChecked(const std::wstring& name) const = 0;
  virtual std::wstring currentLayoutName() const = 0;
  virtual KvGsLayout* currentLayout() const = 0;
  virtual KvGsModel* currentModel() const = 0;
  // Drops every layout but the current one; answers how many were dropped.
  virtual int32_t dropCachedLayouts() = 0;

  // Transient drawables. The host's mode (KvGsTransientMode tells how the surface maps and routes it) decides
  // whether one is drawn at once or kept in the device's transient lists and drawn at every redraw; a kept drawable
  // is also registered as a system transient unless flags carry kTransientSystem. flags is a word of
  // KvGsTransientFlag bits. Classic windows refuse the modes kCursor to kShaderTop. False when the surface is
  // disabled or has no layout.
  virtual bool addTransient(KvGiDrawable* drawable, int32_t mode, uint32_t flags) = 0;
  // Takes the drawable out of the device's lists (and, without kTransientSystem, out of the system transients).
  virtual bool eraseTransient(KvGiDrawable* drawable, uint32_t flags) = 0;
  virtual void setTransientView(KvGsView* view, KvGiDrawable* drawable) = 0;
  virtual void setTransientActiveViewOnly(KvGiDrawable* drawable, bool activeOnly) = 0;
  // System transients: drawables that the surface adds again to every layout it makes or activates.
  virtual bool registerSystemTransient(KvGiDrawable* drawable, int32_t mode, uint32_t flags) = 0;
  virtual bool unregisterSystemTransient(KvGiDrawable* drawable) = 0;
  virtual bool setSystemTransientsView(KvGsView* view) = 0;
  // Acts on every system transient at once (see KvGsSystemTransientAction).
  virtual bool updateSystemTransients(KvGsSystemTransientAction action) = 0;

  // The surface's cursor: its type (the host's cursor types: 0 crosshair, 1 rubber rectangle, 2 rubber line, 8 pick
  // box, 11 crosshair with pick box, 100 to 102 selection areas, 7 nothing), the rubber rectangle's fixed corner
  // (anchor), the cursor position and the rubber line's start, in world coordinates, the badge bits and the
  // suppression level (above 0 hides the crosshair, boxes and badges). Nothing without a layout and an active view.
  // updateCursor draws it: at once over the window on classic windows, in the next frame on shader windows.
  virtual void setCursor(int32_t type, const KvGePoint3d& anchor, const KvGePoint3d& cursor,
                         const KvGePoint3d& rubberStart, uint32_t badgeFlags, int32_t suppressLevel) = 0;
  virtual void updateCursor() = 0;

  // The screen lens, in client pixels from the top left. lensSetup shows a square (round 0) or round lens of the
  // radius around the point over a frozen picture dimmed by the opacity percent (0 to 90; the picture is the back
  // buffer itself when backBufferSource is not 0, otherwise a snapshot, and then the mouse is confined to the
  // lens). setLensCursorClip: 1 releases the mouse, 2 confines it again, any other value ends the lens and gives
  // the active view its camera back. lensConfineCursor keeps a point inside the lens; lensMouseMove is the lens's
  // border drag, which the lens does not offer.
  virtual void lensSetup(int32_t x, int32_t y, int32_t radius, int32_t round, int32_t backBufferSource,
                         int32_t opacityPercent) = 0;
  virtual bool isLensActive() const = 0;
  virtual void setLensCursorClip(int32_t mode) = 0;
  virtual void lensConfineCursor(int32_t& x, int32_t& y) = 0;
  virtual void lensMouseMove(int32_t x, int32_t y) = 0;

  // The navigation cube of the view of a viewport (the active view for a null id): a classic view's own cube, the
  // surface's for any other view; nothing while the host switches the cube off. naviCubeTrackCursor takes a window
  // pixel from the top left and answers the part code (0 outside the cube's area, 1 over it but over no part, else
  // the part's hit id shifted left by 8, plus 1); the part found is what a press acts on. naviCubeHit and
  // naviCubePress take a world point, which the view maps into its eye plane: whether the cube takes the point,
  // and the hit id of the part the press acted on (0 for none). The standard views are 0 home, 1 top, 2 bottom,
  // 3 front, 4 back, 5 left, 6 right; naviCubeSetHome makes the view's current view the home view. Both reach
  // the cubes of classic views only.
  virtual int32_t naviCubeTrackCursor(const KvDbObjectId& viewportId, const KvGsDCPoint& point, bool storeInParts) = 0;
  virtual bool naviCubeHit(const KvDbObjectId& viewportId, const KvGePoint3d& point) = 0;
  virtual uint32_t naviCubePress(const KvDbObjectId& viewportId, const KvGePoint3d& point) = 0;
  virtual void naviCubeStandardView(const KvDbObjectId& viewportId, int32_t which) = 0;
  virtual void naviCubeSetHome(const KvDbObjectId& viewportId) = 0;
  // What lies at a window pixel (from the top left) of model space: above 0 on the border between two tiled views,
  // where no drawing cursor shows; 0 elsewhere, and while the surface is disabled, unsized, without a layout or in
  // paper space.
  virtual int32_t modelLayoutPointQuery(const KvGsDCPoint& pixel) const = 0;
  // Temporary vectors: a segment for each pair of points (given in the UCS), drawn at once in the active view in a
  // palette colour (256 and above: the foreground colour); highlighted non-zero draws them highlighted. False for
  // fewer than two points or an odd count. Colours below 1 rub out vectors drawn before under the same points,
  // highlighting and colour, and then answer false. Only shader windows keep vectors to erase later; classic windows
  // answer false to eraseVectors and always have no vectors.
  virtual bool drawVectors(std::span<const KvGePoint3d> points, int32_t colour, int32_t highlighted) = 0;
  virtual bool eraseVectors(std::span<const KvGePoint3d> points, int32_t colour, int32_t highlighted) = 0;
  virtual bool hasNoVectors() const = 0;

  // The window, its database and device.
  virtual KvDbDatabase* database() const = 0;
  virtual KvGsDevice* device() const = 0;
  virtual void* windowHandle() const = 0;
  virtual void* windowDC() const = 0;
  virtual bool hasLayout() const = 0;
  // Remembers whether the device drags its drawing while transients are drawn at once; apply also tells the
  // current device now.
  virtual void setDrawDragging(bool on, bool apply) = 0;
  virtual bool drawDragging() const = 0;
  virtual void setRtPan(bool on) = 0;
  virtual bool isRtPan() const = 0;
  // Real-time pan by points, in device pixels: where the drag started ((INT_MAX, INT_MAX) ends it) and where it is
  // now.
  virtual void setRtPanCenter(const KvGsDCPoint& point) = 0;
  virtual void setRtPanTo(const KvGsDCPoint& point) = 0;
  // The real-time jig of the current device: switching it off also puts its centre at the origin; its centre and
  // target are world points.
  virtual void setRtJig(bool on) = 0;
  virtual bool isRtJig() const = 0;
  virtual void setRtJigCenter(const KvGePoint3d& point) = 0;
  virtual void setRtJigTo(const KvGePoint3d& point) = 0;
  // Real-time display of the current device; the layout's graphics context carries it as its host flag
  // kRealTimeDisplay.
  virtual void setRtDisplay(bool on) = 0;
  virtual bool isRtDisplay() const = 0;
  // The classic device's flag of the host's display options; false without a classic device.
  virtual void setDeviceFlag(bool on) = 0;
  virtual bool deviceFlag() const = 0;
  // A word of the host's kept in the current layout's graphics context; 0 without a layout.
  virtual void setContextValue(uint32_t value) = 0;
  virtual uint32_t contextValue() const = 0;
  // Writes the extents of the paper-space block, as the named paper-space layout's viewport view drew them, into
  // PEXTMIN and PEXTMAX; false when that layout is not cached, is model space, shows its sheet, or has none.
  virtual bool refreshPaperExtents(const std::wstring& name, const KvDbObjectId& layoutId) = 0;
  virtual void setNotifyEnabled(bool on) = 0;
  virtual bool isNotifyEnabled() const = 0;
  virtual void setImmediateUpdate(bool on) = 0;
  virtual bool isEnabled() const = 0;
  virtual bool isDragging() const = 0;
  // Whether the window runs the shader renderer.
  virtual bool isGles2Module() const = 0;
  // The window's system variables, by name in any case: "SCREENSIZE" and "FULLSCREENSIZE" (2D points: the active
  // view's size in pixels, the first scaled by the active tiled viewport in tiled model space), "VSMIN" and "VSMAX"
  // (3D points: the corners of the active view's virtual screen). Null without a layout or for any other name.
  virtual KvResBufPtr getSysVar(const wchar_t* name) const = 0;

  // Matrices of a view (null: the active view); identity without one.
  virtual KvGeMatrix3d viewingMatrix(KvGsView* view) const = 0;
  virtual KvGeMatrix3d worldToDeviceMatrix(KvGsView* view) const = 0;
  virtual void setLayoutOption(uint8_t value) = 0;
  virtual IKvixGsModifiedMarker* markerInterface() = 0;
  // The view stack: a push onto ten records drops the oldest; a pop of an empty stack answers false.
  virtual bool pushViewRecord(const KvGsViewRecord& record) = 0;
  virtual bool popViewRecord(KvGsViewRecord& record) = 0;
  // Zoom about a pixel and pan by a pixel offset of a view (null: the active view) that keep it inside the limits of
  // its cached picture: a change that would leave them is undone and answers false, as does a call without a view.
  virtual bool safeZoom(const KvGsDCPoint& point, double factor, KvGsView* view) = 0;
  virtual bool safePan(const KvGsDCPoint& offset, KvGsView* view) = 0;
  // A scale above 0 becomes the scale of custom line patterns in every window of the module; the view and the
  // host's option change nothing.
  virtual void setPenPatternScale(KvGsView* view, bool hostOption, double scale) = 0;
  virtual void saveViewState(const KvGsSavedViewState& state) = 0;
  virtual void restoreViewState(KvGsSavedViewState& state) const = 0;

  // Host draw hooks, called after each view of the current device is drawn.
  virtual void addDrawHook(DrawHook hook) = 0;
  virtual void removeDrawHook(DrawHook hook) = 0;
  virtual int32_t numDrawHooks() const = 0;
  virtual DrawHook drawHookAt(int32_t index) const = 0;
  virtual bool directTransientDrawn() const = 0;

  // Transient graphics through the base library's manager: on classic windows the surface's own (every change
  // redraws the window), on shader windows the current device's; null without a layout there. The surface keeps
  // the manager it has and ignores setTransientManager.
  virtual KvGiTransientManager* transientManager() const = 0;
  virtual void setTransientManager(KvGiTransientManager* manager) = 0;
  // Drop the current device's transients that were drawn for one draw or one redraw only; true when any went (the
  // window is then redrawn). The redraw kind also forgets the temporary vectors.
  virtual bool clearSingleDrawTransients() = 0;
  virtual bool clearSingleRedrawTransients() = 0;

  // Images. Each answers a new image that the caller releases, or null. createDibLike: an empty DIB image of the
  // source's size, depth and scale on the device context dc (null: the screen), its bitmap handle in *bitmap when
  // given. copyScreenToImage: a 24-bit copy of a rectangle of what the window shows (x, y from the top left; a width
  // or height below 1 stands for the whole window's). snapshotImage: the current layout drawn again at the size and
  // depth of the descriptor. renderLayoutImage: the same with a background colour (0x00BBGGRR), zoomed to the
  // region when one is given. The window's size, background, palette and views are as before afterwards.
  virtual KvGiRasterImage* createDibLike(void* dc, const KvGiRasterImage* source, void** bitmap) = 0;
  virtual KvGiRasterImage* copyScreenToImage(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual KvGiRasterImage* snapshotImage(const KvGiRasterImage* descriptor) = 0;
  virtual KvGiRasterImage* renderLayoutImage(const KvGiRasterImage* descriptor, uint32_t background,
                                             const KvGsImageRegion* region) = 0;

  // Selection; points are world points, answers 1 done and 3 refused or failed. selectInViewport picks with a
  // visual selector of a type (KvDb::SelectorType numbers) in the view of a viewport (a null id: the active one) and
  // reports to the sink (classic views answer 1; others 0, the selector's select). selectByMode fills ids by a
  // surface select mode (KvGsSurfaceSelectMode), a point becoming a crossing box of the "PICKBOX" aperture.
  // selectWithPoints reports to the sink the entities of the innermost block of a path of block references
  // (innermost first) that lie inside the window of the first two points. selectSolidFaces answers the faces of
  // the entities that a pick touches (kvdbSelectSolidFaces), its tolerance from "PICKBOX" for a point pick.
  virtual int32_t selectInViewport(const KvDbObjectId& viewportId, int32_t type, const std::vector<KvGePoint3d>& points,
                                   uint32_t options, KvDbSelectionSink* sink, bool reuse,
                                   const KvDbSelectionFilter* filter) = 0;
  virtual int32_t selectByMode(KvDbObjectIdArray& ids, const KvDbObjectId& viewportId, int32_t mode,
                               const std::vector<KvGePoint3d>& points, uint32_t options) = 0;
  virtual int32_t selectWithPoints(const KvDbObjectIdArray& blockPath, const std::vector<KvGePoint3d>& points,
                                   KvDbSelectionSink* sink) = 0;
  virtual int32_t selectSolidFaces(const KvDbObjectIdArray& entities, int32_t mode,
                                   const std::vector<KvGePoint3d>& points, const KvGeVector3d& viewDirection,
                                   std::vector<KvDbFullSubentPath>& faces, const KvGeTol& tolerance) = 0;

  // Lifecycle: detach gives the window and the layouts back; release destroys the surface (after detach).
  virtual void release() = 0;
  virtual void detach() = 0;
  virtual void countModelNodes() = 0;

 protected:
  ~IKvixDrawingSurface() = default;
};
