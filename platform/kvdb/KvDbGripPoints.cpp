// The grip points that every entity answers: its extents' corners and centre.
#include "kvdb/KvDbGripPoints.h"

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/KvDbEntity.h"

// Answers an entity's grip points from its bounding box, through one shared extension object.
// kvdbInitGripPoints attaches that object to the entity base class, and an entity's runtime class
// leads back to it.
KVRX_DEFINE_MEMBERS(KvDbGripPointsPE, KvRxObject, nullptr)

Kvix::ErrorStatus KvDbGripPointsPE::getGripPoints(const KvDbEntity* entity, std::vector<KvGePoint3d>& points) const {
  KvGeExtents3d extents;
  if (!entity || !entity->bounds(extents) || !extents.isValidExtents())
    return Kvix::eNotApplicable;
  const KvGePoint3d& low = extents.minPoint();
  const KvGePoint3d& high = extents.maxPoint();
  // The points are added behind whatever the vector already holds. Extents from (0, 0, 0) to (4,
  // 2, 0) add both corners and (2, 1, 0).
  points.push_back(low);
  points.push_back(high);
  points.emplace_back((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
  return Kvix::eOk;
}

const KvDbGripPointsPE* KvDbGripPointsPE::of(const KvDbEntity* entity) {
  if (!entity)
    return nullptr;
  return kvrxCast<KvDbGripPointsPE>(entity->isA()->getX(desc()));
}

void kvdbInitGripPoints() {
  static const bool attached = [] {
    static KvStaticRxObject<KvDbGripPointsPE> standard;
    KvDbEntity::desc()->addX(KvDbGripPointsPE::desc(), &standard);
    return true;
  }();
  (void)attached;
}
