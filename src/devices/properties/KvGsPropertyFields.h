// Descriptors made from a device's fields: one line of a property table names the key and the field (or the pair
// of accessors), and the template writes the getter and setter that read and write the field as a variant.
#pragma once

#include "kvbase/rx/KvRxPropDesc.h"

// How a field travels as a variant.
template <class T>
struct KvGsPropertyType;
template <>
struct KvGsPropertyType<bool> {
  static KvVariant to(bool value) { return KvVariant(value); }
  static bool from(const KvVariant& value) { return value.getBool(); }
};
template <>
struct KvGsPropertyType<uint16_t> {
  static KvVariant to(uint16_t value) { return KvVariant(value); }
  static uint16_t from(const KvVariant& value) { return value.getUInt16(); }
};
template <>
struct KvGsPropertyType<int32_t> {
  static KvVariant to(int32_t value) { return KvVariant(value); }
  static int32_t from(const KvVariant& value) { return value.getInt32(); }
};
// Handles and addresses: pointer-sized, carried as signed 64-bit values.
template <>
struct KvGsPropertyType<intptr_t> {
  static KvVariant to(intptr_t value) { return KvVariant(static_cast<int64_t>(value)); }
  static intptr_t from(const KvVariant& value) { return value.getIntPtr(); }
};

// A property that is one field of the device.
template <class Device, class T, T Device::*Field>
KvRxPropDescPtr kvgsFieldProperty(const wchar_t* key) {
  return kvrxMakePropDesc(
      key, [](const KvRxObject* object) { return KvGsPropertyType<T>::to(static_cast<const Device*>(object)->*Field); },
      [](KvRxObject* object, const KvVariant& value) {
        static_cast<Device*>(object)->*Field = KvGsPropertyType<T>::from(value);
      });
}

// A property read and written through the device's accessors.
template <class Device, class T, T (Device::*Getter)() const, void (Device::*Setter)(T)>
KvRxPropDescPtr kvgsAccessorProperty(const wchar_t* key) {
  return kvrxMakePropDesc(
      key,
      [](const KvRxObject* object) { return KvGsPropertyType<T>::to((static_cast<const Device*>(object)->*Getter)()); },
      [](KvRxObject* object, const KvVariant& value) {
        (static_cast<Device*>(object)->*Setter)(KvGsPropertyType<T>::from(value));
      });
}
