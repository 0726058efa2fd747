/*
 * Turns host transient kinds into a drawing mode and sub-mode and passes the drawables to
 * whichever transient manager is current, fetched anew by each call. Drawables take one of three
 * ways: wrapped for a single draw per view, handed over directly for a few kinds, or registered
 * for a set of viewports. Only registration writes the map of drawables to viewport numbers;
 * removal, updates without a list and the two queries depend on it. Without a manager,
 * registration, removal and the clear calls answer false.
 */
#include "renderer/device/KvGsBaseTrDevice.h"

#include <algorithm>
#include <unordered_map>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/vectorize/KvGiSingleDrawDrawableCache.h"
#include "kvbase/gs/vectorize/KvGsTransientManagerImpl.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvdb/KvDbObject.h"

KVGS_DEFINE_MEMBERS(KvGsBaseTrDevice)

namespace {

using Mode = KvGiTransientDrawingMode;
constexpr int32_t kMax = 2147483647;

// Both ends of the range belong to it, and a single kind repeats its number.
struct TransientRow {
  int32_t first;
  int32_t last;
  KvGsTransientModeRow mode;
};

// The host's transient kinds, as ranges of kinds that share a row.
constexpr TransientRow kTransientRows[] = {
    {0, 1, {Mode::kDirectTopmost, kMax - 1}},
    {2, 9, {Mode::kHighlight, kMax - 3}},
    {10, 12, {Mode::kDirectShortTerm, 127}},
    {13, 13, {Mode::kContrast, 126}},
    {14, 14, {Mode::kDirectShortTerm, kMax - 2}},
    {15, 15, {Mode::kHighlight, 3}},
    {16, 16, {Mode::kDirectShortTerm, 1}},
    {17, 17, {Mode::kDirectTopmost, kMax - 1}},
    {18, 18, {Mode::kContrast, 127}},
    {19, 19, {Mode::kDirectTopmost, 127}},
    {20, 20, {Mode::kDirectShortTerm, -1}},
    {21, 21, {Mode::kMain, 127}},
    {22, 26, {Mode::kDirectShortTerm, 127}},
    {27, 27, {Mode::kHighlight, kMax - 1}},
    {28, 28, {Mode::kDirectShortTerm, 127}},
    {29, 29, {Mode::kDirectShortTerm, -1}},
    {30, 32, {Mode::kDirectShortTerm, kMax - 115}},
    {33, 38, {Mode::kDirectShortTerm, 127}},
    {39, 39, {Mode::kDirectTopmost, kMax - 2}},
    {40, 40, {Mode::kDirectShortTerm, 127}},
    {41, 41, {Mode::kContrast, 127}},
    {46, 46, {Mode::kDirectShortTerm, 127}},
    {47, 47, {Mode::kHighlight, 5}},
    {48, 48, {Mode::kDirectTopmost, 5}},
    {49, 50, {Mode::kDirectShortTerm, 127}},
    {51, 51, {Mode::kHighlight, 127}},
    {10000, 10000, {Mode::kDirectShortTerm, 127}},
};

// The table of host transient kinds; built once at start-up and never changed afterwards, so readers need no lock.
std::unordered_map<int32_t, KvGsTransientModeRow> initSingleDrawCacheTable() {
  std::unordered_map<int32_t, KvGsTransientModeRow> table;
  // The row {2, 9} becomes eight entries with the same mode. emplace keeps an existing entry, so
  // if two ranges overlapped the earlier row would win; the present ranges do not overlap.
  for (const TransientRow& row : kTransientRows)
    for (int32_t kind = row.first; kind <= row.last; ++kind)
      table.emplace(kind, row.mode);
  return table;
}

// Filled during dynamic initialisation, so a lookup must not run from a static initialiser in
// another source file, where the map may not exist yet.
const std::unordered_map<int32_t, KvGsTransientModeRow> transientModeTable = initSingleDrawCacheTable();

// A null drawable, or one that is not a database object, counts as not erased.
bool isErasedDatabaseObject(const KvGiDrawable* drawable) {
  const auto* object = dynamic_cast<const KvDbObject*>(drawable);
  return object && object->isErased();
}

}  // namespace

std::optional<KvGsTransientModeRow> kvgsTransientModeOf(int32_t kind) {
  const auto found = transientModeTable.find(kind);
  if (found == transientModeTable.end())
    return std::nullopt;
  return found->second;
}

// The second number is itself a key of the mode table and must have a row there, because
// drawTransientDrawable dereferences the lookup unchecked. Kind 13 keeps its own row (kContrast,
// 126), while kind 4 is drawn with code 260 under row 17. Kinds not listed fall to the default, so
// a single draw accepts kinds that addTransientDrawable refuses, such as 43.
KvGsSingleDrawKind kvgsSingleDrawKindOf(int32_t kind) {
  switch (kind) {
    case 0:
      return {1, 17};
    case 1:
    case 31:
      return {3, 17};
    case 2:
      return {4, 2};
    case 3:
    case 28:
    case 32:
    case 47:
      return {4, 17};
    case 4:
    case 27:
      return {260, 17};
    case 5:
    case 22:
    case 37:
      return {516, 17};
    case 6:
      return {772, 17};
    case 7:
      return {1028, 17};
    case 8:
      return {1284, 17};
    case 9:
      return {1540, 17};
    case 10:
      return {5, 17};
    case 11:
      return {6, 17};
    case 12:
      return {7, 17};
    case 13:
      return {1, 13};
    default:
      return {1, 17};
  }
}

KvGsBaseTrDevice::KvGsBaseTrDevice() : m_transients(std::make_unique<KvGsTransientManagerImpl>(this)) {
  // The base gets a plain pointer; ownership stays with m_transients.
  setTransientManager(m_transients.get());
}

KvGsBaseTrDevice::~KvGsBaseTrDevice() {
  // The transient models go while the book still holds the drawables their nodes point at.
  releaseTransientModels();
  // Members are destroyed after this body and before the base class, so the base must not be left
  // with a pointer to the device's own manager. A manager installed by the host is left in place.
  if (transientManager() == m_transients.get())
    setTransientManager(nullptr);
}

int32_t KvGsBaseTrDevice::viewportNumberOf(const KvGsView* view) {
  const auto* impl = dynamic_cast<const KvGsViewImpl*>(view);
  return impl ? impl->getClientViewInfo().viewportId : -1;
}

// Listed views are answered in their order, repeats included. Only a null or empty list falls
// through to the views of the device.
std::vector<uint32_t> KvGsBaseTrDevice::viewportNumbers(KvGsView* const* views, int viewCount) const {
  std::vector<uint32_t> numbers;
  for (int i = 0; views && i < viewCount; ++i)
    numbers.push_back(static_cast<uint32_t>(viewportNumberOf(views[i])));
  if (!numbers.empty())
    return numbers;
  for (int i = 0; i < numViews(); ++i) {
    const int32_t number = viewportNumberOf(viewAt(i));
    // Device views without a number are left out and a shared number is entered once: 2, 5, 2
    // gives {2, 5}.
    if (number == -1 || std::find(numbers.begin(), numbers.end(), static_cast<uint32_t>(number)) != numbers.end())
      continue;
    numbers.push_back(static_cast<uint32_t>(number));
  }
  return numbers;
}

// True means that the request was accepted, not that something was drawn: views that are hidden or
// off screen are passed over, and an abort merely ends the loop.
bool KvGsBaseTrDevice::drawTransientDrawable(KvGiDrawable* drawable, int32_t kind, KvGsView* const* views,
                                             int viewCount) {
  // The context is required because the loop asks it before each view whether regeneration was
  // aborted.
  const KvGiContextEx* context = KvGiContextEx::cast(userGiContext());
  if (!drawable || isErasedDatabaseObject(drawable) || !context)
    return false;
  KvGiTransientManager* manager = transientManager();
  std::vector<KvGsView*> targets;
  if (views && viewCount >= 1)
    targets.assign(views, views + viewCount);
  else
    for (int i = 0; i < numViews(); ++i)
      targets.push_back(viewAt(i));

  // Two lookups: the host kind gives a drawing code and a key, and the key gives the mode. Kind 2
  // has key 2 and so goes to kHighlight; kind 3 has key 17 and goes to kDirectTopmost.
  const KvGsSingleDrawKind drawKind = kvgsSingleDrawKindOf(kind);
  // Every key of the single-draw table has a row.
  const KvGsTransientModeRow mode = *kvgsTransientModeOf(drawKind.modeKey);
  for (KvGsView* view : targets) {
    if (context->regenAbort())
      break;
    const auto* impl = dynamic_cast<const KvGsViewImpl*>(view);
    if (!impl || !impl->isVisible() || !impl->isViewportOnScreen())
      continue;
    // A persistent drawable is cloned once per view, so that each wrapper draws from a copy of its
    // own. If the clone is no drawable, the original is used, as it is for non-persistent ones.
    KvSmartPtr<KvGiDrawable> source = drawable;
    if (drawable->isPersistent())
      if (auto* copy = dynamic_cast<KvGiDrawable*>(drawable->clone()))
        source = KvSmartPtr<KvGiDrawable>(copy, kKvRxObjAttach);
    // The manager keeps the wrapper until the single-draw transients are cleared after the update.
    KvSmartPtr<KvGiSingleDrawDrawableCache> wrapper = KvRxObjectImpl<KvGiSingleDrawDrawableCache>::createObject();
    wrapper->set(source.get(), drawKind.code);
    // The span passed below covers just this local variable, so each wrapper is added for a single
    // viewport.
    const uint32_t number = static_cast<uint32_t>(viewportNumberOf(view));
    if (manager)
      manager->addTransient(wrapper.get(), mode.mode, mode.subMode, std::span(&number, 1));
  }
  return true;
}

// Adds the drawable itself, without wrapper or clone, and records no viewports for it;
// removeTransient finds an entry only if the drawable was also registered.
bool KvGsBaseTrDevice::drawTransientDrawableEx(KvGiDrawable* drawable, int32_t kind, KvGsView* view) {
  constexpr int32_t kFirstDirectKind = 14;
  constexpr int32_t kLastDirectKind = 16;
  if (kind < kFirstDirectKind || kind > kLastDirectKind || !drawable)
    return false;
  KvGiTransientManager* manager = transientManager();
  if (!manager)
    return false;
  // Kinds 14, 15 and 16 each have a row, so the lookup cannot come back empty after the range
  // check.
  const KvGsTransientModeRow mode = *kvgsTransientModeOf(kind);
  const uint32_t number = static_cast<uint32_t>(viewportNumberOf(view));
  manager->addTransient(drawable, mode.mode, mode.subMode, std::span(&number, 1));
  return true;
}

bool KvGsBaseTrDevice::addTransientDrawable(KvGiDrawable* drawable, KvGiDrawable* /*owner*/, int32_t kind,
                                            KvGsView* const* views, int viewCount) {
  KvGiTransientManager* manager = transientManager();
  if (!manager)
    return false;
  // An unknown kind is refused before anything is recorded for the drawable.
  const std::optional<KvGsTransientModeRow> mode = kvgsTransientModeOf(kind);
  if (!mode)
    return false;
  const std::vector<uint32_t> resolved = viewportNumbers(views, viewCount);
  // The entry collects the union over repeated calls: {2, 3} followed by {3, 5} leaves {2, 3, 5},
  // while the manager is given only the numbers of the current call.
  std::vector<uint32_t>& entry = m_transientViewports[drawable];
  for (uint32_t number : resolved)
    if (std::find(entry.begin(), entry.end(), number) == entry.end())
      entry.push_back(number);
  return manager->addTransient(drawable, mode->mode, mode->subMode, resolved);
}

bool KvGsBaseTrDevice::removeTransient(KvGiDrawable* drawable) {
  KvGiTransientManager* manager = transientManager();
  if (!manager)
    return false;
  const auto entry = m_transientViewports.find(drawable);
  // Nothing recorded means nothing to take out, which counts as success, so a second removal also
  // answers true.
  if (entry == m_transientViewports.end())
    return true;
  // Null views select the numbers of all views now on the device, not just those in the entry.
  const std::vector<uint32_t> all = viewportNumbers(nullptr, 0);
  // The drawable leaves every view, so its entry goes whole: numbers of views that left the device meanwhile would
  // otherwise keep a key of a drawable that may be gone.
  m_transientViewports.erase(entry);
  return manager->eraseTransient(drawable, all);
}

void KvGsBaseTrDevice::updateTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) {
  KvGiTransientManager* manager = transientManager();
  if (!manager)
    return;
  // An explicit list is used as it stands. For a drawable recorded under {2, 5}, a call with {7}
  // updates 7 only, and an empty list updates 2 and 5.
  if (!viewportIds.empty()) {
    manager->updateTransient(drawable, viewportIds);
    return;
  }
  // Only reads the entry: a drawable that was never added gets no entry here.
  const auto entry = m_transientViewports.find(drawable);
  // For an unrecorded drawable the manager receives the empty list and decides what it means.
  if (entry == m_transientViewports.end())
    manager->updateTransient(drawable, {});
  else
    manager->updateTransient(drawable, entry->second);
}

bool KvGsBaseTrDevice::clearSingleDrawTransients() {
  KvGiTransientManager* manager = transientManager();
  return manager && manager->clearSingleDrawTransients();
}

bool KvGsBaseTrDevice::clearSingleRedrawTransients() {
  KvGiTransientManager* manager = transientManager();
  return manager && manager->clearSingleRedrawTransients();
}

std::vector<uint32_t> KvGsBaseTrDevice::transientViewports(const KvGiDrawable* drawable) const {
  const auto entry = m_transientViewports.find(drawable);
  // The caller gets a copy, which stays valid after the entry is erased.
  return entry == m_transientViewports.end() ? std::vector<uint32_t>{} : entry->second;
}

// The list is separate from the map, so a caller can remove transients while walking it. Keys are
// stored as const pointers, and the cast gives back the non-const pointer that was registered.
std::vector<KvGiDrawable*> KvGsBaseTrDevice::registeredTransients() const {
  std::vector<KvGiDrawable*> drawables;
  drawables.reserve(m_transientViewports.size());
  for (const auto& [drawable, viewports] : m_transientViewports)
    drawables.push_back(const_cast<KvGiDrawable*>(drawable));
  return drawables;
}
