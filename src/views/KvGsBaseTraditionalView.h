// The common base of the classic views. It joins the framework's multithreaded vectorize view with its vectorizer
// and adds what the classic device needs of a view: an update asked from outside the device's update loop goes
// through the device; the number of regeneration threads comes from the device's multithreading decision and its
// "MaxRegenThreads" property; every top-level drawable drawn is counted towards the host's regeneration progress;
// transient drawables can be drawn at once straight into the device's output geometry; and the extents that the
// view's models hold for it.
#pragma once

#include <cstdint>
#include <memory>

#include "views/KvGsScreenBackup.h"
#include "views/KvGsTraditionalViewOps.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeViewMT.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizer.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "kvbase/gi/KvGiXform.h"
#include "registration/KvGsClassCache.h"

class KvGiPointLightTraitsData;
class KvGiSpotLightTraitsData;
class KvGiDistantLightTraitsData;
class KvGiConveyorGeometry;
class KvGsViewDevice;
class KvddPixelOutput2d;
struct KvGsGridGeomData;
struct KvGsViewDecorations;
class KvGsNaviCubeControl;
class KvGiContextualColors;
class KvGiContextualColorsEx;

class KvGsBaseTraditionalView : public KvGsBaseVectorizeViewMT, public KvGsTraditionalViewOps {
 public:
  KVGS_DECLARE_MEMBERS(KvGsBaseTraditionalView);

  // Workers when the device regenerates on threads and its properties name no count.
  static constexpr unsigned kDefaultRegenThreads = 8;
  // The change word while the view needs regeneration.
  static constexpr uint32_t kNeedsRegen = 0xFFFFFFFFu;
  // The drawable's mark word that a top-level drawable hands on to the drawables it draws.
  static constexpr int kInheritedMarkWord = 1;

  KvGsBaseTraditionalView();
  ~KvGsBaseTraditionalView() override;

  // The view's device when it is a classic device, else null.
  KvGsViewDevice* traditionalDevice() const;
  // Holds the classic device (null: none held) while a pick runs, which cannot change the view's device: each
  // drawable the pick draws asks for it, and the language's cast between the device's two faces compares type
  // names across the modules. Answers the one held before.
  KvGsViewDevice* holdTraditionalDevice(KvGsViewDevice* device);

  // Inside the device's update loop the framework's update runs; outside it the device updates this view.
  void update() override;
  unsigned maxRegenThreads() const override;
  // A drawable shown through a model of another kind than the database's graphics model: that model drops all its
  // cached graphics first.
  bool add(KvGiDrawable* drawable, KvGsModel* model) override;

  void beginViewVectorization() override;
  void endViewVectorization() override;
  bool vectorizeDrawable(const KvGiDrawable* drawable) override;
  uint32_t drawnDrawableFlags() const override { return m_vectorizer.drawnDrawableFlags(); }
  // The world extents of a recorded entity are those of what the vectorizer sent to the metafile.
  KvGiExtentsAccum* extentsAccum() override { return &m_vectorizer.extentsAccum(); }

  // Draws one drawable at once straight into the device's output geometry, without metafiles: the code's low byte
  // chooses the draw mode or highlighting (KvGsTransientCode), its second byte the highlight style; both are put
  // back afterwards. Nothing for a null drawable or a hidden view.
  void drawImmediate(const KvGiDrawable* drawable, uint32_t code, bool flag);
  // The same inside the view's viewport bracket.
  void drawInViewport(const KvGiDrawable* drawable, uint32_t code, bool flag) override;
  uint16_t windowId() const override;
  // The colours the view gives drawables by role (the host's contextual colour for the kind of window it shows).
  const KvGiContextualColors* contextualColors() const;
  // The target and field of the picture that the device's real-time pan shifts, and the view's own picture.
  KvGsPanReference* panReference() override { return &m_panReference; }

  // Drops the cached geometry of the view's viewport, so that the next update regenerates it. Without keepGeometry
  // the view is also invalidated as a whole.
  virtual void resetForRegen(bool keepGeometry);

  // The extents that the view's models hold for it, in world coordinates; false when none is valid.
  bool modelExtents(KvGeExtents3d& extents) const;
  // The extents of a drawable as this view drew it, from its graphics node in one of the view's models (a block's
  // children, an entity's own); false when it has no node there or the node knows no extents for this view.
  bool drawableNodeExtents(const KvGiDrawable* drawable, KvGeExtents3d& extents) const;
  // Drops the dash patterns the vectorizer keeps by linetype, so that changed linetypes are read again.
  void clearLinetypeCache() { m_vectorizer.clearLinetypeCache(); }
  bool highlightedExtents(KvGeExtents3d& extents) const;
  // The model extents, else the drawing's extents from its database, else the view's field in world coordinates.
  bool viewHelperExtents(KvGeExtents3d& extents) const;

  uint32_t changeWord() const { return m_changeWord; }
  uint32_t extraWord() const { return m_extraWord; }
  bool isUpdatedOnce() const { return m_updatedOnce; }
  void setIsActive(bool active) { m_isActive = active; }
  bool isActive() const { return m_isActive; }
  void setOverallView(bool overall) { m_overallView = overall; }
  // The reactor that a visual selector installed for the view's next pick; that pick takes it and clears it.
  void setSelectionReactor(KvGsSelectionReactor* reactor) { m_selectionReactor = reactor; }
  KvGsSelectionReactor* selectionReactor() const { return m_selectionReactor; }
  KvGsBaseVectorizer& vectorizer() { return m_vectorizer; }
  const KvGsBaseVectorizer& vectorizer() const { return m_vectorizer; }

  // KvGsTraditionalViewOps. A view without a view-state record shares no cache.
  KvGsBaseVectorizeView* vectorizeView() override { return this; }
  bool isPaperSpaceView() const override { return m_overallView; }
  bool isOverallView() const override { return m_overallView; }
  bool isActiveView() const override { return m_isActive; }
  bool sceneWorldExtents(KvGeExtents3d& extents) const override { return viewHelperExtents(extents); }
  bool isViewportSplitterBoxVisible() const override { return m_splitterBoxVisible; }
  void setViewportSplitterBoxVisibility(bool visible) override { m_splitterBoxVisible = visible; }
  bool adoptCompatibleViewState(KvGsTraditionalViewOps&) override { return false; }
  void cacheViewportParams() override {}
  bool hasCachedViewState() const override { return false; }
  void invalidateCachedViewportGeometry() override;

  // Decorations (KvGsBaseTraditionalViewDecorations.cpp). The layouts create them: a navigation cube unless the
  // host forbids it (and, without force, only for a view that is not the paper-space view), a new UCS icon and a
  // new grid, each replacing the former one. True.
  bool createViewDecorations(bool force);
  // Draws them around the view's geometry, each between the vectorizer's transient brackets: before it the grid
  // in render mode 0; after it the grid in the other modes, the UCS icon of the active view and the cube.
  void drawViewDecorations(bool before) override;
  // Rebuilds the grid record for this view, unless it is the paper-space view.
  void updateGridGeomData() override;
  // The view's grid record (empty until a grid was computed).
  KvGsGridGeomData& gridGeomData();
  const KvGiDrawable* ucsIconDrawable() const;
  const KvGiDrawable* gridDrawable() const;
  // The view's navigation cube; null when the view has none.
  KvGsNaviCubeControl* naviCube() const;
  // Whether the cube may take the cube-plane point (eye x, y): false without a cube, while the host switches the
  // cube off, when the viewport's display mode hides it in this render mode, or (when the cube asks for it) while
  // the database's current viewport is locked; otherwise the cube's area test.
  bool canHitNaviCube(double x, double y);

 protected:
  // The reactor of the pick that is running, null otherwise.
  virtual KvGsSelectionReactor* pickReactor() const { return nullptr; }
  // The output geometry that the device draws with, in device pixels; null when the device has none.
  virtual KvGiConveyorGeometry* directOutputGeometry() const;
  // The vectorizer's fading intensity was set; the view brings its output geometry in line.
  virtual void updateFaded() {}
  // Called whenever the vectorizer resolved changed traits, before the primitive that follows.
  virtual void onVectorizerTraitsModified() {}
  // The vectorizer's highlighting changed; the highlight word is the vectorizer's.
  virtual void onHighlightChanged(bool on) {}
  // An owner-drawn object spanned by origin and two edges, in model coordinates: recorded, or drawn by the output.
  virtual void drawOwnerDraw(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                             const KvGiSelfGdiDrawable* drawable, bool deviceAligned, bool allowClipping) {}
  // Every text the view's drawables draw passes here (world geometry); vectorizerText draws it.
  virtual bool vectorizeText(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
                             const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style) {
    return vectorizerText(position, normal, direction, message, length, raw, style);
  }
  bool vectorizerText(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
                      const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style) {
    return m_vectorizer.KvGsBaseVectorizer::text(position, normal, direction, message, length, raw, style);
  }
  // The regeneration type that drawables see; the stored one unless a subclass says otherwise.
  virtual KvGiRegenType regenKvType() const { return m_vectorizer.storedRegenType(); }
  // Draws one drawable that the vectorizer reached (world draw, then viewport draw); subclasses may draw it
  // otherwise.
  virtual bool subDoDraw(uint32_t drawableFlags, const KvGiDrawable* drawable);
  // Whether the device draws a drag.
  bool isDrawDragging() const;
  KvGiRegenType storedRegenType() const { return m_vectorizer.storedRegenType(); }

  // Copies the settings a worker clone must share with this view into a fresh clone.
  void copySettingsTo(KvGsBaseTraditionalView& clone) const;
  // Drops the views' cached geometry in every model the view shows.
  void invalidateModelsForThisView();
  // The view's field rectangle in eye coordinates (the target at the origin).
  void eyeViewportCorners(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const;

  uint32_t m_changeWord = kNeedsRegen;
  uint32_t m_extraWord = kNeedsRegen;

 private:
  // The view's vectorizer: resolved traits go to the view's hook.
  class Vectorizer : public KvGsBaseVectorizer {
   public:
    KvGsBaseTraditionalView* owner = nullptr;
    // Set while drawImmediate draws: traits then go straight to the device's output geometry.
    bool immediate = false;
    void onTraitsModified() override;
    void updateFaded() override { owner->updateFaded(); }
    using KvGsBaseVectorizer::text;
    bool text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
              const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style) override {
      return owner->vectorizeText(position, normal, direction, message, length, raw, style);
    }
    // What drawables see: the view's answers, which may differ from the stored regeneration type.
    KvGiRegenType regenType() const override { return owner->regenKvType(); }
    const KvGiContextualColors* contextualColors() const override { return owner->contextualColors(); }
    bool isDragging() const override { return owner->isDrawDragging(); }
    // Every change of highlighting (setHighlightFlags and setLineType2 come here too) also reaches the view.
    void highlight(bool on) override {
      const bool was = isHighlighted();
      KvGsBaseVectorizer::highlight(on);
      if (was != on)
        owner->onHighlightChanged(on);
    }
    bool ownerDrawDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                     const KvGiSelfGdiDrawable* drawable, bool deviceAligned, bool allowClipping) override {
      owner->drawOwnerDraw(origin, u, v, drawable, deviceAligned, allowClipping);
      return KvGsBaseVectorizer::ownerDrawDc(origin, u, v, drawable, deviceAligned, allowClipping);
    }
    KvGiRegenType storedRegenType() const { return KvGsBaseVectorizer::regenType(); }
    bool doDraw(uint32_t drawableFlags, const KvGiDrawable* drawable) override {
      return owner->subDoDraw(drawableFlags, drawable);
    }
    bool baseDoDraw(uint32_t drawableFlags, const KvGiDrawable* drawable) {
      return KvGsBaseVectorizer::doDraw(drawableFlags, drawable);
    }
    // While a pick runs, its reactor may skip a drawable, hears of each drawable's end, and may stop the pick.
    bool beginDrawable(const KvGiDrawable* drawable) override {
      KvGsSelectionReactor* reactor = owner->pickReactor();
      return !reactor || reactor->beginDrawable(drawable);
    }
    void endDrawable(const KvGiDrawable*) override {
      if (KvGsSelectionReactor* reactor = owner->pickReactor())
        reactor->endDrawable();
    }
    bool regenAbort() const override {
      const KvGsSelectionReactor* reactor = owner->pickReactor();
      return (reactor && reactor->abortRequested()) || KvGsBaseVectorizer::regenAbort();
    }
  };
  Vectorizer m_vectorizer;
  // Maps what drawImmediate draws from world coordinates to device pixels.
  KvGiXform m_toDevice;
  int m_drawDepth = 0;
  uint32_t m_inheritedMark = 0;
  KvGsViewDevice* m_heldDevice = nullptr;
  KvGsSelectionReactor* m_selectionReactor = nullptr;
  bool m_updatedOnce = false;
  bool m_isActive = false;
  bool m_overallView = false;
  bool m_splitterBoxVisible = true;
  KvGsPanReference m_panReference;
  bool m_resetting = false;
  bool m_askedDevice = false;
  std::unique_ptr<KvGsViewDecorations> m_decorations;
  std::unique_ptr<KvGiContextualColorsEx> m_contextualColors;
};

// The output geometry of a classic device, or null: the window device draws through its self-draw geometry.
KvGiConveyorGeometry* kvgsDeviceOutputGeometry(KvGsBaseVectorizeDevice* device);
// The device-pixel face of that output geometry, or null (the OpenGL output takes world coordinates).
KvddPixelOutput2d* kvgsDevicePixelOutput(KvGsBaseVectorizeDevice* device);
// Opens and closes one view's viewport on that output geometry; nothing without one.
void kvgsBeginDeviceViewport(KvGsBaseVectorizeDevice* device, KvGsViewImpl* view, bool clearScreen);
void kvgsEndDeviceViewport(KvGsBaseVectorizeDevice* device);
// Whether that output geometry takes world coordinates (the OpenGL output projects them itself) rather than device
// pixels.
bool kvgsDeviceOutputInWorld(KvGsBaseVectorizeDevice* device);
// Whether that output geometry hides by depth in the two-dimensional mode.
bool kvgsDeviceOutputWantsDepth(KvGsBaseVectorizeDevice* device);
// Whether an output geometry is attached to its device for the running update (an output geometry of another kind
// counts as attached).
bool kvgsIsOutputAttached(KvGiConveyorGeometry* geometry);
// The lighting of a shaded viewport on that output geometry: whether the view's default lights shine (set before
// the viewport opens) and each light of the drawing that is on (handed after it opened).
void kvgsSetDeviceDefaultLighting(KvGsBaseVectorizeDevice* device, bool on);
void kvgsAddDevicePointLight(KvGsBaseVectorizeDevice* device, const KvGiPointLightTraitsData& light);
void kvgsAddDeviceSpotLight(KvGsBaseVectorizeDevice* device, const KvGiSpotLightTraitsData& light);
void kvgsAddDeviceDistantLight(KvGsBaseVectorizeDevice* device, const KvGiDistantLightTraitsData& light);
// Fades what that output geometry draws next by the intensity in percent (0: not at all), when it fades otherwise.
void kvgsSetDeviceFading(KvGsBaseVectorizeDevice* device, int32_t percent);
// Hands resolved traits to that output geometry.
void kvgsSetDeviceTraits(KvGsBaseVectorizeDevice* device, const KvGiSubEntityTraitsData& traits);
// Hands an owner-drawn object (world coordinates) to that output geometry.
void kvgsDeviceOwnerDraw(KvGsBaseVectorizeDevice* device, KvGsViewImpl* view, const KvGePoint3d& origin,
                         const KvGeVector3d& u, const KvGeVector3d& v, const KvGiSelfGdiDrawable* drawable,
                         bool deviceAligned, bool allowClipping);
// A TrueType text drawn straight into that output geometry: its text run opens with the style and whether the text
// may stay a device font, learns the text's device-space direction and up vectors, and closes.
void kvgsBeginDeviceText(KvGsBaseVectorizeDevice* device, const KvGiTextStyle& style, bool deviceText);
void kvgsSetupDeviceTextGlyphs(KvGsBaseVectorizeDevice* device, const KvGeVector3d& direction, const KvGeVector3d& up);
void kvgsEndDeviceText(KvGsBaseVectorizeDevice* device);
// The output geometry's draw mode and highlighting, saved and put back by drawImmediate.
struct KvGsDeviceOutputState {
  int32_t drawMode = 0;
  bool highlighted = false;
  int32_t highlightStyle = 0;
  int32_t fadingIntensity = 0;
};
bool kvgsDeviceOutputState(KvGsBaseVectorizeDevice* device, KvGsDeviceOutputState& state);
void kvgsSetDeviceOutputState(KvGsBaseVectorizeDevice* device, const KvGsDeviceOutputState& state);
