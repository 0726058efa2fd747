// The device base that modules derive their devices from: the vectorize device plus the host's draw hooks (called
// after each view is drawn), the cursor slots, the real-time pan and jig switches, and the links from layers and
// transient drawables to the views they affect.
#pragma once

#include <climits>
#include <limits>
#include <span>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/gi/KvGiTransientManager.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"

class KvGiDrawable;

class KvGsBaseDevice : public KvGsBaseVectorizeDevice {
 public:
  KVRX_DECLARE_MEMBERS(KvGsBaseDevice);

  // Called with each view after it has been drawn in a screen update.
  using DrawHook = void (*)(const KvGsView* view);

  // The object as a base device, or null.
  static KvGsBaseDevice* cast(KvRxObject* object);

  // Answers false for a null hook or one already added.
  bool addDrawHook(DrawHook hook);
  bool removeDrawHook(DrawHook hook);
  // The hook at an index, null past the end.
  DrawHook getDrawHook(int index) const;
  int numDrawHooks() const { return static_cast<int>(m_drawHooks.size()); }

  // A view of another device (or none) as the view of this device with the same index in the device it comes from;
  // the view itself when it belongs here; null otherwise.
  KvGsView* castInnerView(KvGsView* view) const;

  // A transient drawable changed: the views showing the listed viewport ids (all views for an empty list) redraw.
  virtual void updateTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds);
  // Drop the transients kept for one draw or for one redraw only; true when any went. The base device keeps none.
  virtual bool clearSingleDrawTransients() { return false; }
  virtual bool clearSingleRedrawTransients() { return false; }
  // Brings the book of a KvGsTransientManagerImpl (the device's transient manager) into the views, before they are
  // drawn: each view shows, as root drawables of the model of their drawing mode, the entries that list its client
  // viewport number, ordered by mode and sub-mode and each followed by its children; drawables that left the book
  // leave the views. Nothing with a manager of another kind.
  virtual void updateTransientModels();
  // The model a drawing mode's transients are drawn from, made by createModel on first use with the mode's render
  // type; null for a mode that was never shown.
  KvGsModel* transientModel(KvGiTransientDrawingMode mode) const;
  // Lets the transient models go; a device whose models need its own members calls it before they go.
  void releaseTransientModels();
  // A layer changed, named by its database id or, for a layer without one, by its drawable: every view that shows it
  // is regenerated.
  virtual void modifyLayer(KvGiObjectId layer);
  virtual void modifyLayer(const KvGiDrawable* layer);

  virtual void setCursor(KvGiDrawable* cursor, KvGsView* view);
  virtual void showCursor(bool show);
  virtual void updateCursor() {}

  void setSupportBlocks(bool on);
  virtual bool isRtdisplay() const { return m_rtDisplay; }
  void setRtdisplay(bool on) { m_rtDisplay = on; }
  virtual bool isRtpan() const { return m_rtPan; }
  virtual void setRtpan(bool on) { m_rtPan = on; }
  // Real-time pan by points: the device pixel where the drag started and the one it has reached. A centre starts
  // a pan (kRtpanStarted) unless it is the unset marker, which ends it (kRtpanEnded); the target changes no state.
  enum RtpanState : int32_t { kRtpanIdle = 0, kRtpanStarted = 1, kRtpanEnded = 4 };
  static constexpr KvGsDCPoint kRtpanUnset{INT_MAX, INT_MAX};
  virtual void setRtpanCenter(const KvGsDCPoint& point);
  KvGsDCPoint rtpanCenter() const { return m_rtpanCenter; }
  virtual void setRtpanTo(const KvGsDCPoint& point) { m_rtpanTo = point; }
  KvGsDCPoint rtpanTo() const { return m_rtpanTo; }
  RtpanState rtpanState() const { return m_rtpanState; }
  // The real-time jig: its switch, and the world points where it started and has reached. The jig is active while
  // its centre is not the unset marker (every coordinate the largest double).
  static constexpr KvGePoint3d kRtJigUnset{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                                           std::numeric_limits<double>::max()};
  virtual void setRtJig(bool on) { m_rtJig = on; }
  virtual bool isRtJig() const { return m_rtJig; }
  virtual void setRtJigCenter(const KvGePoint3d& point);
  KvGePoint3d rtJigCenter() const { return m_rtJigCenter; }
  virtual void setRtJigTo(const KvGePoint3d& point) { m_rtJigTo = point; }
  KvGePoint3d rtJigTo() const { return m_rtJigTo; }
  bool isRtJigActive() const { return m_rtJigActive; }
  virtual void setDisplaySnapshot(bool on) { m_displaySnapshot = on; }
  virtual void setCompareDrawBorder(bool on) { m_compareDrawBorder = on; }
  // Set by the surface around an update that only redraws what a pending redraw asked for.
  void setRegenOnDrawForbidden(bool on) { m_regenOnDrawForbidden = on; }
  bool isRegenOnDrawForbidden() const { return m_regenOnDrawForbidden; }

  KvGiDrawable* cursorDrawable() const { return m_cursor; }
  KvGsView* cursorView() const { return m_cursorView; }
  bool isCursorShown() const { return m_cursorShown; }

  // Draws each invalid view, then calls the draw hooks with it.
  void updateScreen() override;

 private:
  std::vector<DrawHook> m_drawHooks;
  static constexpr int kTransientModes = static_cast<int>(KvGiTransientDrawingMode::kAllDrawingModes);
  KvSmartPtr<KvGsModel> m_transientModels[kTransientModes];
  KvGiDrawable* m_cursor = nullptr;
  KvGsView* m_cursorView = nullptr;
  bool m_cursorShown = true;
  bool m_rtDisplay = false;
  bool m_rtPan = false;
  bool m_displaySnapshot = false;
  bool m_compareDrawBorder = false;
  bool m_regenOnDrawForbidden = false;
  KvGsDCPoint m_rtpanCenter = kRtpanUnset;
  KvGsDCPoint m_rtpanTo = kRtpanUnset;
  RtpanState m_rtpanState = kRtpanIdle;
  bool m_rtJig = false;
  bool m_rtJigActive = false;
  KvGePoint3d m_rtJigCenter = kRtJigUnset;
  KvGePoint3d m_rtJigTo = kRtJigUnset;
};
