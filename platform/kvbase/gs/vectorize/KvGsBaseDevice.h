// The device base that modules derive their devices from: the vectorize device plus the host's draw hooks (called
// after each view is drawn), the cursor slots, the real-time pan and jig switches, and the links from layers and
// transient drawables to the views they affect.
#pragma once

#include <span>
#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/gi/KvGiTypes.h"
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
  // A layer changed: every view that shows it is regenerated.
  virtual void modifyLayer(KvGiObjectId layer);

  virtual void setCursor(KvGiDrawable* cursor, KvGsView* view);
  virtual void showCursor(bool show);
  virtual void updateCursor() {}

  void setSupportBlocks(bool on);
  virtual bool isRtdisplay() const { return m_rtDisplay; }
  void setRtdisplay(bool on) { m_rtDisplay = on; }
  virtual bool isRtpan() const { return m_rtPan; }
  virtual void setRtpan(bool on) { m_rtPan = on; }
  // The real-time jig: the device redraws only the listed transient drawable while it is set.
  virtual void setRtJigTo(KvGiDrawable* jig) { m_rtJig = jig; }
  KvGiDrawable* rtJig() const { return m_rtJig; }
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
  KvGiDrawable* m_cursor = nullptr;
  KvGsView* m_cursorView = nullptr;
  bool m_cursorShown = true;
  bool m_rtDisplay = false;
  bool m_rtPan = false;
  bool m_displaySnapshot = false;
  bool m_compareDrawBorder = false;
  bool m_regenOnDrawForbidden = false;
  KvGiDrawable* m_rtJig = nullptr;
};
