#include "metafile/opt2d/KvMfGeoContainerOpt2d.h"

#include "metafile/select/KvMfGeoRecordSelector.h"

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/opt2d/KvMfMetafilerOpt2d.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"

KVGS_DEFINE_MEMBERS(KvMfGeoContainerOpt2d)

KvRxObject* kvMfCreateGeoContainerOpt2d() { return new KvRxObjectImpl<KvMfGeoContainerOpt2d>(); }

KvMfGeoContainerOpt2d::~KvMfGeoContainerOpt2d() { clear(); }

void KvMfGeoContainerOpt2d::endRecord() {
  // Trait records alone draw nothing: the container is emptied, so that isEmpty tells the view so.
  if (m_first && !hasGeometry())
    clear();
}

void KvMfGeoContainerOpt2d::clear() {
  KvMfGeoRecord2d* record = m_first;
  m_first = nullptr;
  while (record) {
    KvMfGeoRecord2d* next = record->next;
    delete record;
    record = next;
  }
}

bool KvMfGeoContainerOpt2d::hasGeometry() const {
  for (const KvMfGeoRecord2d* record = m_first; record; record = record->next) {
    if (!record->isTraitRecord())
      return true;
  }
  return false;
}

namespace {

// The runtime-class cast: every entity a pick finds asks it, and the language's cast, across the module's
// boundaries, compares type names.
KvMfGeoRecordSelectorOpt2d* readySelector(KvMfMetafilerBase& metafiler) {
  auto* opt2d = kvrxCast<KvMfMetafilerOpt2d>(&metafiler);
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
  auto* opt2d = dynamic_cast<KvMfMetafilerOpt2d*>(&metafiler);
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
