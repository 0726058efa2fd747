// The view helper's selection inside a nested block: the entities of the innermost block of a block path whose
// extents, taken to world through the path's block transforms, lie inside a box.
#include <memory>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"
#include "renderer/device/KvGsBaseTrView.h"
#include "util/KvScopedValue.h"

namespace {

// One slot of a reported path: the entity, or a block reference of the path.
class PathSlot : public KvGiPathNode {
 public:
  PathSlot(KvGiObjectId id, const PathSlot* parent, const KvGeMatrix3d* transform)
      : m_id(id), m_parent(parent), m_transform(transform) {}
  const KvGiPathNode* parent() const override { return m_parent; }
  KvGiObjectId persistentDrawableId() const override { return m_id; }
  const KvGiDrawable* transientDrawable() const override { return nullptr; }
  const KvGeMatrix3d* modelToWorldTransform() const override { return m_transform; }
  KvGsMarker selectionMarker() const override { return kKvGiNoMarker; }

 private:
  KvGiObjectId m_id;
  const PathSlot* m_parent;
  const KvGeMatrix3d* m_transform;
};

// Each minimum plus the tolerance at least the box minimum, each maximum minus it at most the box maximum.
bool insideWithin(const KvGeExtents3d& inner, const KvGeExtents3d& box, double tolerance) {
  const KvGePoint3d& lo = inner.minPoint();
  const KvGePoint3d& hi = inner.maxPoint();
  const KvGePoint3d& boxLo = box.minPoint();
  const KvGePoint3d& boxHi = box.maxPoint();
  return lo.x + tolerance >= boxLo.x && lo.y + tolerance >= boxLo.y && lo.z + tolerance >= boxLo.z &&
         hi.x - tolerance <= boxHi.x && hi.y - tolerance <= boxHi.y && hi.z - tolerance <= boxHi.z;
}

// Hands the hit to the reactor as a path, or as nested descriptors when the reactor does not take paths.
bool report(KvGsSelectionReactor& reactor, const KvGiViewport* viewport, const std::vector<KvDbObjectId>& path,
            const KvGeMatrix3d& transform) {
  std::vector<std::unique_ptr<PathSlot>> slots;
  const PathSlot* parent = nullptr;
  for (auto id = path.rbegin(); id != path.rend(); ++id) {
    const bool entity = id + 1 == path.rend();
    slots.push_back(std::make_unique<PathSlot>(id->impl(), parent, entity ? &transform : nullptr));
    parent = slots.back().get();
  }
  const int32_t answer = reactor.selectedPath(*parent, viewport);
  if (answer != KvGsSelectionReactor::kPathsNotSupported)
    return (static_cast<uint32_t>(answer) & static_cast<uint32_t>(KvGsSelectionAnswer::kBreak)) != 0;
  std::vector<KvGiDrawableDesc> descs(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    descs[i].persistId = path[i].impl();
    descs[i].parent = i + 1 < path.size() ? &descs[i + 1] : nullptr;
  }
  return (reactor.selectedDrawable(descs[0]) & static_cast<uint32_t>(KvGsSelectionAnswer::kBreak)) != 0;
}

}  // namespace

bool KvGsBaseTrView::selectInNestedBlock(const KvGePoint3d* points, int count, std::span<const KvDbObjectId> blockPath,
                                         KvGsSelectionReactor* reactor) {
  if (!reactor || blockPath.empty() || !points || count < 2)
    return false;
  KvGeExtents3d box;
  box.addPoint(points[0]);
  box.addPoint(points[1]);

  KvGeMatrix3d transform;
  KvSmartPtr<KvDbBlockTableRecord> block;
  for (size_t i = blockPath.size(); i-- > 0;) {
    const KvSmartPtr<KvDbBlockReference> reference = kvdbOpenObjectAs<KvDbBlockReference>(blockPath[i]);
    if (!reference)
      return false;
    transform = transform * reference->blockTransform();
    if (i == 0)
      block = kvdbOpenObjectAs<KvDbBlockTableRecord>(reference->blockTableRecord());
  }
  if (!block)
    return false;
  std::vector<KvDbObjectId> path(blockPath.begin(), blockPath.end());
  path.insert(path.begin(), KvDbObjectId());

  KvDrawOrderBaseVectorizer* selector = acquireVectorizer(0);
  VectorizerThreadGuard guard(*this, selector);
  KvScopedValue<uint32_t> selectionMode(selector->modeWordRef(), kSelectionVectorizerMode);
  const double tolerance = KvGeContext::gTol.equalPoint();
  bool hit = false;
  std::unique_ptr<KvDbBlockTableRecordIterator> entities = block->newIterator();
  for (entities->start(); !entities->done() && !selector->regenAbort(); entities->step()) {
    const KvDbEntityPtr entity = entities->getEntity();
    KvGeExtents3d extents;
    if (!entity || !entity->bounds(extents) || !extents.isValidExtents())
      continue;
    extents.transformBy(transform);
    if (!insideWithin(extents, box, tolerance))
      continue;
    path.front() = entities->getEntityId();
    hit = true;
    if (report(*reactor, selector, path, transform))
      break;
  }
  return hit;
}
