// The common base of the classic views. It joins the framework's multithreaded vectorize view with its vectorizer
// and adds what the classic device needs of a view: an update asked from outside the device's update loop goes
// through the device; the number of regeneration threads comes from the device's multithreading decision and its
// "MaxRegenThreads" property; every top-level drawable drawn is counted towards the host's regeneration progress;
// drawables without a cache draw straight into the device's output geometry; and the view state that the device
// compares when views share a compatible metafile cache.
#pragma once

#include <cstdint>

#include "classic/device/KvGsTraditionalViewOps.h"
#include "kvbase/gs/KvGsBaseVectorizeViewMT.h"
#include "kvbase/gs/KvGsBaseVectorizer.h"
#include "kvbase/gi/KvGiGeometrySimplifier.h"
#include "kvbase/gi/KvGiXform.h"
#include "module/registration/KvGsClassCache.h"

class KvGiConveyorGeometry;
class KvGsBaseTraditionalDevice;

class KvGsBaseTraditionalView : public KvGsBaseVectorizeViewMT, public KvGsTraditionalViewOps {
 public:
  KVGS_DECLARE_MEMBERS(KvGsBaseTraditionalView);

  // Workers when the device regenerates on threads and its properties name no count.
  static constexpr unsigned kDefaultRegenThreads = 8;
  // The change word while the view needs regeneration.
  static constexpr uint32_t kNeedsRegen = 0xFFFFFFFFu;

  KvGsBaseTraditionalView();
  ~KvGsBaseTraditionalView() override;

  // The view's device when it is a classic device, else null.
  KvGsBaseTraditionalDevice* traditionalDevice() const;

  // Inside the device's update loop the framework's update runs; outside it the device updates this view.
  void update() override;
  unsigned maxRegenThreads() const override;

  void beginViewVectorization() override;
  void endViewVectorization() override;
  // The viewport bracket of the device's output geometry: the viewport is cleared (when the device clears the
  // screen) before the view draws, and its frame is drawn after.
  void loadViewport() override;
  void drawViewportFrame() override;
  bool vectorizeDrawable(const KvGiDrawable* drawable) override;
  uint32_t drawnDrawableFlags() const override { return m_vectorizer.drawnDrawableFlags(); }

  // Drops the cached geometry of the view's viewport, so that the next update regenerates it. With keepGeometry the
  // entities' metafiles stay and only the view's own caches go; without it the models record them anew.
  virtual void resetForRegen(bool keepGeometry);

  uint32_t changeWord() const { return m_changeWord; }
  bool isUpdatedOnce() const { return m_updatedOnce; }
  void setIsActive(bool active) { m_isActive = active; }
  bool isActive() const { return m_isActive; }
  void setOverallView(bool overall) { m_overallView = overall; }
  KvGsBaseVectorizer& vectorizer() { return m_vectorizer; }

  // KvGsTraditionalViewOps
  KvGsBaseVectorizeView* vectorizeView() override { return this; }
  bool isPaperSpaceView() const override { return m_overallView; }
  bool isOverallView() const override { return m_overallView; }
  bool isViewportSplitterBoxVisible() const override { return m_splitterBoxVisible; }
  void setViewportSplitterBoxVisibility(bool visible) override { m_splitterBoxVisible = visible; }
  bool adoptCompatibleViewState(KvGsTraditionalViewOps& candidate) override;
  void cacheViewportParams() override;
  bool hasCachedViewState() const override { return m_cachedState.valid; }
  void invalidateCachedViewportGeometry() override;

 protected:
  // The camera and viewport that cached geometry was recorded for; views whose states are equal can play each
  // other's metafiles.
  struct ViewState {
    KvGePoint3d position;
    KvGePoint3d target;
    KvGeVector3d upVector;
    double fieldWidth = 0.0;
    double fieldHeight = 0.0;
    double lensLength = 0.0;
    bool perspective = false;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    RenderMode mode = k2DOptimized;
    bool valid = false;
    bool sameAs(const ViewState& other) const;
  };
  ViewState captureViewState() const;

  // Chord error of curves broken in device space, in pixels.
  static constexpr double kDevicePixelDeviation = 0.5;
  // Where a vectorization without a cache draws, in device pixels: the device's output geometry; null when the
  // device has none.
  virtual KvGiConveyorGeometry* directOutputGeometry() const;
  // Whether the running vectorization draws straight into the output geometry.
  bool isDrawingDirectly() const { return m_directOutput != nullptr; }

  // Copies the settings a worker clone must share with this view into a fresh clone.
  void copySettingsTo(KvGsBaseTraditionalView& clone) const;

  ViewState m_cachedState;
  uint32_t m_changeWord = kNeedsRegen;

 private:
  // The view's vectorizer: the traits it resolves also go to the output geometry that the view draws straight into.
  class Vectorizer : public KvGsBaseVectorizer {
   public:
    KvGsBaseVectorizeDevice* directDevice = nullptr;
    void onTraitsModified() override;
  };
  Vectorizer m_vectorizer;
  // Receives what a vectorization without an output geometry draws, so that the vectorizer always has a destination.
  KvGiGeometrySimplifier m_discard;
  KvGiConveyorGeometry* m_directOutput = nullptr;
  // Maps what goes straight to the output from world coordinates to device pixels.
  KvGiXform m_toDevice;
  int m_drawDepth = 0;
  bool m_updatedOnce = false;
  bool m_isActive = false;
  bool m_overallView = false;
  bool m_splitterBoxVisible = true;
  bool m_resetting = false;
  bool m_askedDevice = false;
};

// The output geometry of a classic device, or null: the window device draws through its self-draw geometry.
KvGiConveyorGeometry* kvgsDeviceOutputGeometry(KvGsBaseVectorizeDevice* device);
// Opens and closes one view's viewport on that output geometry; nothing without one.
void kvgsBeginDeviceViewport(KvGsBaseVectorizeDevice* device, KvGsViewImpl* view, bool clearScreen);
void kvgsEndDeviceViewport(KvGsBaseVectorizeDevice* device);
// Hands resolved traits to that output geometry.
void kvgsSetDeviceTraits(KvGsBaseVectorizeDevice* device, const KvGiSubEntityTraitsData& traits);
