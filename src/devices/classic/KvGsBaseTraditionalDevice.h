// The device base of the classic pipeline: which views an update draws, in which order and against which invalid
// rectangle; the update status through which a view knows that it runs inside the device's update; the geometry
// update with the host's regeneration progress; the groups of views that share one metafile cache; and the device
// state flags that the views and output devices read.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "views/KvGsCompatibleCacheRegistry.h"
#include "views/KvGsTransientRecord.h"
#include "views/KvGsViewDevice.h"
#include "util/KvGsRegenProgress.h"
#include "model/gsmodel/KvGsModelDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "registration/KvGsClassCache.h"

class CJnRegenProgress;
class IKvixDrawingSurface;
class KvGsScreenBackup;
class KvGsTraditionalViewOps;

class KvGsBaseTraditionalDevice : public KvGsBaseDevice, public KvGsViewDevice, public KvGsModelDevice {
 public:
  KVGS_DECLARE_MEMBERS(KvGsBaseTraditionalDevice);

  // The kinds of drawing that layouts hand to beginUpdate.
  enum UpdateStatus : int32_t {
    kNotUpdating = -1,
    kUpdateScreen = 0,
    kUpdateDragBegin = 1,
    kUpdateDragEnd = 2,
  };
  enum class LayoutKind : uint32_t { kModelSpace = 0, kPaperSpace = 1 };
  // updateOptimized: 1 skips the geometry update, 2 also keeps the update single-threaded.
  enum UpdateOptimization : uint32_t { kOptimizeNone = 0, kSkipGeometry = 1, kSkipMultithreading = 2 };
  // Top-level drawables per step of the host's regeneration progress.
  static constexpr uint32_t kDrawablesPerProgressStep = kKvGsDrawablesPerProgressStep;

  // The view as a classic view, or null.
  static KvGsTraditionalViewOps* traditionalView(KvGsView* view);

  KvGsBaseTraditionalDevice();
  ~KvGsBaseTraditionalDevice() override;

  void update(KvGsDCRect* updatedRect = nullptr) override;
  // Updates one view alone when the model only lost objects, otherwise every view.
  void updateView(KvGsView* view) override;
  void updateGeometry() override;
  void updateScreen() override;
  void onSize(const KvGsDCRect& outputRect) override;
  void onSize(const KvGsDCRectDouble& outputRect) override;
  bool add(KvGsView* view) override;
  void insertView(int index, KvGsView* view) override;
  bool erase(KvGsView* view) override;
  bool eraseView(int index) override;
  void eraseAll() override;
  // The database's graphics model, whose change record the drawing surface reads after each update.
  KvGsModel* createModel() override;

  virtual void beginUpdate(int32_t status) { m_updateStatus = status; }
  // Also ends the lock group's activity, which lives for one update.
  virtual void endUpdate() {
    m_updateStatus = kNotUpdating;
    m_lockGroupActive = false;
  }
  int32_t updateStatus() const { return m_updateStatus; }
  bool isOnUpdate() const override { return m_updateStatus >= 0; }
  virtual bool supportPartialUpdate() const { return false; }
  // The drag bracket, which nests; nothing here (the vectorize device enters and leaves its outputs' drag surface).
  virtual void beginDragDraw() {}
  virtual void endDragDraw() {}

  // The invalid area: the stored one of an invalid device, else the union of the overlays' invalid areas; null
  // when nothing is invalid.
  void getInvalidRect(KvGsDCRect& rect) const;
  // The device's one output rectangle, the base's, normalised.
  const KvGsDCRect& deviceOutputRect() const { return outputRect(); }

  // Draws the cursor drawable (a "KvGsCursorShape"; KvError_NotThatKindOfClass for another class) at once in its
  // view, over what the window shows, while it is shown and the device is not updating
  // (KvGsBaseTraditionalDeviceCursor.cpp).
  void updateCursor() override;

  // Draws the views that need it straight through the current output, for a picture of the device.
  virtual void drawViewsToImage(intptr_t dc, bool withGrid);

  // The viewport bracket that a view calls around its viewport update while the device updates: the output's
  // traits back to their defaults, the view's decorations, then the transients of this pass (the before list
  // before the geometry, the after list and the transient manager's entries after it).
  virtual void drawViewportExtras(bool before, KvGsView* view);
  // Draws the transients alone over views whose output kept their pictures; false (nothing drawn) when the device
  // cannot, and a full update must follow.
  virtual bool redrawTransients() { return false; }
  // Whether anything of the before pass (under the geometry) draws in the view: it lies inside a kept picture.
  bool drawsTransientsUnderGeometry(KvGsView* view) const;

  // Transients (KvGsBaseTraditionalDeviceTransients.cpp). A transient kind maps to its drawing code.
  static uint32_t transientCode(int32_t kind);
  // Draws at once with the kind's code in the listed views (all views when none is listed).
  virtual bool drawTransientDrawable(KvGiDrawable* drawable, int32_t kind, std::span<KvGsView* const> views,
                                     uint32_t drawFlags);
  // Draws at once in one view: highlighted for kKvGsTransientKindHighlightedEx, else in XOR with kDrawXor.
  virtual bool drawTransientDrawableEx(KvGiDrawable* drawable, int32_t kind, KvGsView* view, uint32_t drawFlags);
  // Keeps the drawable in the before or after list (KvGsTransientAddFlag bits), drawn at every viewport redraw.
  virtual bool addTransientDrawable(KvGiDrawable* drawable, KvGsTransientOwner* owner, int32_t kind,
                                    std::span<KvGsView* const> views, uint32_t addFlags);
  // Takes the first record of the drawable out of the lists (the after list first).
  bool removeTransient(KvGiDrawable* drawable) override;
  // A notifier given is told first, and again when the record is removed through the same notifier.
  bool storeTransientRecord(KvGsTransientRecord record, KvGsTransientNotifier* notifier = nullptr);
  void removeTransientRecord(KvGiDrawable* drawable, KvGsTransientNotifier* notifier = nullptr);
  // Every after-list record of the drawable in that view gets the transform (none for a null one).
  void setTransientRecordValue(KvGiDrawable* drawable, KvGsView* view, const KvGeMatrix3d* transform);
  const std::vector<KvGsTransientRecord>& beforeList() const { return m_beforeList; }
  const std::vector<KvGsTransientRecord>& afterList() const { return m_afterList; }
  // Draws the drawable at once in the listed views (every view when none is listed), outside the lists.
  void drawInViews(KvGiDrawable* drawable, uint32_t code, std::span<KvGsView* const> views,
                   KvGsTransientDrawMode mode = KvGsTransientDrawMode::kAsCoded);

  // Called by the views for every top-level drawable that they draw during a geometry update; steps the host's
  // progress every kDrawablesPerProgressStep drawables. Safe from the regeneration workers.
  void onTopLevelDrawableDrawn() override;
  // Called once per view at the end of its vectorization: the progress step of a layout with many views.
  void onViewVectorized() override;
  bool isProgressStepPerView() const { return m_progressStop; }

  // Compatible caches.
  void setupCompatibleCacheViewport();
  bool relateWithCompatibleCacheViewport(KvGsView* view);
  void assumeCompatibleCacheViewport();
  void changeCompatibleCacheViewport(KvGsView* view) override;
  // The primary whose cache the view plays; null when it plays its own.
  KvGsView* compatibleCachePrimary(KvGsView* view) const;
  const KvGsCompatibleCacheRegistry& cacheRegistry() const override { return m_cacheRegistry; }

  // State that the views and output devices read.
  void setDrawingSurface(IKvixDrawingSurface* surface) { m_surface = surface; }
  IKvixDrawingSurface* drawingSurface() const { return m_surface; }
  void setLayoutKind(LayoutKind kind) { m_layoutKind = kind; }
  LayoutKind layoutKind() const { return m_layoutKind; }
  bool isPaperSpaceDrawing() const override { return m_layoutKind == LayoutKind::kPaperSpace; }
  void setGsModel(KvGsModel* model) { m_model = model; }
  KvGsModel* gsModel() const { return m_model; }
  bool hasEntityChanged() const override;
  void setClearScreen(bool on) { m_clearScreen = on; }
  bool isClearScreen() const override { return m_clearScreen; }
  void setDoubleBufferEnabled(bool on) { m_doubleBufferEnabled = on; }
  bool isDoubleBufferEnabled() const { return m_doubleBufferEnabled; }
  void setDiscardBackFaces(bool on) { m_discardBackFaces = on; }
  bool isDiscardBackFaces() const { return m_discardBackFaces; }
  bool isHardwareAccelerated() const { return m_hardwareAccelerated; }
  bool isUpdateGeometry() const override { return m_updateGeometry; }
  bool isUpdateDraw() const { return m_updateDraw; }
  bool isEnableBlkShare() const { return m_blockShare; }
  uint32_t getUpdateOptimized() const { return m_updateOptimized; }
  void setUpdateOptimized(uint32_t level) { m_updateOptimized = level; }
  double slowestUpdate() const { return m_slowestUpdate; }
  void setDeviceFlag(bool on) { m_deviceFlag = on; }
  bool deviceFlag() const override { return m_deviceFlag; }
  void setDisplaySnapshot(bool on) override;
  bool isDisplaySnapshot() const { return m_displaySnapshot; }
  // How the host should show this device's picture: 2 for a snapshot or (when the host asks) a device whose
  // slowest update took over 200 ms, 1 for a flagged device (when the host asks), 0 otherwise.
  int32_t getDisplayOptStatus() const override;
  // The geometry update of one invalid view (the others are left alone), or of every view without one.
  void updateGeometryOfView(KvGsView* view);
  // Set for updates whose regeneration runs on worker threads.
  bool isLockGroupActive() const { return m_lockGroupActive; }
  KvGsView* getOverallView() const override;

  // Real-time pan (KvGsBaseTraditionalDeviceScreen.cpp): while it is on, a single view in model space is shown by
  // shifting the picture captured after a slow redraw by the pan offset, and only the uncovered strips are drawn.
  void setRtpan(bool on) override;
  // The picture that the real-time pan shifts, and whether it shows the current drawing.
  const KvGsScreenBackup* screenBackup() const { return m_screenBackup.get(); }
  bool isScreenBackupValid() const { return m_screenBackupValid; }
  KvGsView* rtPanView() const { return m_rtPanView; }
  // The DC that the output device draws into (its back buffer), from which pictures are captured; 0 here.
  virtual intptr_t outputWindowDC() const { return 0; }
  // Fills the output rectangle of the device's window with a colour, red + green x 256 + blue x 65536; a device
  // without a window has nothing to fill. The argument is the host's and changes nothing.
  virtual void fillScreen(intptr_t arg, uint32_t rgb) {}

  // The name under which the host knows the device; the concrete devices give theirs.
  virtual const wchar_t* deviceName() const { return L"Unknown"; }
  virtual bool isXORDrawSupported() const { return true; }
  // Whether the device draws a drag (the drawing devices answer their drag mode).
  bool isDrawDragging() const override { return false; }
  bool isOptimized2dSupported() const override { return false; }
  bool is3dSupported() const override { return false; }
  bool isOpenGLOutput() const override { return false; }
  void setOpenGLOutput(bool on) override {}

 protected:
  void setLockGroupActive(bool on) { m_lockGroupActive = on; }
  // Switches the output geometry's lineweights off (with a pen width of 0) and on again around an update of a
  // drawing whose lineweight display is off.
  virtual void setOutputLineweightDisplay(bool on) {}
  // A view drawn in full has its own drawables drawn; its after pass comes next.
  virtual void onViewDrawn(KvGsView* view) {}
  // A drawable is about to be drawn at once into the view, inside its vectorization.
  virtual void beforeDrawingAtOnce(KvGsView* view) {}
  // Puts the current output geometry's traits back to the defaults of a fresh viewport (true-colour white).
  virtual void resetOutputTraits() {}
  // Milliseconds of a steady clock, by which slow redraws are told from fast ones.
  virtual uint64_t tickMilliseconds() const;

 private:
  bool isDrawableView(KvGsView* view) const;
  // A view leaving the device: it is no longer the cursor's view nor in a cache relation.
  void forgetView(KvGsView* view);
  void fixTinyViewport(KvGsView* view, bool topDown);
  void takeOutOfCacheRelation(KvGsView* view, bool allowDisable);
  void startRegenProgress();
  void resetRegenProgress();
  void onRegenerationsFinished() override;
  void updateViewsInRect(const KvGsDCRect* rect);
  void updateModelSpaceScreen();
  void updatePaperSpaceScreen();
  // A model-space viewport of paper space during a real-time pan: its own picture when it still fits, else drawn.
  void redrawPaperSpaceViewport(KvGsViewImpl& view, KvGsTraditionalViewOps& classic);
  // A view drawn without the viewport bracket (no decorations, no transients).
  void displayWithoutBracket(KvGsTraditionalViewOps& classic);
  // One view's viewport redraw inside the bracket: begin, load, extras, display, extras, frame, end. With
  // allowCapture, a display that took (with elapsed) more than kSlowRedrawMs leaves its picture in the backup.
  void displayView(KvGsViewImpl& view, KvGsTraditionalViewOps& classic, bool allowCapture, uint64_t elapsed);
  void presentWithPanOffset(KvGsViewImpl& view, KvGsTraditionalViewOps& classic, uint64_t elapsed);
  void captureView(KvGsViewImpl& view, KvGsTraditionalViewOps& classic);
  void createDeviceScreenBackup(intptr_t dc, int32_t width, int32_t height);
  // After a view's screen update: its abort state, its validity and the host's draw hooks.
  void finishViewScreen(KvGsViewImpl& view, KvGsTraditionalViewOps& classic);
  void drawTransientRecords(bool before, KvGsView* view, KvGsTraditionalViewOps& classic);
  void drawTransientManagerEntries(bool before, KvGsTraditionalViewOps& classic);
  void drawInView(KvGsView* view, const KvGiDrawable* drawable, uint32_t code, KvGsTransientDrawMode mode);

  KvGsCompatibleCacheRegistry m_cacheRegistry;
  IKvixDrawingSurface* m_surface = nullptr;
  LayoutKind m_layoutKind = LayoutKind::kModelSpace;
  KvGsModel* m_model = nullptr;
  bool m_splitterVisibility = true;
  int32_t m_updateStatus = kNotUpdating;
  bool m_clearScreen = false;
  bool m_doubleBufferEnabled = true;
  bool m_discardBackFaces = false;
  bool m_hardwareAccelerated = false;
  bool m_updateGeometry = false;
  bool m_updateDraw = false;
  bool m_blockShare = false;
  // The regeneration progress of a geometry update; the counter is driven from the workers too.
  std::mutex m_progressLock;
  CJnRegenProgress* m_progress = nullptr;
  uint32_t m_progressCounter = 0;
  bool m_progressStop = false;
  // m_progress is set and counts drawables (not views); written under the lock, read without it.
  std::atomic<bool> m_progressCounting{false};
  // The progress ends when the workers that the geometry update left recording have ended.
  bool m_progressResetPending = false;
  double m_slowestUpdate = 0.0;
  bool m_lockGroupActive = false;
  uint32_t m_updateOptimized = kOptimizeNone;
  bool m_deviceFlag = false;
  bool m_displaySnapshot = false;
  std::vector<KvGsTransientRecord> m_beforeList;
  std::vector<KvGsTransientRecord> m_afterList;
  KvGsView* m_rtPanView = nullptr;
  std::unique_ptr<KvGsScreenBackup> m_screenBackup;
  bool m_screenBackupValid = false;
};
