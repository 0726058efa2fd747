// Typed values that travel by name through property dictionaries: KvVariant is the value, KvRxVariant the
// reference-counted runtime object that carries one (device properties are read and written as KvRxVariant).
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/rx/basics/KvString.h"

class KvVariant {
 public:
  enum class Type : uint8_t {
    kVoid,
    kBool,
    kInt8,
    kUInt8,
    kInt16,
    kUInt16,
    kInt32,
    kUInt32,
    kInt64,
    kUInt64,
    kDouble,
    kString,
    kAnsiString,
    kRxObject,
  };

  KvVariant() = default;
  KvVariant(bool value) { setBool(value); }
  KvVariant(int8_t value) { setInt8(value); }
  KvVariant(uint8_t value) { setUInt8(value); }
  KvVariant(int16_t value) { setInt16(value); }
  KvVariant(uint16_t value) { setUInt16(value); }
  KvVariant(int32_t value) { setInt32(value); }
  KvVariant(uint32_t value) { setUInt32(value); }
  KvVariant(int64_t value) { setInt64(value); }
  KvVariant(uint64_t value) { setUInt64(value); }
  KvVariant(double value) { setDouble(value); }
  KvVariant(const KvString& value) { setString(value); }
  KvVariant(const KvAnsiString& value) { setAnsiString(value); }
  KvVariant(const KvRxObject* value) { setRxObject(value); }

  Type type() const { return m_type; }
  bool isVoid() const { return m_type == Type::kVoid; }
  // True for the bool and integer types, which the integer getters read.
  bool isInteger() const;

  // The integer getters read any bool or integer type and throw KvError (invalid input) when the value does not
  // fit the asked type or the variant holds no integer; getDouble also reads integers.
  bool getBool() const;
  int8_t getInt8() const;
  uint8_t getUInt8() const;
  int16_t getInt16() const;
  uint16_t getUInt16() const;
  int32_t getInt32() const;
  uint32_t getUInt32() const;
  int64_t getInt64() const;
  uint64_t getUInt64() const;
  // A window, device-context or GL handle stored as a signed 64-bit value.
  intptr_t getIntPtr() const { return static_cast<intptr_t>(getInt64()); }
  double getDouble() const;
  // The string getters throw KvError (invalid input) for any other type.
  const KvString& getString() const;
  const KvAnsiString& getAnsiString() const;
  // The held object (null for a variant of another type).
  KvRxObject* getRxObject() const;

  KvVariant& setBool(bool value) { return setInteger(Type::kBool, value); }
  KvVariant& setInt8(int8_t value) { return setInteger(Type::kInt8, value); }
  KvVariant& setUInt8(uint8_t value) { return setInteger(Type::kUInt8, value); }
  KvVariant& setInt16(int16_t value) { return setInteger(Type::kInt16, value); }
  KvVariant& setUInt16(uint16_t value) { return setInteger(Type::kUInt16, value); }
  KvVariant& setInt32(int32_t value) { return setInteger(Type::kInt32, value); }
  KvVariant& setUInt32(uint32_t value) { return setInteger(Type::kUInt32, value); }
  KvVariant& setInt64(int64_t value) { return setInteger(Type::kInt64, value); }
  KvVariant& setUInt64(uint64_t value);
  KvVariant& setIntPtr(intptr_t value) { return setInt64(value); }
  KvVariant& setDouble(double value);
  KvVariant& setString(const KvString& value);
  KvVariant& setAnsiString(const KvAnsiString& value);
  KvVariant& setRxObject(const KvRxObject* value);

  bool operator==(const KvVariant& other) const;

 private:
  KvVariant& setInteger(Type type, int64_t value);
  [[noreturn]] void throwType(const char* wanted) const;
  template <class T>
  T integerAs(const char* wanted) const;

  Type m_type = Type::kVoid;
  union {
    int64_t m_int = 0;
    uint64_t m_uint;
    double m_double;
  };
  KvString m_string;
  KvAnsiString m_ansi;
  KvRxObjectPtr m_object;
};

class KvRxVariant : public KvRxObject, public KvVariant {
 public:
  static KvRxClass* desc();
  KvRxClass* isA() const override;
  KvRxVariant() = default;
  explicit KvRxVariant(const KvVariant& value) : KvVariant(value) {}
};

using KvRxVariantPtr = KvSmartPtr<KvRxVariant>;

// A new reference-counted variant (count 1) holding the value, owned by the answered holder.
KvRxVariantPtr makeRxVariant(const KvVariant& value);
KvRxVariantPtr makeBoolVariant(bool value);
KvRxVariantPtr makeUInt16Variant(uint16_t value);
KvRxVariantPtr makeInt32Variant(int32_t value);
KvRxVariantPtr makeUInt32Variant(uint32_t value);
KvRxVariantPtr makeInt64Variant(int64_t value);
KvRxVariantPtr makeDoubleVariant(double value);

// The variant that a property value carries. Throws KvError_NotThatKindOfClass, naming the object's class and
// "KvRxVariant", when the object is null or no KvRxVariant.
const KvVariant& kvrxVariantOf(const KvRxObject* value);
