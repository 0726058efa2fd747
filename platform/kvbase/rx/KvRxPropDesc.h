// Properties by name: a descriptor reads and writes one property of an object as a KvRxVariant, and
// KvRxDispatchImpl turns a class's map of descriptors into the dictionary interface of each of its objects.
#pragma once

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "kvbase/rx/KvRxVariant.h"

class KvRxPropDesc : public KvRxObject {
 public:
  static KvRxClass* desc();
  KvRxClass* isA() const override;
  virtual KvString name() const = 0;
  // The property's current value of the object, as a new variant.
  virtual KvRxObjectPtr get(const KvRxObject* object) const = 0;
  // Writes the property; a value that is no KvRxVariant raises KvError_NotThatKindOfClass.
  virtual void set(KvRxObject* object, const KvRxObject* value) const = 0;

  // What a change of the property means to those who show the object.
  enum Flag : uint32_t {
    kRebuildsGraphics = 0x1,  // the object's graphics must be made again
  };
  virtual uint32_t flags() const { return 0; }
};

using KvRxPropDescPtr = KvSmartPtr<KvRxPropDesc>;

// A descriptor made of two functions (a property table's entry). The getter answers the value; the setter receives
// the variant already unpacked; a null setter makes the property read-only (setting it raises KvError with status
// eNotApplicable). The flags are the descriptor's Flag bits.
using KvRxPropGetter = KvVariant (*)(const KvRxObject* object);
using KvRxPropSetter = void (*)(KvRxObject* object, const KvVariant& value);
KvRxPropDescPtr kvrxMakePropDesc(const wchar_t* key, KvRxPropGetter getter, KvRxPropSetter setter, uint32_t flags = 0);

// Adds each descriptor to the map under its own name, in the order given.
void kvrxAddProperties(KvRxDictionary& map, std::initializer_list<KvRxPropDescPtr> descriptors);

// The dictionary face of an object whose properties are described by a fixed map of KvRxPropDesc (usually one per
// class, built once): reading a key runs its descriptor's get on this object, putting runs set. The set of keys is
// fixed, so removal raises KvError with status eNotApplicable. A KvError raised by a descriptor is caught and
// answered with null.
template <class Base = KvRxDictionary>
class KvRxDispatchImpl : public Base {
 public:
  using Base::Base;

  // The map of descriptors of this object's class.
  virtual KvRxDictionary* propertiesMap() const = 0;

  KvRxObjectPtr getAt(uint32_t id) const override {
    try {
      const KvRxPropDesc* desc = descriptor(id);
      return desc ? desc->get(this) : KvRxObjectPtr();
    } catch (const KvError&) {
      return {};
    }
  }
  KvRxObjectPtr getAt(const KvString& key) const override { return getAt(propertiesMap()->idAt(key)); }
  KvRxObjectPtr putAt(uint32_t id, KvRxObject* value) override {
    try {
      const KvRxPropDesc* desc = descriptor(id);
      if (!desc)
        return {};
      KvRxObjectPtr old = desc->get(this);
      desc->set(this, value);
      return old;
    } catch (const KvError&) {
      return {};
    }
  }
  KvRxObjectPtr putAt(const KvString& key, KvRxObject* value, uint32_t* id = nullptr) override {
    const uint32_t at = propertiesMap()->idAt(key);
    if (id)
      *id = at;
    return putAt(at, value);
  }
  KvRxObjectPtr remove(const KvString&) override { throwFixed(); }
  KvRxObjectPtr remove(const KvString&, uint32_t&) override { throwFixed(); }
  KvRxObjectPtr remove(uint32_t) override { throwFixed(); }

  bool has(const KvString& key) const override { return propertiesMap()->has(key); }
  bool has(uint32_t id) const override { return propertiesMap()->has(id); }
  uint32_t idAt(const KvString& key) const override { return propertiesMap()->idAt(key); }
  KvString keyAt(uint32_t id) const override { return propertiesMap()->keyAt(id); }
  uint32_t numEntries() const override { return propertiesMap()->numEntries(); }
  // Iterates the descriptors (the map's own entries).
  KvRxDictionaryIteratorPtr newIterator() const override { return propertiesMap()->newIterator(); }
  bool isCaseSensitive() const override { return propertiesMap()->isCaseSensitive(); }
  bool isSorted() const override { return propertiesMap()->isSorted(); }

 private:
  const KvRxPropDesc* descriptor(uint32_t id) const {
    KvRxObjectPtr entry = propertiesMap()->getAt(id);
    return kvrxCast<KvRxPropDesc>(entry.get());
  }
  [[noreturn]] static void throwFixed() { throw KvError(Kvix::eNotApplicable, "the property set is fixed"); }
};
