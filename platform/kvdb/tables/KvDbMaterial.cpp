// Materials and their dictionary.
#include "kvdb/tables/KvDbMaterial.h"

#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbNames.h"

KVRX_DEFINE_MEMBERS(KvDbMaterial, KvDbObject, nullptr)
KVRX_DEFINE_MEMBERS(KvDbMaterialDictionary, KvDbObject, nullptr)

namespace {

bool isShare(double value) { return value >= 0.0 && value <= 1.0; }

bool isValidMap(const KvGiMaterialMap& map, bool used) {
  return !used || (map.hasImage() && isShare(map.blendFactor()));
}

}  // namespace

Kvix::ErrorStatus KvDbMaterial::setName(const wchar_t* name) {
  if (!name || !*name)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_name = name;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbMaterial::setTraits(const KvGiMaterialTraitsData& traits) {
  for (const KvGiMaterialColor* color : {&traits.ambient, &traits.diffuse, &traits.specular})
    if (!isShare(color->factor()))
      return Kvix::eInvalidInput;
  if (!isShare(traits.gloss) || !isShare(traits.opacity))
    return Kvix::eInvalidInput;
  const bool diffuseMap = !traits.diffuseMap.fileName().empty() || traits.diffuseMap.image();
  const bool opacityMap = !traits.opacityMap.fileName().empty() || traits.opacityMap.image();
  if (!isValidMap(traits.diffuseMap, diffuseMap) || !isValidMap(traits.opacityMap, opacityMap))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_traits = traits;
  ++m_revision;
  return Kvix::eOk;
}

KvDbObjectId KvDbMaterialDictionary::getAt(const wchar_t* name) const {
  if (!name)
    return {};
  for (const KvDbObjectId& id : m_materials) {
    const auto* material = id.isValid() ? static_cast<const KvDbMaterial*>(id.impl()->object()) : nullptr;
    if (material && !material->isErased() && kvdbNamesEqual(material->name(), name))
      return id;
  }
  return {};
}

Kvix::ErrorStatus KvDbMaterialDictionary::add(KvDbObjectId& id, KvDbMaterial* material) {
  id = KvDbObjectId();
  if (!material || !material->isNewObject() || material->name().empty())
    return Kvix::eInvalidInput;
  if (!getAt(material->name().c_str()).isNull())
    return Kvix::eDuplicateKey;
  KvDbDatabase* db = database();
  if (!db)
    return Kvix::eNotApplicable;
  assertWriteEnabled();
  const Kvix::ErrorStatus status = db->addKvDbObject(id, material, objectId());
  if (status == Kvix::eOk)
    m_materials.push_back(id);
  return status;
}
