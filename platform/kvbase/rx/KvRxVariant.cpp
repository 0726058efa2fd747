// Reading and writing variants, with range checks on every integer narrowing.
#include "kvbase/rx/KvRxVariant.h"

#include <limits>
#include <string>

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxClass.h"

namespace {

const char* typeName(KvVariant::Type type) {
  static constexpr const char* kNames[] = {"void",   "bool",  "int8",   "uint8",  "int16",  "uint16",      "int32",
                                           "uint32", "int64", "uint64", "double", "string", "ansi string", "object"};
  return kNames[static_cast<int>(type)];
}

}  // namespace

KVRX_DEFINE_MEMBERS(KvRxVariant, KvRxObject, nullptr)

bool KvVariant::isInteger() const { return m_type >= Type::kBool && m_type <= Type::kUInt64; }

void KvVariant::throwType(const char* wanted) const {
  throw KvError(Kvix::eInvalidInput, std::string("variant of type ") + typeName(m_type) + " read as " + wanted);
}

template <class T>
T KvVariant::integerAs(const char* wanted) const {
  if (!isInteger())
    throwType(wanted);
  using Limits = std::numeric_limits<T>;
  if (m_type == Type::kUInt64) {
    if (m_uint > static_cast<uint64_t>(Limits::max()))
      throw KvError(Kvix::eInvalidInput, std::string("variant value out of the range of ") + wanted);
    return static_cast<T>(m_uint);
  }
  if (m_int < static_cast<int64_t>(Limits::min()) ||
      (m_int > 0 && static_cast<uint64_t>(m_int) > static_cast<uint64_t>(Limits::max())))
    throw KvError(Kvix::eInvalidInput, std::string("variant value out of the range of ") + wanted);
  return static_cast<T>(m_int);
}

bool KvVariant::getBool() const {
  if (!isInteger())
    throwType("bool");
  return m_int != 0;
}
int8_t KvVariant::getInt8() const { return integerAs<int8_t>("int8"); }
uint8_t KvVariant::getUInt8() const { return integerAs<uint8_t>("uint8"); }
int16_t KvVariant::getInt16() const { return integerAs<int16_t>("int16"); }
uint16_t KvVariant::getUInt16() const { return integerAs<uint16_t>("uint16"); }
int32_t KvVariant::getInt32() const { return integerAs<int32_t>("int32"); }
uint32_t KvVariant::getUInt32() const { return integerAs<uint32_t>("uint32"); }
int64_t KvVariant::getInt64() const { return integerAs<int64_t>("int64"); }
uint64_t KvVariant::getUInt64() const { return integerAs<uint64_t>("uint64"); }

double KvVariant::getDouble() const {
  if (m_type == Type::kDouble)
    return m_double;
  if (m_type == Type::kUInt64)
    return static_cast<double>(m_uint);
  if (!isInteger())
    throwType("double");
  return static_cast<double>(m_int);
}

const KvString& KvVariant::getString() const {
  if (m_type != Type::kString)
    throwType("string");
  return m_string;
}

const KvAnsiString& KvVariant::getAnsiString() const {
  if (m_type != Type::kAnsiString)
    throwType("ansi string");
  return m_ansi;
}

KvRxObject* KvVariant::getRxObject() const { return m_type == Type::kRxObject ? m_object.get() : nullptr; }

KvVariant& KvVariant::setInteger(Type type, int64_t value) {
  *this = KvVariant();
  m_type = type;
  m_int = value;
  return *this;
}

KvVariant& KvVariant::setUInt64(uint64_t value) {
  *this = KvVariant();
  m_type = Type::kUInt64;
  m_uint = value;
  return *this;
}

KvVariant& KvVariant::setDouble(double value) {
  *this = KvVariant();
  m_type = Type::kDouble;
  m_double = value;
  return *this;
}

KvVariant& KvVariant::setString(const KvString& value) {
  KvString copy(value);
  *this = KvVariant();
  m_type = Type::kString;
  m_string = std::move(copy);
  return *this;
}

KvVariant& KvVariant::setAnsiString(const KvAnsiString& value) {
  KvAnsiString copy(value);
  *this = KvVariant();
  m_type = Type::kAnsiString;
  m_ansi = std::move(copy);
  return *this;
}

KvVariant& KvVariant::setRxObject(const KvRxObject* value) {
  KvRxObjectPtr held(value);
  *this = KvVariant();
  m_type = Type::kRxObject;
  m_object = std::move(held);
  return *this;
}

bool KvVariant::operator==(const KvVariant& other) const {
  if (m_type != other.m_type)
    return false;
  switch (m_type) {
    case Type::kVoid:
      return true;
    case Type::kDouble:
      return m_double == other.m_double;
    case Type::kString:
      return m_string == other.m_string;
    case Type::kAnsiString:
      return m_ansi == other.m_ansi;
    case Type::kRxObject:
      return m_object == other.m_object;
    default:
      return m_int == other.m_int;
  }
}

KvRxVariantPtr makeRxVariant(const KvVariant& value) { return KvRxObjectImpl<KvRxVariant>::createObject(value); }
KvRxVariantPtr makeBoolVariant(bool value) { return makeRxVariant(KvVariant(value)); }
KvRxVariantPtr makeUInt16Variant(uint16_t value) { return makeRxVariant(KvVariant(value)); }
KvRxVariantPtr makeInt32Variant(int32_t value) { return makeRxVariant(KvVariant(value)); }
KvRxVariantPtr makeUInt32Variant(uint32_t value) { return makeRxVariant(KvVariant(value)); }
KvRxVariantPtr makeInt64Variant(int64_t value) { return makeRxVariant(KvVariant(value)); }
KvRxVariantPtr makeDoubleVariant(double value) { return makeRxVariant(KvVariant(value)); }

const KvVariant& kvrxVariantOf(const KvRxObject* value) {
  const KvRxVariant* variant = kvrxCast<KvRxVariant>(value);
  if (!variant)
    throw KvError_NotThatKindOfClass(value && value->isA() ? value->isA()->name() : nullptr, L"KvRxVariant");
  return *variant;
}
