// The layout's graphics context.
#include "model/contexts/KvGiGraphicContext.h"

#include "kvbase/gi/KvGiSelectionStyle.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvcore/KvPsPlotStyleTable.h"
#include "kvdb/KvDbDatabase.h"

// Adds plot styles, regeneration abort and selection colours to the plain context. A loaded plot
// style table is held until another replaces it or the context is destroyed, and style lookups by
// colour index or by object id both go through convertStyle, falling back to the default style
// data when it refuses. The kNotifiedText host flag is kept in step with the installing and
// clearing of the text notifier.
KVGS_DEFINE_MEMBERS(KvGiGraphicContext)

namespace {

constexpr int32_t kMinColorIndex = 1;
constexpr int32_t kMaxColorIndex = 255;

bool isPureWhite(const KvCmEntityColor& color) {
  return color.red() == 255 && color.green() == 255 && color.blue() == 255;
}

}  // namespace

KvGiGraphicContext::~KvGiGraphicContext() { releasePlotStyleTable(); }

bool KvGiGraphicContext::regenAbort() const {
  // The atomic flag latches a callback's abort: once it is set, later calls answer true here
  // without asking the callback again. An abort reported by the base class is not stored.
  if (m_regenAborted.load(std::memory_order_relaxed) || KvGiContextEx::regenAbort())
    return true;
  if (m_abortCallback != nullptr && m_abortCallback->shouldAbort() != 0) {
    m_regenAborted.store(true, std::memory_order_relaxed);
    return true;
  }
  return false;
}

bool KvGiGraphicContext::loadPlotStyleTable(const wchar_t* name) {
  CJnSystem* host = CJnSystem::instance();
  CJnSettings* settings = host != nullptr ? host->settings() : nullptr;
  CJnPlotStyleService* service = settings != nullptr ? settings->plotStyleService() : nullptr;
  if (service == nullptr)
    return false;
  KvPsPlotStyleTable* table = service->loadPlotStyleTable(name);
  if (table == nullptr)
    return false;
  // The old table is let go only after the new one has loaded, so a failed load leaves the current
  // table in use.
  releasePlotStyleTable();
  m_table = table;
  return true;
}

void KvGiGraphicContext::releasePlotStyleTable() {
  if (m_table == nullptr)
    return;
  m_table->release();
  // Nulling the pointer makes a repeated call harmless, which the destructor relies on when the
  // table was already released.
  m_table = nullptr;
}

std::wstring KvGiGraphicContext::getPlotStyleFullName() const {
  return m_table != nullptr ? m_table->fullName() : std::wstring();
}

KvGiPlotStyleType KvGiGraphicContext::plotStyleType() const {
  if (m_table == nullptr)
    return KvGiPlotStyleType::kNone;
  const auto* db = static_cast<const KvDbDatabase*>(database());
  // With a table but no database, the answer is by colour.
  if (db == nullptr || db->plotStyleMode())
    return KvGiPlotStyleType::kByColor;
  return KvGiPlotStyleType::kByName;
}

// Returns false before touching data, so callers can still fill in the default.
bool KvGiGraphicContext::convertStyle(const KvPsPlotStyleTable& table, const KvPsPlotStyle* style,
                                      KvPsPlotStyleData& data) {
  if (style == nullptr)
    return false;
  const KvPsPlotStyleData& record = style->record();
  // Record lineweights count from 1, and 0 or less means no table entry. A value of 3 reads
  // lineweightAt(2); 0 gives index -1, stored below as -1.0. With 27 lineweights in the table, 28
  // gives index 27 and the style is refused.
  const int32_t index = static_cast<int32_t>(record.lineweight) - 1;
  if (index >= 0 && static_cast<size_t>(index) >= table.numLineweights())
    return false;
  data = record;
  using Flag = KvPsPlotStyleData::Flag;
  // Both flags are worked out afresh, so at most one survives. Grayscale wins over an own colour,
  // and pure white (255, 255, 255) counts as no own colour even if the record had that flag.
  uint32_t flags = record.flags & ~(Flag::kGrayscale | Flag::kOwnColor);
  if ((record.flags & Flag::kGrayscale) != 0) {
    flags |= Flag::kGrayscale;
  } else if (!isPureWhite(record.color)) {
    flags |= Flag::kOwnColor;
  }
  data.flags = flags;
  data.lineweight = index < 0 ? static_cast<double>(index) : table.lineweightAt(index);
  return true;
}

void KvGiGraphicContext::plotStyle(int32_t colorIndex, KvPsPlotStyleData& data) const {
  if (m_table != nullptr && colorIndex >= kMinColorIndex && colorIndex <= kMaxColorIndex &&
      convertStyle(*m_table, m_table->styleAt(colorIndex - 1), data))
    return;
  data = KvPsPlotStyleData::kDefault;
}

void KvGiGraphicContext::plotStyle(KvGiObjectId id, KvPsPlotStyleData& data) const {
  if (m_table != nullptr) {
    const std::wstring name = plotStyleName(id);
    if (!name.empty() && convertStyle(*m_table, m_table->styleNamed(name.c_str()), data))
      return;
  }
  data = KvPsPlotStyleData::kDefault;
}

int32_t KvGiGraphicContext::selectionStyle(uint32_t kind, KvGiSelectionStyle& style) const {
  constexpr int32_t kSlotsSet = 2;
  // Every other kind gets the base style for kind 0, whatever kind was asked for.
  if (kind != kColorMaskedSelection) {
    KvGiDefaultContextEx::selectionStyle(0, style);
    return kSlotsSet;
  }
  constexpr uint16_t kEdgeColorIndex = 7;
  constexpr KvCmEntityColor kFaceColor = KvCmEntityColor::fromRGBM(0xC2538BFBu);
  // This must precede the loop, which reads the slot flags and recolours only slots marked as
  // having a colour.
  style.setForColorMasking();
  for (int index = 0; index < KvGiSelectionStyle::kNumEntries; ++index) {
    KvGiSelectionStyle::Entry& entry = style.entry(index);
    if (entry.slots[0].flags & KvGiSelectionStyle::kColorSet)
      entry.slots[0].color = KvCmEntityColor::fromIndex(kEdgeColorIndex);
    if (entry.slots[1].flags & KvGiSelectionStyle::kColorSet)
      entry.slots[1].color = kFaceColor;
  }
  return kSlotsSet;
}

void KvGiGraphicContext::setTextProcNotify(KvGiTextProcNotify* first, KvGiTextProcNotify* notifier) {
  KvGiDefaultContextEx::setTextProcNotify(first, notifier);
  // The flag follows the mode of first, not of notifier. It is recomputed on each install, so a
  // null first or another mode clears a flag left from before.
  setHostFlag(kNotifiedText, first != nullptr && first->mode() == kNotifierTextMode);
}

void KvGiGraphicContext::clearTextProcNotify() {
  setHostFlag(kNotifiedText, false);
  KvGiDefaultContextEx::clearTextProcNotify();
}

KvRxObject* createGraphicContext() { return new KvRxObjectImpl<KvGiGraphicContext>(); }
