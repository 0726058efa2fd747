// The shader renderer's view: the draw-order view made to feed a rendition. Before each vectorization it prepares
// its precision-fix transforms, its visual style and the render mode it is drawn in; after it, it pushes its viewport,
// camera, overlays, line weights, visual style and lights into the device's rendition as records keyed by the view
// itself, each only when its synchronisation flags or a comparison with the last value sent say it changed.
//
// Its definitions are split by concern: KvTrVecView.cpp (update bracket, preparation, visual style, selection,
// camera guards, models and their notifications, property changes), KvTrVecViewSync.cpp (the records sent to the
// rendition and the order they go in), KvTrVecViewScale.cpp (the scaled render of the window device).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "renderer/device/KvDrawOrderBaseView.h"
#include "renderer/device/KvGsViewPropChangeCbk.h"
#include "kvbase/gs/vectorize/KvGsLightsAccumulationContainter.h"
#include "renderer/device/KvTrVecLight.h"
#include "renderer/device/TrFPPrecisionFix.h"
#include "renderer/rendition/KvTrVisCamera.h"
#include "renderer/rendition/KvTrVisRenditionTypes.h"

class KvTrVecDevice;
class KvTrVisRendition;
class KvGsProperties;
class KvGsViewportPropertiesSet;
class KvGiContext;

// The pending synchronisation word of a renderer view: each bit names what must be sent to the rendition again.
class KvTrVisSyncFlags {
 public:
  enum Flag : uint32_t {
    kViewportRect = 0x1,
    kClipRegion = 0x2,
    kBorder = 0x4,
    kViewTransform = 0x8,
    kVisibility = 0x80,
    kLineweightScale = 0x100,
    kLineweightTable = 0x200,
    kVisualStyle = 0x400,
    // Tested with kVisualStyle before the visual-style record goes; nothing raises it.
    kVisualStyleExtra = 0x8000,
    kAntiAliasing = 0x80000,
    kBackgroundColor = 0x100000,
  };
  // What resetForRegeneration asks to be sent again.
  static constexpr uint32_t kRegenerationResend = 0x78B;

  uint32_t syncFlags() const { return m_syncFlags; }
  bool hasSyncFlag(uint32_t flags) const { return (m_syncFlags & flags) != 0; }
  void raiseSyncFlags(uint32_t flags) { m_syncFlags |= flags; }
  void dropSyncFlags(uint32_t flags) { m_syncFlags &= ~flags; }
  void clearSyncFlags() { m_syncFlags = 0; }

 private:
  // A new view sends its viewport rectangle.
  uint32_t m_syncFlags = kViewportRect;
};

class KvTrVecView : public KvGsViewPropChangeCbk<KvDrawOrderBaseView>,
                    public KvTrVisSyncFlags,
                    public TrFPPrecisionFix {
 public:
  using Base = KvGsViewPropChangeCbk<KvDrawOrderBaseView>;

  // The render mode that no mode has: the override is not yet computed.
  static constexpr int32_t kModeNotComputed = 7;
  // Regeneration types the view asks for.
  enum RegenType : int32_t { kRegenStandard = 2, kRegenHideOrShade = 3, kRegenRender = 4 };

  // One overlay's data: the draw order, the projection last sent for the overlay and two extents boxes (empty).
  class TrVecViewOverlayData : public DrawOrderOverlayData {
   public:
    TrVecViewOverlayData();
    KvGeMatrix3d projection;
    KvGeExtents3d extents[2];
    void emptyExtents();
  };

  // What applyOutputScale saves and the window device puts back after a scaled render.
  struct ScaledRenderSave {
    KvTrVecView* view = nullptr;
    KvTrVisRendition* rendition = nullptr;
    KvGePoint3d position;
    KvGePoint3d target;
    KvGsDCRect screenRect{0, 0, 0, 0};
    double fieldWidth = 0.0;
    double fieldHeight = 0.0;
  };

  KvTrVecView();
  ~KvTrVecView() override;

  // --- Update (KvTrVecView.cpp) ---------------------------------------------------------------------------
  // The rendition bracket around the base vectorizing update; without a usable rendition only the base update runs.
  void update() override;
  // Prepares transforms, visual style, update margin and render mode for an update; true when the recentring matrix
  // changed.
  bool prepareViewForUpdate();
  // The draw-order family's full resend after a regeneration.
  virtual void resetForRegeneration();
  // Forgets what was sent, for a rendition that knows nothing of the view: the next synchronisation sends it all.
  void forgetSentState();

  // --- Visual style -----------------------------------------------------------------------------------------
  // Whether visual styles are used: the rendition can, the host allows, and the view is in no legacy mode.
  bool useVisualStyles() const;
  // The renderer id of the view's visual style, -1 when visual styles are not used (out then untouched); out gets the
  // container entry's property record, or null.
  int64_t resolveVisualStyleId(KvTrVisVisualStyle** out = nullptr);
  // Sets the view's visual style (the base view's), which invalidates the view when it changes.
  virtual void setVisualStyle2(KvGiObjectId visualStyle);
  // The id the preparation resolves: the visual style of the view's viewport properties, or the view's own when
  // it has none or force change mode is set.
  KvGiObjectId visualStyleObjectId() const;

  // --- Viewport properties ----------------------------------------------------------------------------------
  // Re-reads the kinds of viewport properties named in mask (KvGsProperties::PropertiesType bits) from the view's
  // viewport object; answers whether any changed.
  bool updateViewportProperties(uint32_t mask);
  // The viewport properties of one kind, or null when the view's viewport gives none.
  const KvGsProperties* getViewportPropertiesForType(uint32_t type) const;
  // Brings every kind of viewport properties up to date; answers whether any changed, or force.
  bool updateViewProps(bool force);
  // updateViewProps (false) for a view whose graphics were regenerated by a selection or an extents query.
  bool updateViewPropsUncached();
  // The lighting record of the view's viewport properties, or null.
  const KvGiViewportLighting* viewportLighting() const;

  // --- Render mode ------------------------------------------------------------------------------------------
  int32_t renderModeOverride() const { return m_renderModeOverride; }
  int32_t ownRenderMode() const { return m_ownRenderMode; }
  int32_t regenType() const { return m_regenType; }
  int32_t ownRegenType() const { return m_ownRegenType; }
  bool hasWireframeName() const { return m_wireframeName != 0; }
  // The render mode derived from a visual style's four mode bytes and flat flag; the regen type likewise.
  static int32_t renderModeFromStyleBytes(const uint8_t bytes[4], bool flat);
  static int32_t regenTypeFromStyleBytes(const uint8_t bytes[4]);
  // The regeneration type a render mode of the view's own asks for.
  static int32_t ownRegenTypeOfMode(int32_t mode);
  // Sets the render mode the view is drawn in without reporting a property change.
  void setModeOverride(int32_t mode);
  virtual void setForceChangeMode(bool on) { m_forceChangeMode = on ? 1 : 0; }
  int32_t partialUpdateExtentsEnlargement() const { return m_updateMargin; }

  // --- Synchronisation (KvTrVecViewSync.cpp) ----------------------------------------------------------------
  // Each answers whether anything had changed since the last synchronisation (and so went to the rendition).
  virtual bool syncToRendition(KvTrVisRendition& rendition);
  virtual bool syncViewport(KvTrVisRendition& rendition);
  // Whether the view's own synchronisation after its vectorization sent a change since the device last asked;
  // asking clears it.
  bool takeChangeSentByUpdate() { return std::exchange(m_updateSentChange, false); }
  void syncViewParams(KvTrVisRendition& rendition);
  // The view's lights: after the vectorization a borrowed vectorizer turns on the lights of the view's root
  // containers and those its vectorizers met inside other drawables (the lights accumulation container), and
  // converts each into an entry of the user list (addLightEntry); the list is then completed with the default
  // lights and sent as it changed. releaseLights detaches them all when the view leaves its device.
  void syncLights(KvTrVisRendition& rendition);
  void dropLightsOfLeftDrawables();
  void addLightEntry(KvTrVecLightEntry entry) { m_lights.addLightEntry(std::move(entry)); }
  KvTrVecViewLights& lights() { return m_lights; }
  const KvTrVecViewLights& lights() const { return m_lights; }
  KvGsLightsAccumulationContainter& lightsAccumulation() { return m_lightsAccumulation; }
  // What a light is converted against: the device palette and the view's light transform (none).
  KvTrVecLightSource lightSource() const;
  void releaseLights(KvTrVisRendition& rendition);
  // What the light code needs of the view.
  KvTrVecLightView lightView();
  void syncContextFlags(KvTrVisRendition& rendition);
  void syncLineweights(KvTrVisRendition& rendition);
  void syncViewportRecord(KvTrVisRendition& rendition);
  void updateClipStrips();
  // The records, as they are sent.
  KvTrVisViewportDef makeViewportDefinition();
  KvTrVisViewParams fillViewParams(const KvGeMatrix3d& projection) const;
  KvGeMatrix3d viewportCorrectionMatrix() const;
  // The view's pixel rectangle on the device output; false when it is empty there.
  bool viewportPixelRect(KvGsDCRect& rect) const;
  // The normalised viewport rectangle (pixels divided into the output when asked for pixels).
  void normalizedViewportRect(double& x0, double& y0, double& x1, double& y1, bool pixels) const;
  uint32_t contextFlagsRecord() const;
  uint32_t fadingRecord() const;
  uint16_t lightingWord();
  bool isOnScreen() const { return m_onScreen != 0; }
  bool firstSyncDone() const { return m_firstSyncDone != 0; }

  // The view's clip strips and border contours, as the viewport record carries them.
  const std::vector<uint32_t>& clipStripCounts() const { return m_clipStripCounts; }
  const std::vector<KvTrVisFloat2>& clipStripPoints() const { return m_clipStripPoints; }
  const std::vector<uint32_t>& borderCounts() const { return m_borderCounts; }
  const std::vector<KvTrVisFloat2>& borderPoints() const { return m_borderPoints; }

  // --- Per-overlay forwarding, called by the draw-order base --------------------------------------------------
  void setOverlayMetafileOrder(int overlay, uint32_t first, int32_t removed, const uint64_t* items, uint32_t count);
  void setOverlayData(int overlay, const uint64_t* items, uint32_t count);
  void linkOverlay(int overlay, KvDrawOrderBaseView* other);
  void onOverlayItemsSpliced(int overlay, uint32_t position, uint32_t removedCount, const uint64_t* items,
                             uint32_t insertedCount) override;
  void onOverlayItemsCommitted(int overlay, const uint64_t* items, uint32_t count) override;
  void onOverlayShared(int overlay, KvDrawOrderBaseView* partner) override;
  // The overlays the view has data for (bit n: overlay n).
  uint32_t overlayMask() const;
  TrVecViewOverlayData* trOverlayData(int overlay) const;

  // --- Scaled render (KvTrVecViewScale.cpp) -------------------------------------------------------------------
  void applyOutputScale(ScaledRenderSave& save, KvTrVisRendition& rendition);
  // Puts back what applyOutputScale saved.
  void restoreOutputScale(const ScaledRenderSave& save);
  // Replaces the non-rectangular clip only when it differs; an empty set clears it.
  void setNonRectClip(const std::vector<int>& counts, const std::vector<KvGePoint2d>& points);

  // --- Selection, extents and camera guards -------------------------------------------------------------------
  void select(const KvGsDCPoint* points, int count, KvGsSelectionReactor* reactor, SelectionMode mode) override;
  bool viewExtents(KvGeExtents3d& extents) const override;
  // The base rectangle, grown by 3 pixels on each side when the device has a rendition.
  virtual void extentsToPixels(KvGsDCRect& rect, const KvGeExtents3d& extents) const;
  // Writes the widest depth range where asked; the renderer uses the scene depth of its own.
  virtual bool usesDept(double* minDepth, double* maxDepth) const;
  // Refuses (false) or clamps a zoom that would leave 1e-100 to 1e10 pixels per unit; zoom asks it first.
  virtual bool onZoomFactorChanging(double& factor) const;
  void zoom(double factor) override;

  // --- Models and overlays ------------------------------------------------------------------------------------
  bool add(KvGiDrawable* drawable, KvGsModel* model) override;
  virtual void attachModel(KvGsModel* model);
  virtual void detachModel(KvGsModel* model);
  void attachModelReactor(KvGsModel* model) override { attachModel(model); }
  void detachModelReactor(KvGsModel* model) override { detachModel(model); }
  virtual void registerOverlay(KvGsModel* model);
  virtual void unregisterOverlay(KvGsModel* model);
  // Layers and visual styles of a shown model that change or go reach the device's containers.
  bool onModified(KvGsModel* model, KvGiDrawable* modified, KvGiDrawable* parent) override;
  bool onErased(KvGsModel* model, KvGiDrawable* erased, KvGiDrawable* parent) override;

  // --- Property changes -----------------------------------------------------------------------------------------
  // Turns a property change of a kind into synchronisation flags.
  virtual void onViewPropertyChanged(ViewPropChange kind);
  void propertyChanged(ViewPropChange kind) override { onViewPropertyChanged(kind); }

  virtual bool isFirstRegen() const { return m_firstRegen != 0; }
  virtual void setRegenFlag(bool firstRegen) { m_firstRegen = firstRegen ? 1 : 0; }

  KvTrVecDevice* rendererDevice() const;
  KvTrVisRendition* rendition() const;

 protected:
  void onWorldToEyeChanged() override;

 private:
  // The visual-style side (KvTrVecViewVisualStyle.cpp): the style's name, its mode bytes and edge margins, and the
  // model notifications about styles.
  bool visualStyleNamedWireframe(KvGiObjectId id) const;
  static void styleModeBytes(KvTrVisVisualStyle& style, uint8_t bytes[4], bool& flat);
  bool onVisualStyleModified(KvTrVecDevice& device, KvGiDrawable* drawable);
  bool onVisualStyleErased(KvTrVecDevice& device, KvGiDrawable* drawable);
  bool gpuPickingWanted() const;
  void computeUpdateMargin(KvTrVisVisualStyle* style);
  void raiseMarginToSelectionStyles();
  void computeRenderModeOverride(KvTrVisVisualStyle* style);
  // The bracket of select and viewExtents: preparation before, mode and view properties put back after.
  template <class Fn>
  auto withPreparedView(Fn&& fn);

  std::vector<uint32_t> m_clipStripCounts;
  std::vector<KvTrVisFloat2> m_clipStripPoints;
  std::vector<uint32_t> m_borderCounts;
  std::vector<KvTrVisFloat2> m_borderPoints;
  uint8_t m_onScreen = 1;
  uint8_t m_firstSyncDone = 0;
  uint16_t m_lightingWord = 0;
  bool m_updateSentChange = false;
  // The initial records equal no computed one, so the first synchronisation sends both.
  static constexpr uint32_t kUnsentContextFlags = 0x01020001;
  static constexpr uint32_t kUnsentFadingBytes = 0x07000000;
  uint32_t m_contextFlags = kUnsentContextFlags;
  uint32_t m_fadingBytes = kUnsentFadingBytes;
  int32_t m_renderModeOverride = kModeNotComputed;
  int32_t m_ownRenderMode = kModeNotComputed;
  int32_t m_regenType = kRegenStandard;
  int32_t m_ownRegenType = 0;
  KvGiObjectId m_visualStyleObjectId = nullptr;
  uint8_t m_wireframeName = 0;
  int32_t m_updateMargin = 0;
  uint8_t m_forceChangeMode = 0;
  uint8_t m_firstRegen = 1;
  KvTrVecViewLights m_lights;
  KvGsLightsAccumulationContainter m_lightsAccumulation;
  // The camera block last sent, so that a camera already sent goes out once: a camera change runs the transient
  // update, whose redraw sends the new camera, before the change is reported to the view (flag 0x8).
  std::optional<KvTrVisViewParams> m_sentViewParams;
  std::unique_ptr<KvGsViewportPropertiesSet> m_viewportProperties;
};
