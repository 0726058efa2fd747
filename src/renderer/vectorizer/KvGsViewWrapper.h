// A graphics-system view that forwards every operation to another view. With no view wrapped, each operation does
// nothing and answers the neutral value of a view: false, 0 or null, the identity matrix, a camera at the origin
// looking along the z axis with the y axis up, a field of 1 and a lens of 50 mm, render mode 7. The operations that
// the wrapper answers itself (removeViewportClipRegion, update, mode) are declared apart.
//
// The renderer vectorizer hands one out in place of its view to draw in a render mode other than the view's own
// (KvTrVecVectorizer::RenderModeOverride).
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gs/KvGsView.h"

// The forwarded operations: result, name, parameters, arguments, answer without a view, constness.
#define KV_GS_VIEW_WRAPPER_OPERATIONS(OP)                                                                            \
  OP(KvGsDevice*, device, (), (), nullptr, const)                                                                    \
  OP(void, setUserGiContext, (KvGiContext * context), (context), , )                                                 \
  OP(KvGiContext*, userGiContext, (), (), nullptr, const)                                                            \
  OP(void, setLineweightToDcScale, (double scale), (scale), , )                                                      \
  OP(double, lineweightToDcScale, (), (), 1.0, const)                                                                \
  OP(void, setLineweightEnum, (const std::vector<uint8_t>& pixelsByIndex), (pixelsByIndex), , )                      \
  OP(void, setViewport, (const KvGePoint2d& lowerLeft, const KvGePoint2d& upperRight), (lowerLeft, upperRight), , )  \
  OP(void, setViewport, (const KvGsDCRect& screenRect), (screenRect), , )                                            \
  OP(void, getViewport, (KvGePoint2d & lowerLeft, KvGePoint2d & upperRight), (lowerLeft, upperRight), , const)       \
  OP(void, getViewport, (KvGsDCRect & screenRect), (screenRect), , const)                                            \
  OP(void, setViewportClipRegion, (const std::vector<int>& counts, const std::vector<KvGePoint2d>& points),          \
     (counts, points), , )                                                                                           \
  OP(void, viewportClipRegion, (std::vector<int> & counts, std::vector<KvGePoint2d> & points), (counts, points), ,   \
     const)                                                                                                          \
  OP(void, setViewportBorderProperties, (uint32_t color, int width), (color, width), , )                             \
  OP(void, getViewportBorderProperties, (uint32_t & color, int& width), (color, width), , const)                     \
  OP(void, setViewportBorderVisibility, (bool visible), (visible), , )                                               \
  OP(bool, isViewportBorderVisible, (), (), false, const)                                                            \
  OP(void, setEnableFrontClip, (bool enable), (enable), , )                                                          \
  OP(bool, isFrontClipped, (), (), false, const)                                                                     \
  OP(void, setFrontClip, (double distance), (distance), , )                                                          \
  OP(double, frontClip, (), (), 0.0, const)                                                                          \
  OP(void, setEnableBackClip, (bool enable), (enable), , )                                                           \
  OP(bool, isBackClipped, (), (), false, const)                                                                      \
  OP(void, setBackClip, (double distance), (distance), , )                                                           \
  OP(double, backClip, (), (), 0.0, const)                                                                           \
  OP(void, setView,                                                                                                  \
     (const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector, double fieldWidth,       \
      double fieldHeight, Projection projection),                                                                    \
     (position, target, upVector, fieldWidth, fieldHeight, projection), , )                                          \
  OP(KvGePoint3d, position, (), (), KvGePoint3d(0.0, 0.0, 0.0), const)                                               \
  OP(KvGePoint3d, target, (), (), KvGePoint3d(0.0, 0.0, 1.0), const)                                                 \
  OP(KvGeVector3d, upVector, (), (), KvGeVector3d(0.0, 1.0, 0.0), const)                                             \
  OP(double, fieldWidth, (), (), 1.0, const)                                                                         \
  OP(double, fieldHeight, (), (), 1.0, const)                                                                        \
  OP(bool, isPerspective, (), (), false, const)                                                                      \
  OP(double, lensLength, (), (), 50.0, const)                                                                        \
  OP(void, setLensLength, (double lensLength), (lensLength), , )                                                     \
  OP(void, dolly, (const KvGeVector3d& eyeVector), (eyeVector), , )                                                  \
  OP(void, dolly, (double x, double y, double z), (x, y, z), , )                                                     \
  OP(void, roll, (double angle), (angle), , )                                                                        \
  OP(void, orbit, (double x, double y), (x, y), , )                                                                  \
  OP(void, zoom, (double factor), (factor), , )                                                                      \
  OP(void, pan, (double x, double y), (x, y), , )                                                                    \
  OP(void, zoomExtents, (const KvGePoint3d& minPoint, const KvGePoint3d& maxPoint), (minPoint, maxPoint), , )        \
  OP(void, show, (), (), , )                                                                                         \
  OP(void, hide, (), (), , )                                                                                         \
  OP(bool, isVisible, (), (), false, const)                                                                          \
  OP(void, freezeLayer, (KvGiObjectId layer), (layer), , )                                                           \
  OP(void, thawLayer, (KvGiObjectId layer), (layer), , )                                                             \
  OP(void, clearFrozenLayers, (), (), , )                                                                            \
  OP(bool, isLayerVisible, (KvGiObjectId layer), (layer), false, const)                                              \
  OP(void, invalidate, (), (), , )                                                                                   \
  OP(void, invalidate, (const KvGsDCRect& screenRect), (screenRect), , )                                             \
  OP(bool, isValid, (), (), false, const)                                                                            \
  OP(void, setMode, (RenderMode mode), (mode), , )                                                                   \
  OP(bool, add, (KvGiDrawable * drawable, KvGsModel * model), (drawable, model), false, )                            \
  OP(bool, erase, (KvGiDrawable * drawable), (drawable), false, )                                                    \
  OP(void, eraseAll, (), (), , )                                                                                     \
  OP(int, numRootDrawables, (), (), 0, const)                                                                        \
  OP(KvGiDrawable*, rootDrawableAt, (int index), (index), nullptr, const)                                            \
  OP(KvGiObjectId, rootDrawableIdAt, (int index), (index), nullptr, const)                                           \
  OP(KvGeMatrix3d, viewingMatrix, (), (), KvGeMatrix3d(), const)                                                     \
  OP(KvGeMatrix3d, projectionMatrix, (), (), KvGeMatrix3d(), const)                                                  \
  OP(KvGeMatrix3d, screenMatrix, (), (), KvGeMatrix3d(), const)                                                      \
  OP(KvGeMatrix3d, worldToDeviceMatrix, (), (), KvGeMatrix3d(), const)                                               \
  OP(KvGeMatrix3d, objectToDeviceMatrix, (), (), KvGeMatrix3d(), const)                                              \
  OP(void, getNumPixelsInUnitSquare, (const KvGePoint3d& point, KvGePoint2d& pixelDensity, bool includePerspective), \
     (point, pixelDensity, includePerspective), , const)                                                             \
  OP(void, select, (const KvGsDCPoint* points, int count, KvGsSelectionReactor* reactor, SelectionMode mode),        \
     (points, count, reactor, mode), , )                                                                             \
  OP(bool, viewExtents, (KvGeExtents3d & extents), (extents), false, const)                                          \
  OP(bool, pointInView, (const KvGePoint3d& point), (point), false, const)                                           \
  OP(void, setClearColor, (int clearColor), (clearColor), , )                                                        \
  OP(bool, isPointInViewport, (int x, int y), (x, y), false, const)                                                  \
  OP(void, zoomWindow, (const KvGePoint2d& lowerLeft, const KvGePoint2d& upperRight), (lowerLeft, upperRight), , )   \
  OP(void, viewParameters, (KvGsView * target), (target), , const)                                                   \
  OP(void, beginInteractivity, (double frameRate), (frameRate), , )                                                  \
  OP(void, endInteractivity, (), (), , )                                                                             \
  OP(bool, isInInteractivity, (), (), false, const)                                                                  \
  OP(double, interactivityFrameRate, (), (), 0.0, const)                                                             \
  OP(void, setBackground, (KvGiObjectId background), (background), , )                                               \
  OP(KvGiObjectId, background, (), (), nullptr, const)                                                               \
  OP(void, enableDefaultLighting, (bool on), (on), , )                                                               \
  OP(void, enableAntiAliasing, (bool on), (on), , )                                                                  \
  OP(void, enableStereo, (bool on), (on), , )                                                                        \
  OP(bool, isStereoEnabled, (), (), false, const)                                                                    \
  OP(void, setStereoParameters, (double magnitude, double parallax), (magnitude, parallax), , )                      \
  OP(void, getStereoParameters, (double& magnitude, double& parallax), (magnitude, parallax), , const)               \
  OP(void, setViewport3dClipping, (const KvRxObject* clipping), (clipping), , )                                      \
  OP(const KvRxObject*, viewport3dClipping, (), (), nullptr, const)                                                  \
  OP(void, setLinetypeScaleMultiplier, (double multiplier), (multiplier), , )                                        \
  OP(double, linetypeScaleMultiplier, (), (), 1.0, const)                                                            \
  OP(void, setAlternateLinetypeScaleMultiplier, (double multiplier), (multiplier), , )                               \
  OP(double, linetypeAlternateScaleMultiplier, (), (), 1.0, const)

// Stands in for another view behind the same interface: a call made on the wrapper reaches the
// wrapped view with its arguments unchanged, and the result comes back unchanged. One pointer is
// the only state, so camera, clipping, layers and drawables stay in the wrapped view, and a setter
// called here changes that view for everyone who uses it. The pointer is tested anew in each
// forwarded call, which lets the wrapper be handed out before a view is set and reused for another
// view later. Drawing is the exception: update() stops here and does not redraw the wrapped view.
class KvGsViewWrapper : public KvGsView {
 public:
  // The render mode answered when no view is wrapped.
  static constexpr RenderMode kNoMode = static_cast<RenderMode>(7);

  // A new wrapper has no view, since the member initializer sets the pointer to null, and it can
  // be called at once. Setters are then without effect and nothing is remembered for later:
  // setFieldWidth-like state such as a lens length of 35 given now is lost, lensLength() still
  // answers 50, and a view wrapped afterwards does not receive the 35. Call setWrappedView() first
  // when a setting has to last.
  KvGsViewWrapper() = default;

  // Not counted: the wrapper lives inside the object that uses it, which outlives the wrapping.
  KvGsView* wrappedView() const { return m_view; }
  // Replaces the pointer and does nothing else: the view wrapped before is neither released nor
  // told, and no state is carried from it to the new one. Null is allowed and brings back the
  // neutral answers. The caller keeps the view alive while it is wrapped and sets null or another
  // view before it goes away, because the forwarders test only for null. The wrapper must not be
  // given itself, directly or through a chain of wrappers, since each forwarded call would then
  // recurse without end.
  void setWrappedView(KvGsView* view) { m_view = view; }

// Turns one entry of the list into one override. Params and Args carry their own parentheses, so
// their commas do not split the macro arguments, and they are pasted straight after the name in
// the declaration and in the call. An empty Default leaves a plain return, which suits void
// operations; the second return is also valid there, because a void function may return a void
// expression. With no view, operations that answer through reference parameters leave these
// untouched, so a caller of getViewport() or getStereoParameters() should initialize its variables
// first.
#define KV_GS_VIEW_WRAPPER_FORWARD(Ret, name, Params, Args, Default, Const) \
  Ret name Params Const override {                                          \
    if (!m_view)                                                            \
      return Default;                                                       \
    return m_view->name Args;                                               \
  }
  // Expands to the whole set of forwarders, public like the members around them. Overloads need an
  // entry each, as with the two forms of setViewport, dolly and invalidate: a name declared in
  // this class hides the base overloads of that name for calls made through the wrapper type.
  // Because the generated functions are marked override, an entry whose parameters, result or
  // constness no longer fit the base view fails to compile instead of quietly becoming a separate
  // function. A new forwarded operation therefore takes one new entry in the list and no code
  // here.
  KV_GS_VIEW_WRAPPER_OPERATIONS(KV_GS_VIEW_WRAPPER_FORWARD)
#undef KV_GS_VIEW_WRAPPER_FORWARD

  // Reaches the wrapped view as an empty clip region.
  void removeViewportClipRegion() override { setViewportClipRegion({}, {}); }
  // A wrapper is not drawn by itself.
  void update() override {}
  // Answers the wrapped view's current mode at the time of the call, so a change made directly on
  // that view shows here too. Setting is not symmetrical with the empty case: setMode() is a plain
  // forwarder, so with no view its argument is dropped and this still answers kNoMode. For
  // example, setMode() with value 2 on an empty wrapper is followed by a mode() of 7. The function
  // is virtual, so a derived wrapper can report a different mode while the other operations keep
  // going to the same view.
  RenderMode mode() const override { return m_view ? m_view->mode() : kNoMode; }

 private:
  // Borrowed pointer, never deleted here; null is a regular state that means no view is wrapped.
  // It is private, so derived classes read and change it through wrappedView() and
  // setWrappedView(). Constness of the wrapper does not extend to the view: a const wrapper still
  // hands out a view that can be modified. There is no locking around the test and the call that
  // follows it, so the pointer must not be changed from another thread while an operation is
  // running.
  KvGsView* m_view = nullptr;
};
