// Materials: named surface descriptions (colours, gloss, opacity, texture maps) that entities reference by id.
// The database holds them in its material dictionary; the graphics system reads a material as the traits record
// that outputs apply.
#pragma once

#include <string>

#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"
#include "kvdb/KvDbObject.h"

class KvDbMaterial : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbMaterial);

  const std::wstring& name() const { return m_name; }
  Kvix::ErrorStatus setName(const wchar_t* name);
  const KvGiMaterialTraitsData& traits() const { return m_traits; }
  // eInvalidInput for a gloss or opacity outside 0 to 1, a colour factor or blend factor outside 0 to 1, or a map
  // without an image; nothing changes then.
  Kvix::ErrorStatus setTraits(const KvGiMaterialTraitsData& traits);
  // Counts the changes of the traits, so that what an output built from them can tell it is stale.
  uint32_t traitsRevision() const { return m_revision; }

 private:
  std::wstring m_name;
  KvGiMaterialTraitsData m_traits;
  uint32_t m_revision = 0;
};

using KvDbMaterialPtr = KvSmartPtr<KvDbMaterial>;

// The material dictionary of a database: materials by name (ignoring case), in order. An entity that names no
// material is drawn with the output's default material.
class KvDbMaterialDictionary : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbMaterialDictionary);

  KvDbObjectId getAt(const wchar_t* name) const;
  // eDuplicateKey for a name that is taken, eInvalidInput for a material without a name.
  Kvix::ErrorStatus add(KvDbObjectId& id, KvDbMaterial* material);
  const KvDbObjectIdArray& materialIds() const { return m_materials; }

 private:
  KvDbObjectIdArray m_materials;
};
