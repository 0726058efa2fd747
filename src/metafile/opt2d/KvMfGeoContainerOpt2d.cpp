#include "metafile/opt2d/KvMfGeoContainerOpt2d.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "metafile/select/KvMfGeoRecordSelector.h"

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/opt2d/KvMfMetafilerOpt2d.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"

KVGS_DEFINE_MEMBERS(KvMfGeoContainerOpt2d)

KvRxObject* kvMfCreateGeoContainerOpt2d() { return KvMfGeoContainerOpt2d::createWithInlineRecords(0).detach(); }

namespace {

using Counted = KvRxObjectImpl<KvMfGeoContainerOpt2d>;
constexpr size_t kRecordAlignment = alignof(void*);
// The room begins right after the counted object, at pointer alignment.
constexpr size_t kInlineOffset = (sizeof(Counted) + kRecordAlignment - 1) / kRecordAlignment * kRecordAlignment;
static_assert(sizeof(Counted) == 3 * sizeof(void*), "the heap's number takes bytes the room's counters left free");
constexpr size_t roundUp(size_t size) { return (size + kRecordAlignment - 1) / kRecordAlignment * kRecordAlignment; }

}  // namespace

KvSmartPtr<KvMfGeometryContainer> KvMfGeoContainerOpt2d::createWithInlineRecords(size_t inlineBytes) {
  static_assert(kRecordAlignment == kInlineUnit);
  const size_t room = roundUp(std::min(inlineBytes, kMaxInlineBytes));
  // The block is freed as a whole by the class's destroying delete when the last reference goes.
  KvThreadHeapId heap = 0;
  void* block = kvThreadHeapAllocateBare(kInlineOffset + room, heap);
  Counted* counted = ::new (block) Counted();
  auto* container = static_cast<KvMfGeoContainerOpt2d*>(counted);
  container->m_inlineCapacity = static_cast<uint8_t>(room / kInlineUnit);
  container->m_heap = heap;
  return KvSmartPtr<KvMfGeometryContainer>(counted, kKvRxObjAttach);
}

// The destructor is virtual, so this runs the whole object's, the counted one's included.
void KvMfGeoContainerOpt2d::operator delete(KvMfGeoContainerOpt2d* container, std::destroying_delete_t) noexcept {
  const KvThreadHeapId heap = container->m_heap;
  container->~KvMfGeoContainerOpt2d();
  kvThreadHeapFreeBare(container, heap);
}

char* KvMfGeoContainerOpt2d::inlineSpace() const {
  return reinterpret_cast<char*>(const_cast<KvMfGeoContainerOpt2d*>(this)) + kInlineOffset;
}

void* KvMfGeoContainerOpt2d::takeInlineSpace(size_t size) {
  const size_t taken = roundUp(size);
  if (taken > inlineCapacity() - inlineUsed())
    return nullptr;
  void* space = inlineSpace() + inlineUsed();
  m_inlineUsed = static_cast<uint8_t>(m_inlineUsed + taken / kInlineUnit);
  return space;
}

bool KvMfGeoContainerOpt2d::holdsInline(const KvMfGeoRecord2d* record) const {
  const auto* at = reinterpret_cast<const char*>(record);
  return m_inlineUsed > 0 && at >= inlineSpace() && at < inlineSpace() + inlineUsed();
}

KvMfGeoContainerOpt2d::~KvMfGeoContainerOpt2d() { clear(); }

void KvMfGeoContainerOpt2d::endRecord() {
  // Trait records alone draw nothing: the container is emptied, so that isEmpty tells the view so.
  if (m_first && !hasGeometry())
    clear();
  // The room that records did not take goes back to the heap; where the block cannot shrink in place it stays, and
  // so does the capacity.
  if (m_inlineUsed < m_inlineCapacity && kvThreadHeapShrinkBare(this, m_heap, kInlineOffset + inlineUsed()))
    m_inlineCapacity = m_inlineUsed;
}

void KvMfGeoContainerOpt2d::clear() {
  KvMfGeoRecord2d* record = m_first;
  m_first = nullptr;
  while (record) {
    KvMfGeoRecord2d* next = record->next;
    if (holdsInline(record))
      record->~KvMfGeoRecord2d();
    else
      delete record;
    record = next;
  }
  // The room is free again for the records of the next recording.
  m_inlineUsed = 0;
}

bool KvMfGeoContainerOpt2d::hasGeometry() const {
  for (const KvMfGeoRecord2d* record = m_first; record; record = record->next) {
    if (!record->isTraitRecord())
      return true;
  }
  return false;
}

bool KvMfGeoContainerOpt2d::isOneLine(KvGePoint3d (&ends)[2], KvGsMarker* marker) const {
  bool line = false;
  KvGsMarker named = kKvGiNoMarker;
  for (const KvMfGeoRecord2d* record = m_first; record; record = record->next) {
    if (record->isTraitRecord()) {
      KvGsMarker own = kKvGiNoMarker;
      if (!line && record->namesMarker(own))
        named = own;
      continue;
    }
    if (line || !record->lineEnds(ends))
      return false;
    line = true;
  }
  if (line && marker)
    *marker = named;
  return line;
}

namespace {

// The runtime-class cast: every entity a pick finds asks it, and the language's cast, across the module's
// boundaries, compares type names.
KvMfGeoRecordSelectorOpt2d* readySelector(KvMfMetafilerBase& metafiler) {
  KvMfMetafilerOpt2d* opt2d = metafiler.asOpt2d();
  KvMfGeoRecordSelectorOpt2d* selector = opt2d ? opt2d->recordSelector() : nullptr;
  return selector && selector->geometrySelector() ? selector : nullptr;
}

}  // namespace

bool KvMfGeoContainerOpt2d::select(KvMfMetafilerBase& metafiler) {
  KvMfGeoRecordSelectorOpt2d* selector = readySelector(metafiler);
  if (!selector || !m_first)
    return false;
  return selector->selectRecords(m_first);
}

// Without a selector or records, select reports nothing either.
bool KvMfGeoContainerOpt2d::maySelect(KvMfMetafilerBase& metafiler) {
  KvMfGeoRecordSelectorOpt2d* selector = readySelector(metafiler);
  if (!selector || !m_first)
    return false;
  if (!selector->hasTrials())
    return true;
  return selector->trialRecords(m_first);
}

bool KvMfGeoContainerOpt2d::play(KvMfMetafilerBase& metafiler, KvMfPlayMode mode) {
  KvMfMetafilerOpt2d* opt2d = metafiler.asOpt2d();
  KvMfGeoRecordPlayerOpt2d* player = opt2d ? opt2d->player() : nullptr;
  if (!player)
    return false;
  player->setContext(metafiler.target());
  player->beginPlayback();
  if (mode == KvMfPlayMode::kFillPass || mode == KvMfPlayMode::kOtherPass) {
    for (const KvMfGeoRecord2d* record = m_first; record; record = record->next) {
      if (player->stopRequested())
        break;
      if (record->isPlayedInMode(mode))
        record->play(*player);
      if (player->isDone())
        break;
    }
    return true;
  }
  for (const KvMfGeoRecord2d* record = m_first; record; record = record->next)
    record->play(*player);
  return true;
}
