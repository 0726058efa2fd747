// Something a spatial index holds: it answers its extents (world coordinates) at the time the index is built.
#pragma once

#include <cstdint>

class KvGeExtents3d;

class KvSiEntity {
 public:
  virtual ~KvSiEntity() = default;
  // False when the entity has no extents; such entities are not indexed.
  virtual bool extents(KvGeExtents3d& extents) const = 0;

  // When the entity is one straight line between opposite corners of its box, and nothing else: the corner of its
  // first end (bit 0 takes the maximum x, bit 1 the maximum y, bit 2 the maximum z; the other end is corner ^ 7);
  // kNoLineCorner otherwise. Read with the box, so that a query may find such an entity only where the line itself
  // comes near its shape (KvSiLineReach).
  static constexpr int8_t kNoLineCorner = -1;
  virtual bool extentsAndLine(KvGeExtents3d& extents, int8_t& lineCorner) const {
    lineCorner = kNoLineCorner;
    return this->extents(extents);
  }

  // Where the index that is reading the entity keeps it, for that index's own use; -1 for nowhere. An entity that
  // keeps no place (the default) makes every change of its box a rebuild of the index; one that keeps it lets the
  // index take the change alone (KvSiSpatialIndex::refresh).
  virtual bool keepsIndexPlace() const { return false; }
  virtual int indexPlace() const { return -1; }
  virtual void setIndexPlace(int /*place*/) {}
};
