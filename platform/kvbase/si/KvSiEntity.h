// Something a spatial index holds: it answers its extents (world coordinates) at the time the index is built.
#pragma once

class KvGeExtents3d;

class KvSiEntity {
 public:
  virtual ~KvSiEntity() = default;
  // False when the entity has no extents; such entities are not indexed.
  virtual bool extents(KvGeExtents3d& extents) const = 0;

  // Where the index that is reading the entity keeps it, for that index's own use; -1 for nowhere. An entity that
  // keeps no place (the default) makes every change of its box a rebuild of the index; one that keeps it lets the
  // index take the change alone (KvSiSpatialIndex::refresh).
  virtual bool keepsIndexPlace() const { return false; }
  virtual int indexPlace() const { return -1; }
  virtual void setIndexPlace(int /*place*/) {}
};
