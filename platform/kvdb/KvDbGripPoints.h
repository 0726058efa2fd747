// The grip points of entities, as a protocol extension of the entity classes: the points at which the host's grips
// edit an entity. Every entity answers the corners and the centre of its extents; entities that know better points
// attach an extension of their own. A pick that found no sub-entity falls back on it: an entity with grip points is
// reported as a whole.
#pragma once

#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvixErrorStatus.h"

class KvDbEntity;

class KvDbGripPointsPE : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbGripPointsPE);
  // The entity's grip points in world coordinates; eNotApplicable for an entity without any (it has no extents).
  virtual Kvix::ErrorStatus getGripPoints(const KvDbEntity* entity, std::vector<KvGePoint3d>& points) const;

  // The extension of an entity's class, or null.
  static const KvDbGripPointsPE* of(const KvDbEntity* entity);
};

// Attaches the extension that every entity answers (once).
void kvdbInitGripPoints();
