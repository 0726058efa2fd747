// The properties by name of entities and texts, as a properties palette sets them. Each one changes what the
// entity draws, so its descriptor says so (KvRxPropDesc::kRebuildsGraphics).
#include <cwchar>
#include <span>

#include "kvbase/rx/KvRxPropDesc.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"

namespace {

// A setter's refusal becomes the descriptor's error, so that setProperty records nothing for it.
void check(Kvix::ErrorStatus status) {
  // The exception carries the setter's status: Color set to 300 fails in setColorIndex with
  // eInvalidInput, and the entity keeps its colour.
  if (status != Kvix::eOk)
    throw KvError(status, "the property refuses the value");
}

// The cast is unchecked, so a descriptor must be applied only to an object of the class whose
// findProperty returned it.
KvDbEntity& entityOf(KvRxObject* object) { return static_cast<KvDbEntity&>(*object); }
const KvDbEntity& entityOf(const KvRxObject* object) { return static_cast<const KvDbEntity&>(*object); }

const KvRxPropDesc* findIn(std::span<const KvRxPropDescPtr> properties, const wchar_t* name) {
  // The comparison is exact, so "color" does not find "Color"; name must not be null.
  for (const KvRxPropDescPtr& property : properties)
    if (std::wcscmp(property->name().c_str(), name) == 0)
      return property.get();
  return nullptr;
}

}  // namespace

const KvRxPropDesc* KvDbEntity::findProperty(const wchar_t* name) const {
  // Built once, on the first call, and kept until the program ends, so the returned pointer stays
  // usable and the same descriptors serve all entities.
  static const KvRxPropDescPtr kProperties[] = {
      kvrxMakePropDesc(
          L"Color", [](const KvRxObject* object) { return KvVariant(entityOf(object).colorIndex()); },
          [](KvRxObject* object, const KvVariant& value) { check(entityOf(object).setColorIndex(value.getUInt16())); },
          KvRxPropDesc::kRebuildsGraphics),
      kvrxMakePropDesc(
          L"Visible", [](const KvRxObject* object) { return KvVariant(entityOf(object).visibility()); },
          [](KvRxObject* object, const KvVariant& value) { check(entityOf(object).setVisibility(value.getBool())); },
          KvRxPropDesc::kRebuildsGraphics),
  };
  return findIn(kProperties, name);
}

const KvRxPropDesc* KvDbText::findProperty(const wchar_t* name) const {
  static const KvRxPropDescPtr kProperties[] = {
      kvrxMakePropDesc(
          L"TextString",
          [](const KvRxObject* object) {
            return KvVariant(KvString(static_cast<const KvDbText*>(object)->textString()));
          },
          [](KvRxObject* object, const KvVariant& value) {
            check(static_cast<KvDbText*>(object)->setTextString(value.getString().str()));
          },
          KvRxPropDesc::kRebuildsGraphics),
  };
  // A text's own properties are searched first and the rest is left to KvDbEntity, so Color and
  // Visible work on texts too; a name that neither knows gives null.
  const KvRxPropDesc* own = findIn(kProperties, name);
  return own ? own : KvDbEntity::findProperty(name);
}
