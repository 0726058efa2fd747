// The system-variable value.
#include "kvbase/rx/basics/KvResBuf.h"

#include <atomic>
#include <new>
#include <string>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvResBuf, KvRxObject, nullptr)

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define KV_RESBUF_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested rather than joined to the #elif with &&, because a compiler without __has_feature could
// not parse the call.
#define KV_RESBUF_POOL 0
#endif
#endif
#ifndef KV_RESBUF_POOL
#define KV_RESBUF_POOL 1
#endif

#if KV_RESBUF_POOL
// Values are made and dropped at every redraw (a system variable read by name answers a new one), so their blocks go
// back to a short free list rather than to the heap, and a redraw allocates none. The list is never destroyed: a
// value may be released during the process's exit, after the destructors of statics ran. Under AddressSanitizer
// every block comes from the heap, so that the sanitizer sees each one.
class BlockList {
 public:
  // The most blocks kept for reuse; with 16 already held, the next one given back goes to the
  // heap.
  static constexpr size_t kBlocks = 16;

  void* take(size_t size) {
    {
      Lock lock(m_busy);
      if (m_count > 0)
        return m_blocks[--m_count];
    }
    // Outside the lock's scope, so that other threads do not spin while the heap works.
    return ::operator new(size);
  }
  void give(void* block) {
    {
      Lock lock(m_busy);
      if (m_count < kBlocks) {
        m_blocks[m_count++] = block;
        return;
      }
    }
    ::operator delete(block);
  }

 private:
  // Held for a few instructions: a spin costs less than a mutex and allocates nothing.
  class Lock {
   public:
    explicit Lock(std::atomic_flag& flag) : m_flag(flag) {
      // The acquire pairs with the release in the destructor, so the next holder sees the list as
      // the last one left it.
      while (m_flag.test_and_set(std::memory_order_acquire)) {
      }
    }
    ~Lock() { m_flag.clear(std::memory_order_release); }

   private:
    std::atomic_flag& m_flag;
  };

  std::atomic_flag m_busy;
  void* m_blocks[kBlocks] = {};
  size_t m_count = 0;
};

BlockList& blockList() {
  static BlockList* list = new BlockList;
  return *list;
}

class PooledResBuf final : public KvRxObjectImpl<KvResBuf> {
 public:
  // The class is final, so size equals sizeof(PooledResBuf) and a block from the list fits
  // whichever value is made next.
  static void* operator new(size_t size) { return blockList().take(sizeof(PooledResBuf)); }
  // Reached from the delete in KvRxObjectImpl: the virtual destructor picks the operator of the
  // most derived class, after the string member is destroyed.
  static void operator delete(void* block) { blockList().give(block); }
};

// A new object already counts 1; attaching takes that reference over, where the plain constructor
// would add a second and the value would never be freed.
KvResBufPtr make() { return KvResBufPtr(new PooledResBuf(), kKvRxObjAttach); }
#else
KvResBufPtr make() { return KvRxObjectImpl<KvResBuf>::createObject(); }
#endif

const char* typeName(KvResBuf::Type type) {
  // Indexed by the enum's value, so the order must follow KvResBuf::Type and a new type needs a
  // name here.
  static constexpr const char* kNames[] = {"none", "int16", "int32", "double", "string", "point2d", "point3d"};
  return kNames[static_cast<int>(type)];
}

}  // namespace

KvResBufPtr KvResBuf::newRb() { return make(); }

KvResBufPtr KvResBuf::newInt16(int16_t value) {
  KvResBufPtr rb = make();
  rb->setInt16(value);
  return rb;
}

KvResBufPtr KvResBuf::newInt32(int32_t value) {
  KvResBufPtr rb = make();
  rb->setInt32(value);
  return rb;
}

KvResBufPtr KvResBuf::newDouble(double value) {
  KvResBufPtr rb = make();
  rb->setDouble(value);
  return rb;
}

KvResBufPtr KvResBuf::newString(const KvString& value) {
  KvResBufPtr rb = make();
  rb->setString(value);
  return rb;
}

KvResBufPtr KvResBuf::newPoint2d(const KvGePoint2d& value) {
  KvResBufPtr rb = make();
  rb->setPoint2d(value);
  return rb;
}

KvResBufPtr KvResBuf::newPoint3d(const KvGePoint3d& value) {
  KvResBufPtr rb = make();
  rb->setPoint3d(value);
  return rb;
}

void KvResBuf::throwType(const char* wanted) const {
  throw KvError(Kvix::eInvalidInput,
                std::string("system variable value of type ") + typeName(m_type) + " read as " + wanted);
}

// Strict about width: an int32 value of 5 throws here although it would fit, so a wider value is
// never narrowed.
int16_t KvResBuf::getInt16() const {
  if (m_type != Type::kInt16)
    throwType("int16");
  return static_cast<int16_t>(m_int);
}

int32_t KvResBuf::getInt32() const {
  if (m_type != Type::kInt16 && m_type != Type::kInt32)
    throwType("int32");
  // Both widths are stored in m_int, so no conversion is needed.
  return m_int;
}

double KvResBuf::getDouble() const {
  // A double holds every int32 exactly, so nothing is rounded.
  if (m_type == Type::kInt16 || m_type == Type::kInt32)
    return m_int;
  if (m_type != Type::kDouble)
    throwType("double");
  return m_values[0];
}

const KvString& KvResBuf::getString() const {
  if (m_type != Type::kString)
    throwType("string");
  return m_string;
}

KvGePoint2d KvResBuf::getPoint2d() const {
  if (m_type != Type::kPoint2d)
    throwType("point2d");
  return {m_values[0], m_values[1]};
}

KvGePoint3d KvResBuf::getPoint3d() const {
  if (m_type != Type::kPoint3d)
    throwType("point3d");
  return {m_values[0], m_values[1], m_values[2]};
}

void KvResBuf::setInt16(int16_t value) {
  m_type = Type::kInt16;
  m_int = value;
}

void KvResBuf::setInt32(int32_t value) {
  m_type = Type::kInt32;
  m_int = value;
}

void KvResBuf::setDouble(double value) {
  m_type = Type::kDouble;
  m_values[0] = value;
}

void KvResBuf::setString(const KvString& value) {
  // Copied before the type changes: if the copy runs out of memory, the value keeps its old type.
  m_string = value;
  m_type = Type::kString;
}

void KvResBuf::setPoint2d(const KvGePoint2d& value) {
  m_type = Type::kPoint2d;
  m_values[0] = value.x;
  m_values[1] = value.y;
  // isEqualTo compares all three numbers for points, so a z left from an earlier point3d would
  // make equal 2D points differ.
  m_values[2] = 0.0;
}

void KvResBuf::setPoint3d(const KvGePoint3d& value) {
  m_type = Type::kPoint3d;
  m_values[0] = value.x;
  m_values[1] = value.y;
  m_values[2] = value.z;
}

bool KvResBuf::isEqualTo(const KvRxObject* other) const {
  const KvResBuf* rb = kvrxCast<KvResBuf>(other);
  // Types must match exactly: int16 5 and int32 5 are unequal, though getInt32 reads both as 5.
  if (!rb || rb->m_type != m_type)
    return false;
  switch (m_type) {
    case Type::kNone:
      return true;
    case Type::kInt16:
    case Type::kInt32:
      return m_int == rb->m_int;
    case Type::kString:
      return m_string == rb->m_string;
    default:
      return m_values[0] == rb->m_values[0] && m_values[1] == rb->m_values[1] && m_values[2] == rb->m_values[2];
  }
}
