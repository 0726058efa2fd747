// The object through which cached metafile records reach the device on redraw. Each metafiler owns one of its own
// kind; records and containers use this interface: trait forwarding to the output, a stop flag and a done flag that
// end a container's playback early, the output's highlight state, and the connection of a transform conveyor.
#pragma once

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/KvRxObject.h"
#include "registration/KvGsClassCache.h"

class KvCmEntityColor;
class KvCmTransparency;
class KvGiSubEntityTraitsData;
class KvPsPlotStyleData;

class KvMfGeoRecordPlayer : public KvRxObject {
 public:
  KVGS_DECLARE_MEMBERS(KvMfGeoRecordPlayer);

  virtual void setEntityColor(const KvCmEntityColor& color) = 0;
  virtual void setLineWeight(KvGiLineWeight lineWeight) = 0;
  virtual void setTransparency(const KvCmTransparency& transparency) = 0;
  virtual void setPlotStyle(const KvPsPlotStyleData& plotStyle) {}
  // Colour, lineweight and transparency at once.
  virtual void setOutputTraits(const KvGiSubEntityTraitsData& traits) {}
  // The two flags last for the playback they were set in: a container clears them as its playback begins, so that
  // a stop or an early end does not carry over to the next container.
  virtual void requestStop() { m_stop = true; }
  virtual bool stopRequested() const { return m_stop; }
  virtual void setDone(bool done) { m_done = done; }
  virtual bool isDone() const { return m_done; }
  // Whether the output geometry draws highlighted; false without an output.
  virtual bool targetHighlighted() const = 0;
  // Connects the player's transform conveyor to its current target.
  virtual void connectTarget() {}
  // Clears the stop and done flags before a container plays.
  void beginPlayback() {
    m_stop = false;
    m_done = false;
  }

 private:
  bool m_stop = false;
  bool m_done = false;
};
