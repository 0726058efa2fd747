// The three-dimensional metafile of one entity: the records that the three-dimensional geometry processor wrote,
// in order, and the two traits recorders that decide which trait records are written. Played through the
// three-dimensional metafiler's record player on every redraw until the entity or the view's cache changes.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "metafile/base/KvMfGeometryContainer.h"
#include "metafile/records3d/KvMfGeoRecord3d.h"
#include "metafile/mf3d/KvMfTraitsRecorder3d.h"

class KvMfGeoRecordPlayer3d;

class KvMfGeoContainer3d : public KvMfGeometryContainer {
 public:
  KVGS_DECLARE_MEMBERS(KvMfGeoContainer3d);
  static KvRxObject* pseudoConstructor();
  KvMfGeoContainer3d();
  ~KvMfGeoContainer3d() override;

  int32_t containerKind() const override { return k3d; }
  void endRecord() override {}
  // Destroys every record and keeps the array's capacity.
  void clear() override { m_records.clear(); }
  bool isEmpty() const override { return m_records.empty(); }
  bool hasGeometry() const override;
  // Plays every record in order through the metafiler's player, until the player says it is done. The mode is not
  // used by this container.
  bool play(KvMfMetafilerBase& metafiler, KvMfPlayMode mode) override;
  // Replays the records into the metafiler's record selector, stopping once the entity is hit or done.
  bool select(KvMfMetafilerBase& metafiler) override;

  // Plays the records through a player (null: nothing is played); answers whether any record was played.
  bool playThrough(KvMfGeoRecordPlayer3d* player);

  // Takes ownership of a record and adds it at the end.
  void appendRecord(std::unique_ptr<KvMfGeoRecord3d> record) { m_records.push_back(std::move(record)); }
  std::span<const std::unique_ptr<KvMfGeoRecord3d>> records() const { return m_records; }

  KvSubEntityTraitsRecorder3d& subEntityTraitsRecorder() { return m_subEntityTraits; }
  KvByBlockTraitsRecorder3d& blockTraitsRecorder() { return m_blockTraits; }

 private:
  std::vector<std::unique_ptr<KvMfGeoRecord3d>> m_records;
  KvSubEntityTraitsRecorder3d m_subEntityTraits;
  KvByBlockTraitsRecorder3d m_blockTraits;
};
