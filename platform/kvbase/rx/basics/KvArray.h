// The base library's copy-on-write growable array. Copies share one buffer and add a reference to it; the first
// writing access to a shared buffer gives the writer a private copy. The buffer is one block: a header of reference
// count, grow length, physical length (slots) and logical length (elements in use), then the elements. An array
// without elements of its own points at the library's shared empty buffer.
//
// Growth (newPhysicalLength): with a grow length g below 1 the buffer grows by -g percent of the logical length,
// at least to the length needed; with g of 1 or more it doubles the need (or adds g for small needs) and rounds
// down to a multiple of g. Bad indices throw KvError with status 24, exhausted memory KvError with status 6.
// Not synchronised: an array belongs to one thread; only the buffer's reference count is atomic, so that copies may
// be handed to other threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

struct KvArrayBuffer {
  std::atomic<int32_t> refCount;
  int32_t growLength;
  int32_t physicalLength;
  int32_t logicalLength;

  void* data() { return this + 1; }
};
static_assert(sizeof(KvArrayBuffer) == 16, "elements follow the 16-byte header");

// The shared empty buffer: never freed, its counts never change; its grow length is the default one.
KvArrayBuffer* kvArrayEmptyBuffer();
constexpr int32_t kKvArrayDefaultGrowLength = 8;
// A header with room for physicalLength elements of elementSize bytes, reference count 1; throws status 6.
KvArrayBuffer* kvArrayAllocateBuffer(int64_t physicalLength, size_t elementSize, int32_t growLength);
// Resizes a private buffer in place or by moving it (bytewise); throws status 6.
KvArrayBuffer* kvArrayReallocateBuffer(KvArrayBuffer* buffer, int64_t physicalLength, size_t elementSize);
void kvArrayFreeBuffer(KvArrayBuffer* buffer);
// The physical length for a need of n elements, by the growth rule above (n above the current physical length, or
// the buffer shared). Throws status 6 when it does not fit 32 bits.
int32_t kvArrayNewPhysicalLength(const KvArrayBuffer* buffer, int64_t n);
[[noreturn]] void kvArrayThrowInvalidIndex();
[[noreturn]] void kvArrayThrowOutOfMemory();

// For elements that may be copied and moved bytewise (numbers, points, plain records): a private buffer grows by
// realloc.
template <class T>
struct KvArrayMemCopyReallocator {
  static constexpr bool kBytewise = true;
  static void copyConstruct(T* to, const T* from, int32_t count) {
    if (count > 0)
      std::memcpy(static_cast<void*>(to), from, sizeof(T) * size_t(count));
  }
  static void destroy(T*, int32_t) {}
};

// For elements with their own copy and destructor, such as reference-counted pointers: copying a buffer copies each
// element (a KvSmartPtr adds its reference), freeing it destroys each (a KvSmartPtr releases).
template <class T>
struct KvArrayObjectCopyReallocator {
  static constexpr bool kBytewise = false;
  static void copyConstruct(T* to, const T* from, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
      new (to + i) T(from[i]);
  }
  static void moveConstruct(T* to, T* from, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
      new (to + i) T(std::move(from[i]));
  }
  static void destroy(T* items, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
      items[i].~T();
  }
};

template <class T>
using KvArrayDefaultReallocator =
    std::conditional_t<std::is_trivially_copyable_v<T>, KvArrayMemCopyReallocator<T>, KvArrayObjectCopyReallocator<T>>;

template <class T, class R = KvArrayDefaultReallocator<T>>
class KvArray {
  static_assert(alignof(T) <= 16, "elements follow a 16-byte header");

 public:
  KvArray() : m_buffer(kvArrayEmptyBuffer()) {}
  // A private buffer with room for physicalLength elements and its own grow length.
  explicit KvArray(int32_t physicalLength, int32_t growLength = kKvArrayDefaultGrowLength) {
    if (physicalLength < 0)
      kvArrayThrowInvalidIndex();
    m_buffer = kvArrayAllocateBuffer(physicalLength, sizeof(T), growLength);
  }
  KvArray(const KvArray& other) : m_buffer(other.m_buffer) { addRef(m_buffer); }
  KvArray(KvArray&& other) noexcept : m_buffer(std::exchange(other.m_buffer, kvArrayEmptyBuffer())) {}
  KvArray& operator=(KvArray other) noexcept {
    std::swap(m_buffer, other.m_buffer);
    return *this;
  }
  ~KvArray() { release(m_buffer); }

  int32_t length() const { return m_buffer->logicalLength; }
  int32_t logicalLength() const { return m_buffer->logicalLength; }
  int32_t physicalLength() const { return m_buffer->physicalLength; }
  int32_t growLength() const { return m_buffer->growLength; }
  bool isEmpty() const { return m_buffer->logicalLength == 0; }
  // The number of arrays sharing the buffer (for tests and diagnostics; 0 for the shared empty buffer).
  int32_t bufferReferences() const { return isEmptyBuffer() ? 0 : m_buffer->refCount.load(); }

  void setGrowLength(int32_t growLength) {
    makePrivate(length());
    m_buffer->growLength = growLength;
  }
  // Makes room for at least n elements by the growth rule; never shrinks.
  void setPhysicalLength(int32_t n) {
    if (n < 0)
      kvArrayThrowInvalidIndex();
    if (n > physicalLength() || isShared())
      makePrivate(n);
  }
  // Grows with value-initialised elements or drops elements from the end.
  void setLogicalLength(int32_t n) {
    if (n < 0)
      kvArrayThrowInvalidIndex();
    makePrivate(n);
    const int32_t old = length();
    if (n > old) {
      for (int32_t i = old; i < n; ++i)
        new (items() + i) T();
    } else {
      R::destroy(items() + n, old - n);
    }
    m_buffer->logicalLength = n;
  }
  void resize(int32_t n) { setLogicalLength(n); }

  const T& at(int32_t i) const {
    checkIndex(i);
    return items()[i];
  }
  T& at(int32_t i) {
    checkIndex(i);
    makePrivate(length());
    return items()[i];
  }
  const T& operator[](int32_t i) const { return at(i); }
  T& operator[](int32_t i) { return at(i); }
  const T& getAt(int32_t i) const { return at(i); }
  KvArray& setAt(int32_t i, const T& value) {
    checkIndex(i);
    T copy(value);
    makePrivate(length());
    items()[i] = std::move(copy);
    return *this;
  }
  const T& first() const { return at(0); }
  const T& last() const { return at(length() - 1); }

  // Read access to the elements, null for an empty array.
  const T* asArrayPtr() const { return isEmpty() ? nullptr : items(); }
  const T* getPtr() const { return asArrayPtr(); }
  // The writing accessors make the buffer private first; both answer null for an empty array.
  T* begin() {
    if (isEmpty())
      return nullptr;
    makePrivate(length());
    return items();
  }
  T* end() {
    T* b = begin();
    return b ? b + length() : nullptr;
  }
  const T* begin() const { return asArrayPtr(); }
  const T* end() const { return isEmpty() ? nullptr : items() + length(); }

  // Appends and answers the new element's index. The value is copied before the buffer may move, so an element of
  // this same array can be appended.
  int32_t append(const T& value) { return append(T(value)); }
  int32_t append(T&& value) {
    T held(std::move(value));
    const int32_t index = length();
    makePrivate(int64_t(index) + 1);
    new (items() + index) T(std::move(held));
    m_buffer->logicalLength = index + 1;
    return index;
  }
  KvArray& append(const KvArray& other) {
    const KvArray keep(other);  // other may be this array
    const int32_t count = keep.length();
    if (count == 0)
      return *this;
    const int32_t old = length();
    makePrivate(int64_t(old) + count);
    R::copyConstruct(items() + old, keep.items(), count);
    m_buffer->logicalLength = old + count;
    return *this;
  }

  // Inserts before index (index == length appends). An index below 0 or above the length changes nothing and
  // answers false; the value then stays with the caller. The new element is appended and rotated into place by
  // swapping, so reference-counted elements keep their counts.
  bool insertAt(int32_t index, const T& value) {
    T copy(value);
    return insertAt(index, std::move(copy));
  }
  bool insertAt(int32_t index, T&& value) {
    if (index < 0 || index > length())
      return false;
    const int32_t oldLength = length();
    append(std::move(value));
    if (index != oldLength) {
      T* data = items();
      std::reverse(data + index, data + oldLength);
      std::reverse(data + index, data + oldLength + 1);
    }
    return true;
  }

  // Removes the element at i; the later ones move down. Throws status 24 for a bad index.
  KvArray& removeAt(int32_t i) {
    checkIndex(i);
    makePrivate(length());
    T* data = items();
    std::rotate(data + i, data + i + 1, data + length());
    R::destroy(data + length() - 1, 1);
    --m_buffer->logicalLength;
    return *this;
  }
  KvArray& removeFirst() { return removeAt(0); }
  KvArray& removeLast() { return removeAt(length() - 1); }
  // Removes the first element equal to value, answering whether there was one.
  bool remove(const T& value, int32_t start = 0) {
    int32_t index = 0;
    if (!find(value, index, start))
      return false;
    removeAt(index);
    return true;
  }
  // Drops every element; a private buffer keeps its storage.
  KvArray& removeAll() {
    if (isEmpty())
      return *this;
    if (isShared()) {
      const int32_t grow = growLength();
      release(m_buffer);
      m_buffer = kvArrayAllocateBuffer(0, sizeof(T), grow);
      return *this;
    }
    R::destroy(items(), length());
    m_buffer->logicalLength = 0;
    return *this;
  }
  void clear() { removeAll(); }

  bool find(const T& value, int32_t& index, int32_t start = 0) const {
    for (int32_t i = std::max(start, 0); i < length(); ++i) {
      if (items()[i] == value) {
        index = i;
        return true;
      }
    }
    return false;
  }
  bool contains(const T& value, int32_t start = 0) const {
    int32_t index = 0;
    return find(value, index, start);
  }
  KvArray& reverse() {
    if (length() > 1) {
      makePrivate(length());
      std::reverse(items(), items() + length());
    }
    return *this;
  }
  KvArray& swap(int32_t i, int32_t j) {
    checkIndex(i);
    checkIndex(j);
    makePrivate(length());
    std::swap(items()[i], items()[j]);
    return *this;
  }
  KvArray& setAll(const T& value) {
    T copy(value);
    makePrivate(length());
    std::fill(items(), items() + length(), copy);
    return *this;
  }

  bool operator==(const KvArray& other) const {
    return m_buffer == other.m_buffer || std::equal(begin(), end(), other.begin(), other.end());
  }

 private:
  bool isEmptyBuffer() const { return m_buffer == kvArrayEmptyBuffer(); }
  bool isShared() const { return isEmptyBuffer() || m_buffer->refCount.load(std::memory_order_acquire) > 1; }
  T* items() const { return static_cast<T*>(m_buffer->data()); }
  void checkIndex(int32_t i) const {
    if (i < 0 || i >= length())
      kvArrayThrowInvalidIndex();
  }

  static void addRef(KvArrayBuffer* buffer) {
    if (buffer != kvArrayEmptyBuffer())
      buffer->refCount.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(KvArrayBuffer* buffer) {
    if (buffer == kvArrayEmptyBuffer())
      return;
    if (buffer->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      R::destroy(static_cast<T*>(buffer->data()), buffer->logicalLength);
      kvArrayFreeBuffer(buffer);
    }
  }

  // Ensures a private buffer with room for n elements: a shared buffer is copied (at least n slots, min(length, n)
  // elements); a private one that is too small grows.
  void makePrivate(int64_t n) {
    if (isShared()) {
      copyBuffer(n);
    } else if (n > physicalLength()) {
      grow(kvArrayNewPhysicalLength(m_buffer, n));
    }
  }
  void copyBuffer(int64_t n) {
    const int32_t physical = kvArrayNewPhysicalLength(m_buffer, n);
    KvArrayBuffer* fresh = kvArrayAllocateBuffer(physical, sizeof(T), growLength());
    const int32_t keep = int32_t(std::min<int64_t>(length(), n));
    R::copyConstruct(static_cast<T*>(fresh->data()), items(), keep);
    fresh->logicalLength = keep;
    release(m_buffer);
    m_buffer = fresh;
  }
  void grow(int32_t physical) {
    if constexpr (R::kBytewise) {
      m_buffer = kvArrayReallocateBuffer(m_buffer, physical, sizeof(T));
    } else {
      KvArrayBuffer* fresh = kvArrayAllocateBuffer(physical, sizeof(T), growLength());
      R::moveConstruct(static_cast<T*>(fresh->data()), items(), length());
      R::destroy(items(), length());
      fresh->logicalLength = length();
      kvArrayFreeBuffer(m_buffer);
      m_buffer = fresh;
    }
  }

  KvArrayBuffer* m_buffer;
};
