// Descriptors made of a getter and a setter function.
#include "kvbase/rx/KvRxPropDesc.h"

#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvRxPropDesc, KvRxObject, nullptr)

namespace {

class FunctionPropDesc : public KvRxPropDesc {
 public:
  FunctionPropDesc(const wchar_t* key, KvRxPropGetter getter, KvRxPropSetter setter, uint32_t flags)
      : m_name(key), m_getter(getter), m_setter(setter), m_flags(flags) {}

  KvString name() const override { return m_name; }
  KvRxObjectPtr get(const KvRxObject* object) const override { return makeRxVariant(m_getter(object)); }
  void set(KvRxObject* object, const KvRxObject* value) const override {
    const KvVariant& variant = kvrxVariantOf(value);
    if (!m_setter)
      throw KvError(Kvix::eNotApplicable, "the property is read-only");
    m_setter(object, variant);
  }
  uint32_t flags() const override { return m_flags; }

 private:
  KvString m_name;
  KvRxPropGetter m_getter;
  KvRxPropSetter m_setter;
  uint32_t m_flags;
};

}  // namespace

KvRxPropDescPtr kvrxMakePropDesc(const wchar_t* key, KvRxPropGetter getter, KvRxPropSetter setter, uint32_t flags) {
  return KvRxObjectImpl<FunctionPropDesc>::createObject(key, getter, setter, flags);
}

void kvrxAddProperties(KvRxDictionary& map, std::initializer_list<KvRxPropDescPtr> descriptors) {
  for (const KvRxPropDescPtr& desc : descriptors)
    map.putAt(desc->name(), desc.get());
}
