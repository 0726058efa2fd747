// Descriptors of the renderer's property tables: one line names the key, the object the property lives in and its
// pair of accessors; the templates write the get and set that carry the value as a KvRxVariant. A value that is no
// KvRxVariant raises KvError_NotThatKindOfClass (kvrxMakePropDesc), one of another type KvError (invalid input).
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxPropDesc.h"

// How a value travels as a variant.
template <class T>
struct KvTrPropertyType;
template <>
struct KvTrPropertyType<bool> {
  static KvVariant to(bool value) { return KvVariant(value); }
  static bool from(const KvVariant& value) { return value.getBool(); }
};
template <>
struct KvTrPropertyType<uint16_t> {
  static KvVariant to(uint16_t value) { return KvVariant(value); }
  static uint16_t from(const KvVariant& value) { return value.getUInt16(); }
};
template <>
struct KvTrPropertyType<int32_t> {
  static KvVariant to(int32_t value) { return KvVariant(value); }
  static int32_t from(const KvVariant& value) { return value.getInt32(); }
};
template <>
struct KvTrPropertyType<uint32_t> {
  static KvVariant to(uint32_t value) { return KvVariant(value); }
  static uint32_t from(const KvVariant& value) { return value.getUInt32(); }
};
// Handles and addresses: pointer-sized, carried as signed 64-bit values.
template <>
struct KvTrPropertyType<intptr_t> {
  static KvVariant to(intptr_t value) { return KvVariant(static_cast<int64_t>(value)); }
  static intptr_t from(const KvVariant& value) { return value.getIntPtr(); }
};
template <>
struct KvTrPropertyType<double> {
  static KvVariant to(double value) { return KvVariant(value); }
  static double from(const KvVariant& value) { return value.getDouble(); }
};

// A property of the object that a descriptor is called with (the object's own class, reached by a static cast).
template <class Owner, class T, T (Owner::*Getter)() const, void (Owner::*Setter)(T)>
KvRxPropDescPtr kvTrProperty(const wchar_t* key) {
  return kvrxMakePropDesc(
      key,
      [](const KvRxObject* object) { return KvTrPropertyType<T>::to((static_cast<const Owner*>(object)->*Getter)()); },
      [](KvRxObject* object, const KvVariant& value) {
        (static_cast<Owner*>(object)->*Setter)(KvTrPropertyType<T>::from(value));
      });
}
