// A view of a graphics device: a camera (position, target, up vector, field, projection), a viewport on the device,
// clipping, a render mode and the drawables it shows, each with the model that caches its graphics. Views are made by
// their device's module and belong to their device once added.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/rx/KvRxObject.h"

class KvGePoint2d;
class KvGePoint3d;
class KvGeVector3d;
class KvGeMatrix3d;
class KvGeExtents3d;
class KvGiContext;
class KvGiDrawable;
class KvGsDevice;
class KvGsModel;
class KvGsSelectionReactor;

class KvGsView : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGsView);

  // What the view draws: shaded modes fill faces, the optimized 2D mode caches flat metafiles.
  enum RenderMode : int32_t {
    kBoundingBox = -1,
    k2DOptimized = 0,
    kWireframe = 1,
    kHiddenLine = 2,
    kFlatShaded = 3,
    kGouraudShaded = 4,
    kFlatShadedWithWireframe = 5,
    kGouraudShadedWithWireframe = 6,
  };
  enum Projection : int32_t { kParallel = 0, kPerspective = 1 };
  // The shapes a pick is given as. kPoint is a point pick given as the two corners of its aperture.
  enum SelectionMode : int32_t {
    kWindow = 0,
    kCrossing = 1,
    kFence = 2,
    kWPoly = 3,
    kCPoly = 4,
    kPoint = 16,
  };

  virtual KvGsDevice* device() const = 0;
  virtual void setUserGiContext(KvGiContext* context) = 0;
  virtual KvGiContext* userGiContext() const = 0;

  // Line weights: hundredths of a millimetre become pixels by this scale; an enum table overrides it.
  virtual void setLineweightToDcScale(double scale) = 0;
  virtual double lineweightToDcScale() const = 0;
  virtual void setLineweightEnum(const std::vector<uint8_t>& pixelsByIndex) = 0;

  // The viewport in normalized device coordinates (0..1, lower-left origin), or in device pixels.
  virtual void setViewport(const KvGePoint2d& lowerLeft, const KvGePoint2d& upperRight) = 0;
  virtual void setViewport(const KvGsDCRect& screenRect) = 0;
  virtual void getViewport(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const = 0;
  virtual void getViewport(KvGsDCRect& screenRect) const = 0;
  // Non-rectangular clipping in device pixels: contours of `counts[i]` consecutive points.
  virtual void setViewportClipRegion(const std::vector<int>& counts, const std::vector<KvGePoint2d>& points) = 0;
  virtual void viewportClipRegion(std::vector<int>& counts, std::vector<KvGePoint2d>& points) const = 0;
  virtual void removeViewportClipRegion() = 0;

  virtual void setViewportBorderProperties(uint32_t color, int width) = 0;
  virtual void getViewportBorderProperties(uint32_t& color, int& width) const = 0;
  virtual void setViewportBorderVisibility(bool visible) = 0;
  virtual bool isViewportBorderVisible() const = 0;

  // Front and back clipping planes, as distances from the target along the view direction.
  virtual void setEnableFrontClip(bool enable) = 0;
  virtual bool isFrontClipped() const = 0;
  virtual void setFrontClip(double distance) = 0;
  virtual double frontClip() const = 0;
  virtual void setEnableBackClip(bool enable) = 0;
  virtual bool isBackClipped() const = 0;
  virtual void setBackClip(double distance) = 0;
  virtual double backClip() const = 0;

  // The camera, in world coordinates.
  virtual void setView(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector,
                       double fieldWidth, double fieldHeight, Projection projection = kParallel) = 0;
  virtual KvGePoint3d position() const = 0;
  virtual KvGePoint3d target() const = 0;
  virtual KvGeVector3d upVector() const = 0;
  virtual double fieldWidth() const = 0;
  virtual double fieldHeight() const = 0;
  virtual bool isPerspective() const = 0;
  // The lens length in millimetres of a 35 mm camera; it sets the perspective's focal length.
  virtual double lensLength() const = 0;
  virtual void setLensLength(double lensLength) = 0;

  // Camera motions. dolly moves position and target by a vector in eye coordinates; roll turns about the view
  // direction; orbit turns the camera about the target (x about the eye X axis, then y about the eye Y axis); zoom
  // divides the field by the factor; pan moves by a vector in eye coordinates like dolly, without z.
  virtual void dolly(const KvGeVector3d& eyeVector) = 0;
  virtual void dolly(double x, double y, double z) = 0;
  virtual void roll(double angle) = 0;
  virtual void orbit(double x, double y) = 0;
  virtual void zoom(double factor) = 0;
  virtual void pan(double x, double y) = 0;
  // Fits the field around the box given in world coordinates.
  virtual void zoomExtents(const KvGePoint3d& minPoint, const KvGePoint3d& maxPoint) = 0;

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isVisible() const = 0;

  virtual void freezeLayer(KvGiObjectId layer) = 0;
  virtual void thawLayer(KvGiObjectId layer) = 0;
  virtual void clearFrozenLayers() = 0;
  virtual bool isLayerVisible(KvGiObjectId layer) const = 0;

  virtual void invalidate() = 0;
  virtual void invalidate(const KvGsDCRect& screenRect) = 0;
  virtual bool isValid() const = 0;
  virtual void update() = 0;

  virtual RenderMode mode() const = 0;
  virtual void setMode(RenderMode mode) = 0;

  // The drawables the view shows, each cached by its model (null: drawn without a cache).
  virtual bool add(KvGiDrawable* drawable, KvGsModel* model) = 0;
  virtual bool erase(KvGiDrawable* drawable) = 0;
  virtual void eraseAll() = 0;
  // The drawables shown, in the order they were added; out of range, null. The id is null for a transient drawable.
  virtual int numRootDrawables() const = 0;
  virtual KvGiDrawable* rootDrawableAt(int index) const = 0;
  virtual KvGiObjectId rootDrawableIdAt(int index) const = 0;

  // World to eye, eye to normalized projection, projection to device pixels, and their products.
  virtual KvGeMatrix3d viewingMatrix() const = 0;
  virtual KvGeMatrix3d projectionMatrix() const = 0;
  virtual KvGeMatrix3d screenMatrix() const = 0;
  virtual KvGeMatrix3d worldToDeviceMatrix() const = 0;
  virtual KvGeMatrix3d objectToDeviceMatrix() const = 0;
  // Pixels per world unit along x and y at a world point; in perspective, at that point's depth unless told not to.
  virtual void getNumPixelsInUnitSquare(const KvGePoint3d& point, KvGePoint2d& pixelDensity,
                                        bool includePerspective = true) const = 0;

  // Picks: the points in device pixels. Every hit is reported to the reactor before the call returns.
  virtual void select(const KvGsDCPoint* points, int count, KvGsSelectionReactor* reactor, SelectionMode mode) = 0;
  // The extents of what the view shows, in eye coordinates; false when there is nothing.
  virtual bool viewExtents(KvGeExtents3d& extents) const = 0;
  // Whether a world point projects into the viewport.
  virtual bool pointInView(const KvGePoint3d& point) const = 0;
  // Whether the view is cleared with the device's background colour before it draws (0 no, 1 yes).
  virtual void setClearColor(int clearColor) = 0;
  // Whether a device pixel lies in the viewport.
  virtual bool isPointInViewport(int x, int y) const = 0;
  // Zooms and pans so that the window between two eye-space corners fills the view.
  virtual void zoomWindow(const KvGePoint2d& lowerLeft, const KvGePoint2d& upperRight) = 0;
  // Copies the camera, viewport, clipping and mode into another view.
  virtual void viewParameters(KvGsView* target) const = 0;

  // Interactivity: while the host drags or orbits, a view asks for frames at a rate (frames per second).
  virtual void beginInteractivity(double frameRate) = 0;
  virtual void endInteractivity() = 0;
  virtual bool isInInteractivity() const = 0;
  virtual double interactivityFrameRate() const = 0;

  // Display settings. A setter that changes its value invalidates the view; one that leaves it as it was does
  // nothing.
  virtual void setBackground(KvGiObjectId background) = 0;
  virtual KvGiObjectId background() const = 0;
  virtual void enableDefaultLighting(bool on) = 0;
  virtual void enableAntiAliasing(bool on) = 0;
  // Stereo viewing, with the pair's magnitude and parallax.
  virtual void enableStereo(bool on) = 0;
  virtual bool isStereoEnabled() const = 0;
  virtual void setStereoParameters(double magnitude, double parallax) = 0;
  virtual void getStereoParameters(double& magnitude, double& parallax) const = 0;
  // The object that clips the view in three dimensions, held by the view; null when none does.
  virtual void setViewport3dClipping(const KvRxObject* clipping) = 0;
  virtual const KvRxObject* viewport3dClipping() const = 0;
  // Multipliers of the linetype scale of what the view draws (the alternate one for paper-space scaling).
  virtual void setLinetypeScaleMultiplier(double multiplier) = 0;
  virtual double linetypeScaleMultiplier() const = 0;
  virtual void setAlternateLinetypeScaleMultiplier(double multiplier) = 0;
  virtual double linetypeAlternateScaleMultiplier() const = 0;
};
