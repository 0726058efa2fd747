/*
 * Shows a block's entities at the place, scale and rotation of a reference, once or as an array of
 * copies. Drawing pushes the block transform and walks the entities, while bounds transforms a box
 * of the block that is cached until a database changes. The reference's own attributes are drawn
 * and measured apart from the block, without its transform. Setters assert write access first and
 * change nothing when they refuse a value.
 */
#include "kvdb/entities/KvDbBlockReference.h"

#include <cmath>
#include <map>
#include <mutex>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbModifications.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"

KVRX_DEFINE_MEMBERS(KvDbBlockReference, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbMInsertBlock, KvDbBlockReference, nullptr)

namespace {

// A zero factor would flatten the block and leave its transform without an inverse. Negative
// factors pass; they mirror.
bool isUsableFactor(double factor) {
  return std::isfinite(factor) && factor != 0.0;
}

// Calls visit(entity) for every entity of the block that a reference shows, in drawing order; stops early when
// visit answers true and then answers true.
template <class Visit>
bool forEachShownEntity(const KvDbObjectId& blockId, Visit visit) {
  KvDbBlockTableRecordPtr block = KvDbBlockTableRecordPtr::cast(KvDbObjectIdImpl::safeOpenObject(blockId).get());
  if (!block)
    return false;
  // The ids are copied and the block is closed before the first visit, so the walk does not hold
  // it open while nested references do their own walks.
  const std::vector<KvDbObjectId> ids = block->entityIds();
  block->close();
  for (const KvDbObjectId& id : ids) {
    KvDbEntityPtr entity = KvDbEntityPtr::cast(KvDbObjectIdImpl::safeOpenObject(id).get());
    if (!entity)
      continue;
    // Attribute definitions are not shown through a reference; the attributes it owns are handled
    // by drawAttributes and addAttributeExtents.
    const bool skip = entity->isKindOf(KvDbAttributeDefinition::desc());
    const bool stop = !skip && visit(*entity);
    // Closed before the stop is acted on, so that an early end leaves no entity open.
    entity->close();
    if (stop)
      return true;
  }
  return false;
}

// The extents of a block's own entities in the block's coordinates, computed once for each state of the
// databases: nested references then cost one lookup per reference instead of a walk through every instance.
class BlockExtentsCache {
 public:
  KvGeExtents3d extentsOf(const KvDbObjectId& blockId) {
    const uint64_t now = kvdbModificationCount();
    {
      std::lock_guard lock(m_mutex);
      // A changed count makes every entry stale at once, as a box may depend on blocks nested at
      // any depth.
      if (now != m_state) {
        m_extents.clear();
        m_state = now;
      }
      auto it = m_extents.find(blockId.impl());
      if (it != m_extents.end())
        return it->second;
    }
    // Computed without the lock: the block's own references ask again, for their blocks.
    KvGeExtents3d extents;
    forEachShownEntity(blockId, [&](const KvDbEntity& entity) {
      KvGeExtents3d part;
      if (entity.bounds(part) && part.isValidExtents())
        extents.addExt(part);
      return false;
    });
    std::lock_guard lock(m_mutex);
    // The box is stored only if the cache is still at the count read on entry. If that was 7 and
    // another thread has since moved the cache to 8, the box is returned but not kept.
    if (m_state == now)
      m_extents[blockId.impl()] = extents;
    return extents;
  }

 private:
  // Guards the two members below. It is not recursive: holding it during the walk would deadlock
  // when a nested reference asks for its own block.
  std::mutex m_mutex;
  uint64_t m_state = ~uint64_t(0);
  std::map<const void*, KvGeExtents3d> m_extents;
};

BlockExtentsCache& blockExtentsCache() {
  static BlockExtentsCache cache;
  return cache;
}

}  // namespace

Kvix::ErrorStatus KvDbBlockReference::setBlockTableRecord(const KvDbObjectId& block) {
  assertWriteEnabled();
  // A null id is accepted, and so is one that gives no class. Readers must therefore cope with an
  // id that opens to no block, as blockTransform and forEachShownEntity do.
  if (!block.isNull() && block.objectClass() && !block.objectClass()->isDerivedFrom(KvDbBlockTableRecord::desc()))
    return Kvix::eNotThatKindOfClass;
  m_blockId = block;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbBlockReference::setPosition(const KvGePoint3d& position) {
  assertWriteEnabled();
  m_position = position;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbBlockReference::setScaleFactors(const KvGeScale3d& scale) {
  assertWriteEnabled();
  if (!isUsableFactor(scale.sx) || !isUsableFactor(scale.sy) || !isUsableFactor(scale.sz))
    return Kvix::eInvalidInput;
  m_scale = scale;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbBlockReference::setRotation(double rotation) {
  assertWriteEnabled();
  if (!std::isfinite(rotation))
    return Kvix::eInvalidInput;
  m_rotation = rotation;
  return Kvix::eOk;
}

KvGeMatrix3d KvDbBlockReference::blockTransform() const {
  KvGePoint3d base = KvGePoint3d::kOrigin;
  if (KvDbBlockTableRecordPtr block =
          KvDbBlockTableRecordPtr::cast(KvDbObjectIdImpl::safeOpenObject(m_blockId).get())) {
    // Without a block the base stays at the origin, and the transform is still usable.
    base = block->origin();
    block->close();
  }
  KvGeMatrix3d toOrigin, scale, rotate, place;
  toOrigin.setToTranslation(KvGePoint3d::kOrigin - base);
  scale.setToScaling(m_scale);
  rotate.setToRotation(m_rotation, KvGeVector3d::kZAxis);
  place.setToTranslation(m_position.asVector());
  // Applied from right to left. With base (1,0,0), scale 2, rotation of 90 degrees and position
  // (10,0,0), the block point (3,0,0) goes to (2,0,0), (4,0,0), (0,4,0) and at last (10,4,0).
  return place * rotate * scale * toOrigin;
}

Kvix::ErrorStatus KvDbBlockReference::appendAttribute(KvDbObjectId& attributeId, KvDbAttribute* attribute) {
  assertWriteEnabled();
  KvDbDatabase* db = database();
  if (!db || !attribute)
    return Kvix::eNotApplicable;
  // The attribute is added with this reference as its owner, so the reference must already be in a
  // database. Its id is listed only when that succeeded.
  const Kvix::ErrorStatus status = db->addKvDbObject(attributeId, attribute, objectId());
  if (status == Kvix::eOk)
    m_attributes.push_back(attributeId);
  return status;
}

bool KvDbBlockReference::drawBlock(KvGiWorldDraw* worldDraw, const KvGeMatrix3d& transform) const {
  KvGiWorldGeometry& geometry = worldDraw->geometry();
  geometry.pushModelTransform(transform);
  // The geometry's draw answers whether the entity was drawn; only the regeneration's abort ends the walk.
  const bool aborted = forEachShownEntity(m_blockId, [&](const KvDbEntity& entity) {
    geometry.draw(&entity);
    return worldDraw->regenAbort();
  });
  // The walk reports an abort through its answer, so the pop is reached then too and the transform
  // stack stays balanced.
  geometry.popModelTransform();
  return aborted;
}

bool KvDbBlockReference::drawAttributes(KvGiWorldDraw* worldDraw) const {
  for (const KvDbObjectId& id : m_attributes) {
    KvDbEntityPtr attribute = KvDbEntityPtr::cast(KvDbObjectIdImpl::safeOpenObject(id).get());
    if (!attribute)
      continue;
    worldDraw->geometry().draw(attribute.get());
    attribute->close();
    if (worldDraw->regenAbort())
      return true;
  }
  return false;
}

// The block's own box carried by the transform: its corners' box, which holds every instance.
void KvDbBlockReference::addBlockExtents(KvGeExtents3d& extents, const KvGeMatrix3d& transform) const {
  // The box can be larger than the exact one: a circle of radius 1 has a 2 by 2 box, which turned
  // by 45 degrees gives one about 2.83 wide. The cache answers a copy, so transforming it here
  // leaves the stored box alone.
  KvGeExtents3d block = blockExtentsCache().extentsOf(m_blockId);
  if (block.isValidExtents())
    extents.addExt(block.transformBy(transform));
}

void KvDbBlockReference::addAttributeExtents(KvGeExtents3d& extents) const {
  for (const KvDbObjectId& id : m_attributes) {
    KvDbEntityPtr attribute = KvDbEntityPtr::cast(KvDbObjectIdImpl::safeOpenObject(id).get());
    if (!attribute)
      continue;
    KvGeExtents3d part;
    if (attribute->bounds(part))
      extents.addExt(part);
    attribute->close();
  }
}

bool KvDbBlockReference::bounds(KvGeExtents3d& extents) const {
  extents = KvGeExtents3d();
  addBlockExtents(extents, blockTransform());
  addAttributeExtents(extents);
  return extents.isValidExtents();
}

uint32_t KvDbBlockReference::subSetAttributes(KvGiSubEntityTraits* traits) const {
  return KvDbEntity::subSetAttributes(traits) | KvGiDrawableFlag::kIsCompoundObject;
}

bool KvDbBlockReference::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  // An abort while the block is drawn skips the attributes as well.
  if (!drawBlock(worldDraw, blockTransform()))
    drawAttributes(worldDraw);
  return true;
}

// --- arrays

Kvix::ErrorStatus KvDbMInsertBlock::setArray(uint16_t columns, uint16_t rows, double columnSpacing,
                                             double rowSpacing) {
  assertWriteEnabled();
  // At least one column and row, so that m_columns - 1 and m_rows - 1 in bounds do not wrap.
  // Spacings may be zero or negative.
  if (columns == 0 || rows == 0 || !std::isfinite(columnSpacing) || !std::isfinite(rowSpacing))
    return Kvix::eInvalidInput;
  m_columns = columns;
  m_rows = rows;
  m_columnSpacing = columnSpacing;
  m_rowSpacing = rowSpacing;
  return Kvix::eOk;
}

KvGeMatrix3d KvDbMInsertBlock::cellOffset(uint16_t column, uint16_t row) const {
  // The offset runs along the rotated axes of the reference and is not scaled.
  KvGeMatrix3d rotate, offset;
  rotate.setToRotation(rotation(), KvGeVector3d::kZAxis);
  // With a rotation of 90 degrees and a column spacing of 5, column 2 of row 0 is moved by
  // (0,10,0).
  offset.setToTranslation(rotate * KvGeVector3d(column * m_columnSpacing, row * m_rowSpacing, 0.0));
  return offset;
}

KvGeMatrix3d KvDbMInsertBlock::cellTransform(uint16_t column, uint16_t row) const {
  // The offset is applied last, after the block is placed; cell (0,0) is the plain block
  // transform.
  return cellOffset(column, row) * blockTransform();
}

bool KvDbMInsertBlock::bounds(KvGeExtents3d& extents) const {
  extents = KvGeExtents3d();
  KvGeExtents3d one;
  addBlockExtents(one, blockTransform());
  if (!one.isValidExtents())
    return false;
  // Copies differ by translations only, so the corner copies bound them all.
  for (uint16_t column : {uint16_t(0), uint16_t(m_columns - 1)}) {
    for (uint16_t row : {uint16_t(0), uint16_t(m_rows - 1)}) {
      KvGeExtents3d copy = one;
      copy.transformBy(cellOffset(column, row));
      extents.addExt(copy);
    }
  }
  addAttributeExtents(extents);
  return true;
}

bool KvDbMInsertBlock::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  for (uint16_t row = 0; row < m_rows; ++row) {
    for (uint16_t column = 0; column < m_columns; ++column) {
      if (drawBlock(worldDraw, cellTransform(column, row)))
        return true;
    }
  }
  // Attributes belong to the whole array and are drawn once, not per cell.
  drawAttributes(worldDraw);
  return true;
}
