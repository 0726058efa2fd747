// The value of one system variable, as the host's application service reads and writes it by name: a small typed
// value in a reference-counted runtime object.
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/rx/basics/KvString.h"

class KvGePoint2d;
class KvGePoint3d;
class KvResBuf;
using KvResBufPtr = KvSmartPtr<KvResBuf>;

class KvResBuf : public KvRxObject {
 public:
  static KvRxClass* desc();
  KvRxClass* isA() const override;
  enum class Type : uint8_t { kNone, kInt16, kInt32, kDouble, kString, kPoint2d, kPoint3d };

  // New values (reference count 1).
  static KvResBufPtr newRb();
  static KvResBufPtr newInt16(int16_t value);
  static KvResBufPtr newInt32(int32_t value);
  static KvResBufPtr newDouble(double value);
  static KvResBufPtr newString(const KvString& value);
  static KvResBufPtr newPoint2d(const KvGePoint2d& value);
  static KvResBufPtr newPoint3d(const KvGePoint3d& value);

  Type type() const { return m_type; }

  // Each getter throws KvError (invalid input) when the value is of another type; getInt32 also reads a 16-bit
  // value and getDouble an integer one, as system variables of either width are read the same way.
  int16_t getInt16() const;
  int32_t getInt32() const;
  double getDouble() const;
  const KvString& getString() const;
  KvGePoint2d getPoint2d() const;
  KvGePoint3d getPoint3d() const;

  void setInt16(int16_t value);
  void setInt32(int32_t value);
  void setDouble(double value);
  void setString(const KvString& value);
  void setPoint2d(const KvGePoint2d& value);
  void setPoint3d(const KvGePoint3d& value);

  bool isEqualTo(const KvRxObject* other) const override;

 private:
  [[noreturn]] void throwType(const char* wanted) const;

  Type m_type = Type::kNone;
  int32_t m_int = 0;
  double m_values[3] = {0.0, 0.0, 0.0};
  KvString m_string;
};
