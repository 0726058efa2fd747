/*
 * Holds one entity's records and replays them in order, either into the metafiler's player for
 * drawing or into its selector for picking. Both entry points need a KvMfMetafiler3d and answer
 * false for another metafiler or when there is nothing to replay.
 */
#include "metafile/mf3d/KvMfGeoContainer3d.h"

#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/play3d/KvMfGeoRecordPlayer3d.h"
#include "metafile/select/KvMfGeoRecordSelector.h"
#include "metafile/mf3d/KvMfMetafiler3d.h"

KVGS_DEFINE_MEMBERS(KvMfGeoContainer3d)

KvRxObject* KvMfGeoContainer3d::pseudoConstructor() { return new KvRxObjectImpl<KvMfGeoContainer3d>(); }

KvMfGeoContainer3d::KvMfGeoContainer3d() = default;
KvMfGeoContainer3d::~KvMfGeoContainer3d() = default;

// Trait records alone do not count, so a container can be non-empty and still have no geometry.
bool KvMfGeoContainer3d::hasGeometry() const {
  for (const auto& record : m_records)
    if (record->isGeometry())
      return true;
  return false;
}

bool KvMfGeoContainer3d::play(KvMfMetafilerBase& metafiler, KvMfPlayMode) {
  auto* metafiler3d = dynamic_cast<KvMfMetafiler3d*>(&metafiler);
  return metafiler3d && playThrough(metafiler3d->player());
}

bool KvMfGeoContainer3d::select(KvMfMetafilerBase& metafiler) {
  auto* metafiler3d = dynamic_cast<KvMfMetafiler3d*>(&metafiler);
  KvMfGeoRecordSelector3d* selector = metafiler3d ? metafiler3d->recordSelector() : nullptr;
  if (!selector || !selector->processor() || m_records.empty())
    return false;
  return selector->selectRecords(m_records);
}

bool KvMfGeoContainer3d::playThrough(KvMfGeoRecordPlayer3d* player) {
  if (!player || m_records.empty())
    return false;
  player->beginPlayback();
  // A block-traits record makes this container's store the vectorizer's block traits; the vectorizer gets its own
  // back afterwards, so that nothing points into the container once the playback is over.
  KvGiConveyorContext* context = player->targetDrawContext();
  // Null when the context's traits object is not a KvGiBaseVectorizer; then there are no block
  // traits to keep.
  auto* vectorizer = context ? dynamic_cast<KvGiBaseVectorizer*>(&context->subEntityTraits()) : nullptr;
  // The destructor does the restoring, so it happens after a full run, after an early stop and
  // when a record throws.
  struct BlockTraitsKeeper {
    KvGiBaseVectorizer* vectorizer;
    const KvGiSubEntityTraitsData* kept;
    ~BlockTraitsKeeper() {
      if (vectorizer)
        vectorizer->setByBlockTraits(kept);
    }
  } keeper{vectorizer, vectorizer ? vectorizer->byBlockTraits() : nullptr};
  for (const auto& record : m_records) {
    record->playThrough(*player);
    // Asked after each record, so the first one is played in any case, and stopping early still
    // counts as played.
    if (player->isDone())
      break;
  }
  return true;
}
