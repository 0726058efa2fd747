// The camera and viewport of a view, and everything derived from them: the viewing, projection and screen matrices,
// pixels per unit, clipping, borders and line weights. Camera changes go through one place (onWorldToEyeChanged), so
// that a subclass that caches view-dependent geometry learns of every zoom, dolly, roll and orbit.
//
// Coordinate spaces: world; eye (origin at the target, +z towards the camera, y up); normalized projection (the field
// maps to [-1, 1] in x and y); device pixels (y growing downwards, the viewport's screen rectangle).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gs/KvGsClientViewInfo.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/gs/vectorize/KvGsViewOverlayData.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGiVisualStyle;
class KvGsNode;
class KvGsBaseModule;
class KvGsBaseVectorizeDevice;

class KvGsViewImpl : public KvGsView {
 public:
  KVRX_DECLARE_MEMBERS(KvGsViewImpl);
  KvGsViewImpl();
  ~KvGsViewImpl() override;

  // Binds a new view to its device (may be null until the device adds it) and its host information.
  void init(KvGsBaseVectorizeDevice* device, const KvGsClientViewInfo* info, bool enableLayerVisibilityPerView);
  const KvGsClientViewInfo& getClientViewInfo() const { return m_clientInfo; }
  void setClientViewInfo(const KvGsClientViewInfo& info) { m_clientInfo = info; }
  void setBaseModule(KvGsBaseModule* module);
  KvGsBaseModule* baseModule() const { return m_module.get(); }

  // KvGsView
  KvGsDevice* device() const override;
  KvGsBaseVectorizeDevice* baseDevice() const { return m_device; }
  void setDevice(KvGsBaseVectorizeDevice* device) { m_device = device; }
  void setUserGiContext(KvGiContext* context) override;
  KvGiContext* userGiContext() const override;

  void setLineweightToDcScale(double scale) override;
  double lineweightToDcScale() const override { return m_lineweightToDcScale; }
  void setLineweightEnum(const std::vector<uint8_t>& pixelsByIndex) override;
  const std::vector<uint8_t>& lineweightEnum() const { return m_lineweightEnum; }
  // A line weight in hundredths of a millimetre as pixels: the enum table when set, else the scale. Setting the
  // scale drops the table.
  double lineweightToPixels(int32_t lineweight) const;

  void setViewport(const KvGePoint2d& lowerLeft, const KvGePoint2d& upperRight) override;
  void setViewport(const KvGsDCRect& screenRect) override;
  void getViewport(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const override;
  void getViewport(KvGsDCRect& screenRect) const override;
  void setViewportClipRegion(const std::vector<int>& counts, const std::vector<KvGePoint2d>& points) override;
  void viewportClipRegion(std::vector<int>& counts, std::vector<KvGePoint2d>& points) const override;
  void removeViewportClipRegion() override;
  bool hasViewportClipRegion() const { return !m_clipCounts.empty(); }

  void setViewportBorderProperties(uint32_t color, int width) override;
  void getViewportBorderProperties(uint32_t& color, int& width) const override;
  void setViewportBorderVisibility(bool visible) override;
  bool isViewportBorderVisible() const override { return m_borderVisible; }

  void setEnableFrontClip(bool enable) override;
  bool isFrontClipped() const override { return m_frontClip; }
  void setFrontClip(double distance) override;
  double frontClip() const override { return m_frontClipDistance; }
  void setEnableBackClip(bool enable) override;
  bool isBackClipped() const override { return m_backClip; }
  void setBackClip(double distance) override;
  double backClip() const override { return m_backClipDistance; }

  void setView(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector, double fieldWidth,
               double fieldHeight, Projection projection = kParallel) override;
  KvGePoint3d position() const override { return m_position; }
  KvGePoint3d target() const override { return m_target; }
  KvGeVector3d upVector() const override { return m_upVector; }
  double fieldWidth() const override { return m_fieldWidth; }
  double fieldHeight() const override { return m_fieldHeight; }
  bool isPerspective() const override { return m_perspective; }
  double lensLength() const override { return m_lensLength; }
  void setLensLength(double lensLength) override;
  // The distance from the camera to the projection plane at the target, given by the lens length and the field.
  double focalLength() const;

  void dolly(const KvGeVector3d& eyeVector) override;
  void dolly(double x, double y, double z) override;
  void roll(double angle) override;
  void orbit(double x, double y) override;
  void zoom(double factor) override;
  void pan(double x, double y) override;
  void zoomExtents(const KvGePoint3d& minPoint, const KvGePoint3d& maxPoint) override;

  void show() override;
  void hide() override;
  bool isVisible() const override { return m_visible; }

  void freezeLayer(KvGiObjectId layer) override;
  void thawLayer(KvGiObjectId layer) override;
  void clearFrozenLayers() override;
  bool isLayerVisible(KvGiObjectId layer) const override;
  const std::set<KvGiObjectId>& frozenLayers() const { return m_frozenLayers; }

  void invalidate() override;
  void invalidate(const KvGsDCRect& screenRect) override;
  bool isValid() const override;
  void setValid(bool valid);
  // The part of the screen that needs redrawing; null when valid.
  const KvGsDCRect& invalidRect() const { return m_invalidRect; }

  RenderMode mode() const override { return m_mode; }
  void setMode(RenderMode mode) override;

  KvGeMatrix3d viewingMatrix() const override;
  KvGeMatrix3d projectionMatrix() const override;
  KvGeMatrix3d screenMatrix() const override;
  KvGeMatrix3d worldToDeviceMatrix() const override;
  KvGeMatrix3d objectToDeviceMatrix() const override;
  KvGeMatrix3d eyeToScreenMatrix() const;
  KvGeMatrix3d worldToEyeMatrix() const { return viewingMatrix(); }
  KvGeMatrix3d eyeToWorldMatrix() const;
  void getNumPixelsInUnitSquare(const KvGePoint3d& point, KvGePoint2d& pixelDensity,
                                bool includePerspective = true) const override;
  // Perspective division of an eye point in place (and back); false for a parallel view.
  bool doPerspectivePt(KvGePoint3d& eyePoint) const;
  bool doInversePerspectivePt(KvGePoint3d& eyePoint) const;

  // The viewport's pixels on the device, normalised (see KvGsDCRect.h).
  KvGsDCRect screenRect() const;
  // The same with its corners in the order the projection maps them: m_min is where the view's lower-left corner
  // lands and m_max its upper-right, so that a view shown the usual way up is bottom-up. Only the projection, the
  // host's getViewport and back ends that mirror a view read this form.
  KvGsDCRect viewportOnDevice() const;
  // The viewport's lower-left and upper-right corners in fractional device pixels.
  void viewportDcCorners(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const;
  bool isPointInViewport(int x, int y) const override;
  bool isViewportOnScreen() const;
  // Interactivity: while the host drags or orbits, a view asks for frames at a rate (frames per second).
  void beginInteractivity(double frameRate) override {
    m_interactive = true;
    m_interactivityFrameRate = frameRate;
  }
  void endInteractivity() override { m_interactive = false; }
  bool isInInteractivity() const override { return m_interactive; }
  double interactivityFrameRate() const override { return m_interactivityFrameRate; }
  bool pointInView(const KvGePoint3d& point) const override;
  bool viewExtents(KvGeExtents3d& extents) const override;
  void setClearColor(int clearColor) override { m_clearColor = clearColor; }
  int clearColor() const { return m_clearColor; }
  // Non-zero while the view holds the renderer's shared copies of database objects as they are (no view of the
  // device brings them into line with the database then).
  uint32_t holdValue() const { return m_holdValue; }
  void setHoldValue(uint32_t value) { m_holdValue = value; }

  // The viewport in fractional device pixels, rounded to whole ones.
  virtual void setViewport(const KvGsDCRectDouble& screenRect);
  // Zooms and pans so that the window between two eye-space corners fills the view.
  void zoomWindow(const KvGePoint2d& lowerLeft, const KvGePoint2d& upperRight) override;
  // Display settings of the view. Each setter that changes its value invalidates the view; one that leaves it as it
  // was does nothing.
  virtual void setVisualStyle(KvGiObjectId visualStyle);
  KvGiObjectId visualStyle() const { return m_visualStyle; }
  // The style's values given as an object (a style the host made up, or its own copy of one): they stand for the
  // values behind the id wherever the view's style is read. visualStyle(out) copies them and answers true, or
  // answers false when the view was given no such object.
  virtual void setVisualStyle(const KvGiVisualStyle& visualStyle);
  bool visualStyle(KvGiVisualStyle& visualStyle) const;
  void setBackground(KvGiObjectId background) override;
  KvGiObjectId background() const override { return m_background; }
  virtual void setBackgroundColor(uint32_t color);
  uint32_t backgroundColor() const { return m_backgroundColor; }
  void enableDefaultLighting(bool on) override;
  bool defaultLightingEnabled() const { return m_defaultLighting; }
  void enableAntiAliasing(bool on) override;
  bool antiAliasingEnabled() const { return m_antiAliasing; }
  void enableStereo(bool on) override;
  bool isStereoEnabled() const override { return m_stereo; }
  void setStereoParameters(double magnitude, double parallax) override;
  void getStereoParameters(double& magnitude, double& parallax) const override {
    magnitude = m_stereoMagnitude;
    parallax = m_stereoParallax;
  }
  void setViewport3dClipping(const KvRxObject* clipping) override;
  const KvRxObject* viewport3dClipping() const override { return m_clipping3d.get(); }
  void setLinetypeScaleMultiplier(double multiplier) override;
  double linetypeScaleMultiplier() const override { return m_linetypeScale; }
  void setAlternateLinetypeScaleMultiplier(double multiplier) override;
  double linetypeAlternateScaleMultiplier() const override { return m_alternateLinetypeScale; }
  // Whether a plot of the view shows transparency; without it a plot draws everything opaque. Set it before the
  // plot's first update: what is already cached keeps the transparency it was recorded with.
  void setPlotTransparency(bool on) { m_plotTransparency = on; }
  bool isPlotTransparency() const { return m_plotTransparency; }

  // The view's drawables and their models, in the order they were added.
  struct RootDrawable {
    KvSmartPtr<KvGiDrawable> drawable;
    KvGsModel* model = nullptr;
  };
  bool add(KvGiDrawable* drawable, KvGsModel* model) override;
  bool erase(KvGiDrawable* drawable) override;
  void eraseAll() override;
  const std::vector<RootDrawable>& rootDrawables() const { return m_drawables; }
  int numRootDrawables() const override { return static_cast<int>(m_drawables.size()); }
  KvGiDrawable* rootDrawableAt(int index) const override;
  KvGiObjectId rootDrawableIdAt(int index) const override;
  // The drawable of the root at an index; KvError eInvalidIndex for an index outside the array.
  KvGiDrawable* drawableAt(size_t index) const;
  // The cache node of a root drawable in its model (a base-library model), or null.
  static KvGsNode* getRootNode(const RootDrawable& root);
  // The distinct models of the root drawables.
  std::vector<KvGsModel*> models() const;
  // A number of this view among the views of a model, kept by the model so that nodes store per-view data densely.
  uint32_t localViewportId(const KvGsModel* model) const;
  void setLocalViewportId(const KvGsModel* model, uint32_t id);
  // Drops the drawables shown in a model that is being destroyed.
  void forgetModel(const KvGsModel* model);

  // The view's data per overlay: overlay 0 always, and each overlay that a root drawable's model goes to.
  KvGsViewOverlayDataContainer& overlayContainer() { return m_overlayData; }
  const KvGsViewOverlayDataContainer& overlayContainer() const { return m_overlayData; }

  // Zoom about a device pixel (the point under it stays under it) and pan by a pixel offset. Answer false when the
  // camera change is refused; the base refuses nothing.
  virtual bool safeZoom(const KvGsDCPoint& pixel, double factor);
  virtual bool safePan(const KvGsDCPoint& offset);
  // 0 while the camera stays where cached geometry is valid, 1 when a change must be refused, 2 when the cache must be
  // regenerated; the base keeps no such limits.
  virtual int exceededMaxViewExtents() const { return 0; }

  // The view stack: pushView saves the camera; popView removes the newest saved camera and, with restore, puts it
  // back. popView answers false on an empty stack. At most kMaxViewStack cameras are kept; the oldest go first.
  static constexpr size_t kMaxViewStack = 33;
  virtual void pushView();
  virtual bool popView(bool restore);
  size_t viewStackSize() const { return m_viewStack.size(); }

  // Copies the camera, viewport, clipping and mode of another view.
  void viewParameters(KvGsView* target) const override;

 protected:
  // Every camera change ends here. The base invalidates the view; subclasses that cache view-dependent data extend it.
  virtual void onWorldToEyeChanged();

  struct ModelViewportId {
    const KvGsModel* model;
    uint32_t id;
  };

  KvGsBaseVectorizeDevice* m_device = nullptr;
  KvSmartPtr<KvGsBaseModule> m_module;
  KvSmartPtr<KvGiContext> m_userContext;
  KvGsClientViewInfo m_clientInfo;
  bool m_layerVisibilityPerView = false;

  KvGePoint3d m_position{0.0, 0.0, 1.0};
  KvGePoint3d m_target{0.0, 0.0, 0.0};
  KvGeVector3d m_upVector{0.0, 1.0, 0.0};
  double m_fieldWidth = 1.0;
  double m_fieldHeight = 1.0;
  bool m_perspective = false;
  double m_lensLength = 50.0;

  KvGePoint2d m_viewportLowerLeft{0.0, 0.0};
  KvGePoint2d m_viewportUpperRight{1.0, 1.0};
  bool m_viewportInPixels = false;
  KvGsDCRect m_viewportPixels;
  std::vector<int> m_clipCounts;
  std::vector<KvGePoint2d> m_clipPoints;

  uint32_t m_borderColor = 0x00FFFFFF;
  int m_borderWidth = 1;
  bool m_borderVisible = false;
  bool m_frontClip = false;
  bool m_backClip = false;
  double m_frontClipDistance = 0.0;
  double m_backClipDistance = 0.0;

  double m_lineweightToDcScale = 0.0;
  std::vector<uint8_t> m_lineweightEnum;

  RenderMode m_mode = k2DOptimized;
  bool m_visible = true;
  bool m_valid = false;
  KvGsDCRect m_invalidRect;
  int m_clearColor = 1;
  uint32_t m_holdValue = 0;
  KvGiObjectId m_visualStyle = nullptr;
  std::unique_ptr<KvGiVisualStyle> m_visualStyleObject;
  KvGiObjectId m_background = nullptr;
  uint32_t m_backgroundColor = 0;
  bool m_defaultLighting = false;
  bool m_antiAliasing = false;
  bool m_stereo = false;
  bool m_plotTransparency = false;
  double m_stereoMagnitude = 0.0;
  double m_stereoParallax = 0.0;
  KvSmartPtr<KvRxObject> m_clipping3d;
  double m_linetypeScale = 1.0;
  double m_alternateLinetypeScale = 1.0;
  std::set<KvGiObjectId> m_frozenLayers;
  std::vector<RootDrawable> m_drawables;
  std::vector<ModelViewportId> m_localIds;
  KvGsViewOverlayDataContainer m_overlayData;

  struct Camera {
    KvGePoint3d position;
    KvGePoint3d target;
    KvGeVector3d upVector;
    double fieldWidth;
    double fieldHeight;
    bool perspective;
    double lensLength;
  };
  std::vector<Camera> m_viewStack;
  bool m_interactive = false;
  double m_interactivityFrameRate = 0.0;
};
