// The view of the classic pipeline on bitmap devices and the base of the window view. It draws wireframe or the
// optimized two-dimensional mode, always through a parallel projection, and decides at every vectorization
// - which metafile its entities are recorded into: the optimized two-dimensional one in render mode 0 with the
//   standard display regeneration and a parallel projection, the three-dimensional one otherwise (the metafile front
//   KvGiMetafilerEx keeps both writers);
// - whether it draws straight into the device's output geometry (while the device draws, not while it only
//   regenerates; clones made for worker threads never do).
// Its conveyor runs from the vectorizer's output (world coordinates) through a world-to-eye node (the front's, or
// its own when no metafile is recorded), an orthographic clipper, a perspective preprocessor, an eye-to-screen node
// and a hidden-line remover into the output geometry (device pixels).
//
// It also keeps the view-state record of its last regeneration, from which the maximum view extents and the regen
// window follow (KvGsVectorizeViewLimits.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "views/KvGsBaseTraditionalView.h"
#include "views/KvGsMetafileChoice.h"
#include "views/KvGsViewState.h"
#include "kvbase/ge/KvGeExtents2d.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/vectorizer/KvGiHLRemover.h"
#include "kvbase/gi/vectorizer/KvGiOrthoClipper.h"
#include "kvbase/gi/vectorizer/KvGiPerspectivePreprocessor.h"
#include "metafile/front/KvGiMetafilerEx.h"
#include "kvbase/si/KvSiSpatialIndex.h"
#include "kvdb/KvDbObjectId.h"
#include "model/contexts/KvGiDefaultContextEx.h"

class KvDbSelectionSink;
class KvGsEntityNode;
class KvMfGeometryContainer;
class KvMfMetafilerOpt2d;
class KvMfMetafilerBase;
class KvGsSelectProcessor;
class KvGsSelectionReactor;

class KvDbDatabase;

// The questions of testDrawableFlags. Without a drawable: whether highlighting stays on over fills (1 in every mode
// but the 2D one), the device's flag and its display-optimisation status. With one: whether it is a block definition
// or a table; any other question asks about annotation scaling (kAnnotative, with kPaperOriented, for an annotative
// block reference; kAnnotative for a table too).
namespace KvGsDrawableQuery {
constexpr uint32_t kHighlightWhileFilling = 4;
constexpr uint32_t kDeviceFlag = 8;
constexpr uint32_t kDisplayOptStatus = 16;
constexpr uint32_t kTable = 16;
constexpr uint32_t kBlockTableRecord = 256;
// The answers of the annotation question.
constexpr int32_t kAnnotative = 1;
constexpr int32_t kPaperOriented = 2;
}  // namespace KvGsDrawableQuery

class KvGsVectorizeView : public KvGsBaseTraditionalView, public KvGiMetafilerExView {
 public:
  KVGS_DECLARE_MEMBERS(KvGsVectorizeView);
  using ViewState = KvGsViewState;

  // regenWindowState values.
  enum RegenWindowState : int32_t {
    kRegenWindowValid = 0,
    kRegenWindowLeft = 1,  // the camera left the regen window: recompute and refresh
    kRegenWindowRecompute = -1,
    kRegenWindowNoPaperSpace = -2,
    kRegenWindowNoRecord = -3,
  };
  // exceededMaxViewExtents answers.
  enum Exceeded : int32_t { kInsideLimits = 0, kBeyondMaxExtents = 1, kOutsideRegenWindow = 2 };

  // The view's text-process notifier, installed in a context of the module's kind for each vectorization. It
  // brackets every TrueType text for what takes it: the metafile front while the current metafiler records (the
  // text is kept as text, playable later as a device font), else the output geometry while the view draws
  // straight to it (its text run then learns the text's device-space basis). It also keeps how the view looks at
  // the world, which decides whether a text may be drawn as a device font at all.
  class TextNotifier final : public KvGiTextProcNotify {
   public:
    explicit TextNotifier(KvGsVectorizeView& view) : m_view(view) {}
    // The render mode of the view (hidden-line mode raises the context's notified-text flag).
    int32_t mode() const override;
    // Hands an open device text run the text's direction and up vectors (model coordinates) mapped to pixels.
    void onText(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                const wchar_t* text, int32_t length) override;
    bool textBegin(const KvGiTextStyle& style, bool deviceText) override;
    bool textEnd() override;
    // Fills the orientation from the world-to-eye transform of a vectorization, and clears it at its end.
    void orient(const KvGeMatrix3d& worldToEye);
    void clearOrientation();

    bool screenText = false;    // the current TrueType text may be drawn as a device font
    bool alongWorldZ = false;   // the eye Z axis is the world Z axis: the view looks down on the XY plane
    bool xAlongWorldX = false;  // the eye X axis is the world X axis
    double angle = 0.0;         // radians from the world X axis to the eye X axis, about the world Z axis

   private:
    KvGsVectorizeView& m_view;
    bool m_deviceRun = false;
  };

  KvGsVectorizeView();
  ~KvGsVectorizeView() override;

  KvRxObject* clone() const override;

  // Classic windows always project in parallel, whatever the camera asks.
  void setView(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector, double fieldWidth,
               double fieldHeight, Projection projection = kParallel) override;
  void setMode(RenderMode mode) override;
  KvGiRegenType regenType() const { return vectorizerRegenType(); }
  // Whether an object is a metafile container that holds records.
  static bool hasMetafileData(const KvRxObject* object);
  bool viewExtents(KvGeExtents3d& extents) const override;

  void updateGeometry() override;
  void beginViewVectorization() override;
  // The scene's extents against the limits, which the screen update's vectorization reads of what was recorded.
  void onRecordedWhilePlayed() override;
  void endViewVectorization() override;
  void loadViewport() override;
  // What the view answers about a drawable, or about the view itself without one (KvGsDrawableQuery); 0 for queries
  // it does not know.
  int32_t testDrawableFlags(const KvGiDrawable* drawable, uint32_t query) const;
  // Passes the vectorizer's fading intensity to the output geometry while the view draws directly.
  void updateFaded() override;
  // The fading of the drawing's entities in this view: the host's intensity while the device fades them, else 0.
  int32_t entityFading() const;
  void handDrawingLights(const KvDbDatabase& database);
  void drawViewportFrame() override;

  // Metafile operations of the node walk, on the front's current writer.
  KvRxObjectPtr newGsMetafile() override;
  void beginMetafile(KvRxObject* metafile) override;
  void endMetafile(KvRxObject* metafile) override;
  void playMetafile(const KvRxObject* metafile) override;
  // A pick's line hit that its trial decided (reportsDecidedLine) is reported without playing the metafile.
  void playMetafileInPlace(const KvRxObject* metafile) override;
  // A container of the two-dimensional metafiler's own class that records one line between opposite corners of its
  // extents, and trait records, has its line's corner, and the marker that those name for it; a pick tries it by
  // its extents alone and reports its hit from them.
  MetafileLine metafileLine(const KvRxObject* metafile, const KvGeExtents3d& extents) const override;
  // Block transforms on the front's stack; flags with KvGiMetafilerEx::kSkipStack leave it alone.
  void pushMetafileTransform(const KvGeMatrix3d& matrix, uint32_t flags);
  void popMetafileTransform(uint32_t flags);
  const KvGeMatrix3d& metafileTransform() const;
  bool useMetafileAsGeometry() const { return m_front && m_front->hasStack(); }
  KvGiConveyorOutput& outputForMetafileGeometry() { return vectorizer().output(); }
  KvGiMetafilerEx* metafilerEx() const { return m_front.get(); }

  // The metafile that the current (or last) vectorization records.
  virtual KvGsMetafileKind metafileKind() const;
  bool recordsTwoDMetafiles() const { return m_twoDMetafiles; }
  bool isVectorizing() const { return m_vectorizing; }
  bool isDirectOutput() const { return m_directOutput; }
  const TextNotifier& textNotifier() const { return m_textNotifier; }
  // Picks forbid direct output while they run.
  void setDirectOutputSuppressed(bool on) { m_directOutputSuppressed = on; }
  void setActiveSelectionReactor(KvGsSelectionReactor* reactor) { m_activeSelectionReactor = reactor; }
  KvGsSelectionReactor* activeSelectionReactor() const { return m_activeSelectionReactor; }

  // Picks (select/KvGsViewSelect.cpp): the points in device pixels, world points or the view's eye coordinates (the
  // selection coordinates). Every hit reaches the reactor before the call returns. A view that was never updated,
  // or a two-dimensional one without a cached record, picks nothing.
  void select(const KvGsDCPoint* points, int count, KvGsSelectionReactor* reactor, SelectionMode mode) override;
  void selectWorld(const KvGePoint3d* points, int count, KvGsSelectionReactor* reactor, SelectionMode mode);
  void selectEye(const KvGePoint2d* points, int count, KvGsSelectionReactor* reactor, SelectionMode mode);
  bool canSelect() const;
  // The view helper's selections over world points: the ids of the persistent entities whose nodes the shape meets
  // (no points and no count: the whole field of the view), false when no root has a spatial index; and the entities
  // of the innermost block of a path of block references (innermost first) whose extents lie inside the window of
  // the first two points, each reported to the sink with its path, true when one was.
  bool selectIds(const KvGePoint3d* points, int count, KvDbObjectIdArray& ids, SelectionMode mode);
  bool selectInBlocks(const KvGePoint3d* points, int count, const KvDbObjectIdArray& blockPath,
                      KvDbSelectionSink* sink);
  // While a pick runs: an entity node picked by its cached metafile (replayed into the current metafiler's record
  // selector; drawn through the view when it has none), and a drawable drawn through the view into the select
  // processor. True asks to stop the selection.
  bool pickEntityNode(KvGsEntityNode& node);
  // True when the node's cached records certainly do not hit the running pick, so that picking the node would
  // report nothing and change nothing.
  bool cachedGeometryMisses(KvGsEntityNode& node);
  // Selects the entity node being played in place, whose metafile is one line that its trial just hit and whose
  // slot keeps the marker its trait records name for the line, as the play of its records into the record selector
  // would, without reading them; false when that does not apply, and nothing was done.
  bool reportsDecidedLine(const KvGsEntityNode& node, uint32_t localId);
  // Whether the running pick reports its line hits so (and so never reads the metafiles of those nodes).
  bool reportsLineHitsAlone() const;
  // The node's cached metafile in this view as a geometry container, null when it has none; opt2d tells whether it
  // is the two-dimensional metafiler's container.
  KvMfGeometryContainer* pickedContainer(KvGsEntityNode& node, bool& opt2d);
  // The local viewport id of the node's model, kept from the candidate before.
  uint32_t pickedLocalId(const KvGsEntityNode& node);
  // A played metafile as the geometry container it is, or null.
  KvMfGeometryContainer* playedContainer(const KvRxObject* metafile);
  bool selectByDrawing(const KvGiDrawable* drawable);
  // The render mode before the last mode change was the optimized two-dimensional one.
  bool was2dOptimized() const { return m_was2dOptimized; }
  bool exchangeWas2dOptimized(bool value);
  // An offset transform is in force for coordinates too large for the OpenGL output's single precision: the output
  // then receives eye coordinates, the world-to-eye transform kept aside.
  bool hasLargeCoordinateOffset() const { return m_largeCoordinateOffset; }
  bool isOutputInEyeCoordinates() const override { return m_largeCoordinateOffset; }
  // The OpenGL window's background copy of this view lives here and goes with the view.
  std::unique_ptr<KvGsViewBackgroundRecord>* backgroundRecordSlot() override { return &m_backgroundRecord; }
  const KvGeMatrix3d& offsetMatrix() const { return m_offsetMatrix; }
  // The two-pass transient play modes set by the device (KvMfViewStateBit).
  void setVectorizationState(uint32_t state) { m_vectorizationState = state; }
  // A transient drawn at once with the mark plays cached metafiles in the second of the two passes.
  void setTransientDrawMark(bool on) override;

  // View-state records and the limits that follow from them.
  void captureViewState(ViewState& record) const;
  const ViewState& cachedState() const { return m_cachedState; }
  const ViewState& currentState() const { return m_currentState; }
  const ViewState& cacheViewportRecord();
  void cacheViewportParams() override { cacheViewportRecord(); }
  bool hasCachedViewState() const override { return m_cachedState.valid; }
  bool adoptCompatibleViewState(KvGsTraditionalViewOps& other) override;
  void invalidateCachedViewportGeometry() override;
  void resetForRegen(bool keepGeometry) override;
  int32_t exceededMaxViewExtents() const override;
  // Zoom and pan that keep the camera inside the maximum view extents: a change that leaves them is undone
  // exactly and answers false.
  bool safeZoom(const KvGsDCPoint& pixel, double factor) override;
  bool safePan(const KvGsDCPoint& offset) override;
  // Zooms as if nothing were cached.
  void zoomUncached(double factor);
  // The stack of saved view-state records (at most kMaxViewStack, the oldest dropped first). popView always drops
  // the newest record; with restore it puts that camera back and answers true.
  void pushView() override;
  bool popView(bool restore) override;
  size_t viewStateStackSize() const { return m_viewStack.size(); }
  bool isWithinLimits() const { return m_withinLimits; }
  int32_t regenWindowState() const { return m_regenWindowState; }
  void updateRegenWindow();
  const KvGeExtents2d& maxViewExtents() const { return m_maxViewExtents; }
  const KvGeExtents2d& clippedRegenWindow() const { return m_clippedRegenWindow; }
  const KvGeExtents2d& regenWindow() const { return m_regenWindow; }
  bool isRegenWindowFromView() const { return m_regenWindowFromView; }
  bool isPlanView() const { return m_planView; }
  bool isInOverallWindow() const { return m_inOverallWindow; }
  const KvGeExtents3d& sceneExtents() const { return m_sceneExtents[0]; }
  // The world region that the maximum view extents cover; false without a cached record.
  bool sceneLimitsExtents(KvGeExtents3d& extents) const;
  double sceneScale() const { return m_sceneScale; }
  bool isSceneBeyondLimits() const { return m_sceneBeyondLimits; }
  // The virtual-screen limits in world coordinates; true when they come from the cached record.
  bool virtualScreenLimits(KvGePoint3d& lower, KvGePoint3d& upper) const;

  // The chord tolerance in world units at a world point: half a pixel, finer for circles by the viewport's circle
  // zoom percentage; 1e100 (nothing subdivided) for a degenerate screen rectangle.
  double calcDeviation(int deviationType, const KvGePoint3d& point) const override;
  // The same five answers from one reading of the viewport, its pixel density and the circle zoom.
  void calcDeviations(const KvGePoint3d& point, double (&deviations)[kKvGiDeviationTypeCount]) const override;
  // The cached metafiles of what no deviation shaped (lines, fills) stay right at any zoom.
  bool recordsOnlyDeviationShapedOnZoom() const override { return true; }
  // The two five-entry deviation arrays of a vectorization: the first for the geometry's curves, the second for its
  // own circle tessellation, coarser below a circle zoom of 1000. With toScreen the first array is in pixels.
  void fillDeviations(double first[5], double second[5], bool toScreen) const;
  // Whether the drawing's extents (paper-space ones for the paper-space view) fit inside the view: 1 or 0, -1 without
  // a database or with empty extents.
  int32_t extentsFitView() const;

  // KvMfViewAccess
  KvGsBaseVectorizeView& metafileView() override { return *this; }
  KvGiConveyorContext* conveyorDrawContext() override { return &vectorizer(); }
  uint32_t vectorizationState() const override { return m_vectorizationState; }
  KvGeMatrix3d cachedWorldToEye() const override;
  void cachedViewRect(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const override;
  const KvMfFastTransform* fastTransform() const override { return &m_fastTransform; }
  KvGiConveyorGeometry* outputGeometry() override { return directOutputGeometry(); }
  KvddPixelOutput2d* pixelOutput() override { return kvgsDevicePixelOutput(baseDevice()); }
  bool extraOutputTransform(KvGeMatrix3d& transform) const override;
  // KvGiMetafilerExView
  int32_t frontMetafileKind() const override { return static_cast<int32_t>(metafileKind()); }
  KvGeMatrix3d frontWorldToEye() const override { return viewingMatrix(); }
  KvGeMatrix3d frontEyeToWorld() const override { return eyeToWorldMatrix(); }
  KvGiConveyorOutput& vectorizerOutput() override { return vectorizer().output(); }
  KvGiConveyorInput& geometryConveyorInput() override { return m_clipper.input(); }
  void setVectorizerEyeToOutput(const KvGeMatrix3d& transform) override;
  bool deviceUpdatesGeometry() const override;

 protected:
  KvGsViewDeviceTraits deviceTraits() const;
  KvGiRegenType vectorizerRegenType() const;
  // Stores a decided mode and regeneration type; false when both were already in force.
  bool storeMode(const KvGsModeChoice& choice);
  void onWorldToEyeChanged() override;
  void onVectorizerTraitsModified() override;
  // Drawing straight to the device, the output geometry highlights with the vectorizer.
  void onHighlightChanged(bool on) override;
  // Recorded while an entity records (the 2D metafile only when the edges lie along the axes), else drawn by the
  // output when the view draws straight to it; nothing while a pick runs.
  void drawOwnerDraw(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                     const KvGiSelfGdiDrawable* drawable, bool deviceAligned, bool allowClipping) override;
  // TrueType text while the current metafiler records is bracketed by the front's beginTtfText and endTtfText, so
  // that the metafile keeps it as text, drawable later as a device font when its placement allows.
  bool vectorizeText(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
                     const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style) override;
  KvGsSelectionReactor* pickReactor() const override { return m_activeSelectionReactor; }
  // Whether the output geometry is attached to its device for the running update.
  virtual bool isOutputAttached() const;

  bool m_twoDMetafiles = false;

 private:
  // What the deviations at a point share: the pixel density there (false for a degenerate viewport), the circle
  // zoom's factor (false without the host's extended context), and in perspective the point's depth scale.
  bool deviationDensity(const KvGePoint3d& point, double& px, double& py) const;
  bool circleZoomFactor(double& factor) const;
  double perspectiveDepthScale(const KvGePoint3d& point) const;

  void connectConveyor();
  void disconnectConveyor();
  void installTextNotifier();
  void removeTextNotifier();
  void setupClipping();
  void decideDirectOutput();
  void decideLargeCoordinateOffset();
  // Cuts construction lines and rays: those drawn straight to the device to the view's screen rectangle, those
  // recorded into a two-dimensional metafile to the region its cache serves (the maximum view extents of the cached
  // record), so that they still cross the view after it moves inside them.
  void updateXlineNRayClipper();
  void checkSceneLimits();
  // Hands the metafilers the host settings for this update: read from the host by the main view, copied by a clone.
  void takePlaySettings();
  void fitRecordToOverallView(KvGsViewImpl& overall);
  void computeSceneLimitsExtents(bool sceneFound);
  void fillFastTransform();
  void rescaleRecord(double factor, const KvGeVector2d* offset);
  struct SavedCamera {
    KvGePoint3d position, target;
    double fieldWidth, fieldHeight;
  };
  SavedCamera saveCamera() const { return {m_position, m_target, m_fieldWidth, m_fieldHeight}; }
  bool keepOrRestore(const SavedCamera& saved);

  // The conveyor, in drawing order after the vectorizer.
  KvGiXform m_eyeInput;
  KvGiOrthoClipper m_clipper;
  KvGiPerspectivePreprocessor m_perspective;
  KvGiXform m_xform;
  KvGiHLRemover m_hlRemover;
  KvSmartPtr<KvGiMetafilerEx> m_front;
  TextNotifier m_textNotifier{*this};

  bool m_vectorizing = false;
  bool m_directOutput = false;
  bool m_directOutputSuppressed = false;
  bool m_geometryPass = false;
  bool m_usingFront = false;
  KvGsSelectionReactor* m_activeSelectionReactor = nullptr;
  KvGsSelectProcessor* m_pickProcessor = nullptr;
  // What the trial of every cached candidate of the running pick shares, worked out once per pick: the metafiler
  // in select mode that tries them (null when this view does not try candidates), the local viewport id of the
  // model met last, the class of the last metafile that was a geometry container, and whether the pick is a window
  // (window or window polygon). A two-dimensional metafiler is kept as such too, with whether the memoized class is
  // that metafiler's container, which it then tries without the calls through the container's class.
  struct PickTrials {
    KvMfMetafilerBase* metafiler = nullptr;
    KvMfMetafilerOpt2d* opt2d = nullptr;
    bool windowMode = false;
    const KvGsModel* model = nullptr;
    uint32_t localId = 0;
    const KvRxClass* containerClass = nullptr;
    bool containerOpt2d = false;
  };
  PickTrials m_pickTrials;
  // The class of the last metafile that a redraw played and that was a geometry container itself (a class answers
  // the cast the same way for each of its objects): the metafiles of that class that follow need no cast. Kept in
  // an atomic, since worker threads play through the view during a multithreaded update.
  std::atomic<const KvRxClass*> m_playedContainerClass{nullptr};
  // The entities the index finds under a pick, kept from pick to pick so that its capacity is reused.
  std::vector<KvSiSpatialIndex::Found> m_pickFound;
  bool m_highlightedAtRecording = false;
  uint32_t m_vectorizationState = 0;

  ViewState m_cachedState;
  bool m_withinLimits = false;
  const KvGsModel* m_cachedModel = nullptr;
  KvGeExtents3d m_sceneExtents[2];
  double m_sceneScale = 1.0;
  bool m_sceneBeyondLimits = false;
  KvGeExtents2d m_maxViewExtents;
  ViewState m_currentState;
  KvMfFastTransform m_fastTransform;
  std::vector<ViewState> m_viewStack;
  int32_t m_regenWindowState = kRegenWindowRecompute;
  bool m_regenWindowFromView = false;
  bool m_planView = true;
  bool m_inOverallWindow = true;
  KvGeExtents2d m_regenWindow;
  KvGeExtents2d m_clippedRegenWindow;
  bool m_was2dOptimized = true;
  bool m_largeCoordinateOffset = false;
  KvGeMatrix3d m_offsetMatrix;
  bool m_zoomingIn = false;
  std::unique_ptr<KvGsViewBackgroundRecord> m_backgroundRecord;
};
