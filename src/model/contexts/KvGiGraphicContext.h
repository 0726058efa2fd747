// The graphics context of a layout: plot styles from a table that the host loads, the regeneration-abort latch that
// worker threads poll, and the model-reactor side through which the layout's model reports to the context.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "kvbase/gs/KvGsModel.h"
#include "kvgs/KvGiRegenAbortCallback.h"
#include "model/contexts/KvGiDefaultContextEx.h"

class KvPsPlotStyle;
class KvPsPlotStyleTable;

class KvGiGraphicContext : public KvGiDefaultContextEx, public KvGsModelReactor {
 public:
  KVGS_DECLARE_MEMBERS(KvGiGraphicContext);

  KvGiGraphicContext() = default;
  ~KvGiGraphicContext() override;

  KvGiLineWeight defaultLineWeight() const override { return KvGiLineWeight::kByDefault; }

  // True once the abort callback has asked to stop, until the surface clears the latch. Read from worker threads.
  bool regenAbort() const override;
  void clearRegenAbort() { m_regenAborted.store(false, std::memory_order_relaxed); }
  // Sets the latch as if the callback had asked to stop.
  void abortRegen() { m_regenAborted.store(true, std::memory_order_relaxed); }
  void setAbortCallback(KvGiRegenAbortCallback* callback) { m_abortCallback = callback; }
  KvGiRegenAbortCallback* abortCallback() const { return m_abortCallback; }

  // Loads the named table through the host's plot-style service; false (the held table kept) when it does not load.
  bool loadPlotStyleTable(const wchar_t* name);
  void releasePlotStyleTable();
  const KvPsPlotStyleTable* plotStyleTable() const { return m_table; }
  // The held table's file; empty without one.
  std::wstring getPlotStyleFullName() const;

  KvGiPlotStyleType plotStyleType() const override;
  // Colour indexes outside 1..255 and names the table lacks give the default plot style.
  void plotStyle(int32_t colorIndex, KvPsPlotStyleData& data) const override;
  void plotStyle(KvGiObjectId id, KvPsPlotStyleData& data) const override;

  // Installing a notifier of mode 2 as the first argument raises kNotifiedText; anything else clears it.
  void setTextProcNotify(KvGiTextProcNotify* first, KvGiTextProcNotify* notifier) override;
  void clearTextProcNotify() override;

  // The kinds of selection style the module colours itself: selected geometry drawn in colours instead of
  // stippled.
  static constexpr uint32_t kColorMaskedSelection = 1;
  // Colour masking for that kind: the edges in colour index 7, the faces in a light blue; every other kind is
  // the base context's plain style. Answers the two colour slots of an entry.
  int32_t selectionStyle(uint32_t kind, KvGiSelectionStyle& style) const override;

  uint32_t reactorValue() const { return m_reactorValue; }
  void setReactorValue(uint32_t value) { m_reactorValue = value; }

  // A table style as plot-style data: grey and own-colour flags settled, the line weight taken from the table's
  // list. False for a null style or a line-weight index outside the table's list.
  static bool convertStyle(const KvPsPlotStyleTable& table, const KvPsPlotStyle* style, KvPsPlotStyleData& data);

 private:
  mutable std::atomic<bool> m_regenAborted{false};
  KvGiRegenAbortCallback* m_abortCallback = nullptr;
  KvPsPlotStyleTable* m_table = nullptr;
  uint32_t m_reactorValue = 0;
};

KvRxObject* createGraphicContext();
