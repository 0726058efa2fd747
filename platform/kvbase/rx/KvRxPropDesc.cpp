// Descriptors made of a getter and a setter function.
#include "kvbase/rx/KvRxPropDesc.h"

#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvRxPropDesc, KvRxObject, nullptr)

namespace {

class FunctionPropDesc : public KvRxPropDesc {
 public:
  FunctionPropDesc(const wchar_t* key, KvRxPropGetter getter, KvRxPropSetter setter)
      : m_name(key), m_getter(getter), m_setter(setter) {}

  KvString name() const override { return m_name; }
  KvRxObjectPtr get(const KvRxObject* object) const override { return makeRxVariant(m_getter(object)); }
  void set(KvRxObject* object, const KvRxObject* value) const override {
    const KvVariant& variant = kvrxVariantOf(value);
    if (!m_setter)
      throw KvError(Kvix::eNotApplicable, "the property is read-only");
    m_setter(object, variant);
  }

 private:
  KvString m_name;
  KvRxPropGetter m_getter;
  KvRxPropSetter m_setter;
};

}  // namespace

KvRxPropDescPtr kvrxMakePropDesc(const wchar_t* key, KvRxPropGetter getter, KvRxPropSetter setter) {
  return KvRxObjectImpl<FunctionPropDesc>::createObject(key, getter, setter);
}

void kvrxAddProperties(KvRxDictionary& map, std::initializer_list<KvRxPropDescPtr> descriptors) {
  for (const KvRxPropDescPtr& desc : descriptors)
    map.putAt(desc->name(), desc.get());
}
