// Entities: their display properties and the traits they hand to the graphics system.
#include "kvdb/KvDbEntity.h"

#include <cmath>

#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/tables/KvDbLinetypeTableRecord.h"
#include "kvdb/tables/KvDbMaterial.h"
#include "kvdb/tables/KvDbSymbolTable.h"

// Keeps an entity's display properties and passes them to the graphics system. Setters that can
// refuse a value test it first, then call assertWriteEnabled and only then assign the member, so a
// refusal leaves the entity as it was. The setters by name find the record in a table of the
// entity's own database and hand its id to the setter by id, which does the checks.
// subSetAttributes later reads the members out as traits. The sub-entity queries give the answers
// of an entity without sub-entities.
KVRX_DEFINE_MEMBERS(KvDbEntity, KvDbObject, nullptr)

namespace KvDb {

bool isValidLineWeight(KvGiLineWeight weight) {
  // A weight has to be in the list, not merely between its ends: 13 is accepted and 14 refused.
  static constexpr int32_t kWeights[] = {-3, -2, -1, 0,  5,  9,  13,  15,  18,  20,  25,  30,  35, 40,
                                         50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  for (int32_t value : kWeights) {
    if (static_cast<int32_t>(weight) == value)
      return true;
  }
  return false;
}

}  // namespace KvDb

namespace {

// The record of that name in one of the entity's database tables; the null id when there is none.
KvDbObjectId recordNamed(const KvDbDatabase* database, const KvDbObjectId& tableId, const wchar_t* name) {
  if (!database || !name)
    return {};
  const auto* table = kvdbPeekObject<KvDbSymbolTable>(tableId);
  return table ? table->getAt(name) : KvDbObjectId();
}

bool isLiveObjectOf(const KvDbObjectId& id, KvRxClass* cls) {
  // The id is tested for validity before its object's class is asked for, and an erased record is
  // refused even if its class fits.
  return id.isValid() && !id.isErased() && id.objectClass()->isDerivedFrom(cls);
}

}  // namespace

KvDbEntity::KvDbEntity() = default;

Kvix::ErrorStatus KvDbEntity::setColor(const KvCmColor& color) {
  assertWriteEnabled();
  m_color = color;
  return Kvix::eOk;
}

uint16_t KvDbEntity::colorIndex() const {
  switch (m_color.colorMethod()) {
    case KvCmColorMethod::kByLayer:
      // 256 and 0 are the numbers that setColorIndex translates back to by layer and by block, so
      // for these two methods an index read here can be written back unchanged.
      return 256;
    case KvCmColorMethod::kByBlock:
      return 0;
    default:
      return m_color.colorIndex();
  }
}

Kvix::ErrorStatus KvDbEntity::setColorIndex(uint16_t index) {
  if (index > 256)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  if (index == 256)
    m_color.setColorMethod(KvCmColorMethod::kByLayer);
  else if (index == 0)
    m_color.setColorMethod(KvCmColorMethod::kByBlock);
  else
    m_color.setColorIndex(index);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbEntity::setLayer(const KvDbObjectId& layer) {
  if (!isLiveObjectOf(layer, KvDbLayerTableRecord::desc()))
    return Kvix::eInvalidInput;
  // An entity that is not yet in a database accepts a layer of whichever database; once it is in
  // one, the two have to agree.
  if (database() && layer.database() != database())
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_layerId = layer;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbEntity::setMaterial(const KvDbObjectId& material) {
  // Unlike a layer or linetype, a material may be null, and null skips both tests.
  if (!material.isNull() && !isLiveObjectOf(material, KvDbMaterial::desc()))
    return Kvix::eInvalidInput;
  if (!material.isNull() && database() && material.database() != database())
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_materialId = material;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbEntity::setLayer(const wchar_t* layerName) {
  KvDbDatabase* db = database();
  const KvDbObjectId id = recordNamed(db, db ? db->layerTableId() : KvDbObjectId(), layerName);
  return id.isNull() ? Kvix::eKeyNotFound : setLayer(id);
}

Kvix::ErrorStatus KvDbEntity::setLinetype(const KvDbObjectId& linetype) {
  if (!isLiveObjectOf(linetype, KvDbLinetypeTableRecord::desc()))
    return Kvix::eInvalidInput;
  if (database() && linetype.database() != database())
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_linetypeId = linetype;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbEntity::setLinetype(const wchar_t* linetypeName) {
  KvDbDatabase* db = database();
  const KvDbObjectId id = recordNamed(db, db ? db->linetypeTableId() : KvDbObjectId(), linetypeName);
  return id.isNull() ? Kvix::eKeyNotFound : setLinetype(id);
}

Kvix::ErrorStatus KvDbEntity::setLinetypeScale(double scale) {
  // NaN compares false with 0 and infinity is above it, so both need the isfinite test.
  if (!std::isfinite(scale) || scale <= 0.0)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_linetypeScale = scale;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbEntity::setLineWeight(KvDb::LineWeight weight) {
  if (!KvDb::isValidLineWeight(weight))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  // The value fits in 16 bits, since the list checked above ends at 211.
  m_lineWeight = int16_t(weight);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbEntity::setTransparency(const KvCmTransparency& transparency) {
  assertWriteEnabled();
  m_transparency = transparency;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbEntity::setVisibility(bool visible) {
  assertWriteEnabled();
  m_visible = visible;
  return Kvix::eOk;
}

void KvDbEntity::setDatabaseDefaults(KvDbDatabase* database) {
  if (!database)
    return;
  assertWriteEnabled();
  // Assigned directly, without the tests of setLayer and setLinetype; the ids come from the given
  // database, not from database().
  m_layerId = database->clayer();
  m_linetypeId = database->celtype();
}

Kvix::ErrorStatus KvDbEntity::getSubentPathsAtGsMarker(KvDb::SubentType type, int64_t gsMarker,
                                                       const KvGePoint3d& pickPoint, const KvGeMatrix3d& viewXform,
                                                       std::vector<KvDbFullSubentPath>& subentPaths,
                                                       const KvDbObjectIdArray& containerIds) const {
  // The output list is left as it was, so callers have to look at the status.
  return Kvix::eNotApplicable;
}

Kvix::ErrorStatus KvDbEntity::getGsMarkersAtSubentPath(const KvDbFullSubentPath& path,
                                                       std::vector<int64_t>& gsMarkers) const {
  return Kvix::eNotApplicable;
}

KvDbEntityPtr KvDbEntity::subentPtr(const KvDbFullSubentPath& path) const { return nullptr; }

uint32_t KvDbEntity::subSetAttributes(KvGiSubEntityTraits* traits) const {
  uint32_t flags = static_cast<uint32_t>(KvGiDrawableFlag::kIsAnEntity);
  if (!m_visible)
    flags = flags | KvGiDrawableFlag::kIsInvisible;
  // A null traits pointer is accepted and gives just the flags; the invisible flag is therefore
  // set before this test.
  if (!traits)
    return flags;
  traits->setTrueColor(m_color.entityColor());
  traits->setLayer(m_layerId.impl());
  traits->setLineType(m_linetypeId.impl());
  traits->setLineTypeScale(m_linetypeScale);
  traits->setLineWeight(lineWeight());
  traits->setTransparency(m_transparency);
  traits->setMaterial(m_materialId.impl());
  return flags;
}
