// Something a spatial index holds: it answers its extents (world coordinates) at the time the index is built.
#pragma once

class KvGeExtents3d;

class KvSiEntity {
 public:
  virtual ~KvSiEntity() = default;
  // False when the entity has no extents; such entities are not indexed.
  virtual bool extents(KvGeExtents3d& extents) const = 0;
};
