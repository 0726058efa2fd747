// The module's own growable array of plain elements (copied bytewise), with 32-bit capacity and size. Growth
// doubles the buffer until one step would exceed 1 MiB and then adds 1 MiB worth of elements per step, never less
// than the grow-by step; clearing keeps the storage, so that a vector refilled on every update allocates once.
// Two kinds: zero-filled vectors set every newly allocated slot to 0, the others leave new slots uninitialised.
// A size that does not fit 32 bits is refused with KvError (KvixEx::eValueOutOfInt32Range) and changes nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "kvbase/rx/basics/KvError.h"

enum class KvVectorSlots { kUninitialised, kZeroFilled };

template <class T, KvVectorSlots kSlots = KvVectorSlots::kUninitialised>
class KvVector {
  static_assert(std::is_trivially_copyable_v<T>, "KvVector moves its elements bytewise");

 public:
  static constexpr int32_t kDefaultGrowBy = 8;
  // Beyond this many bytes per step the buffer grows linearly.
  static constexpr int64_t kLinearGrowthBytes = 1 << 20;

  explicit KvVector(int32_t growBy = kDefaultGrowBy) : m_growBy(std::max<int32_t>(growBy, 1)) {}
  KvVector(const KvVector&) = delete;
  KvVector& operator=(const KvVector&) = delete;
  KvVector(KvVector&& other) noexcept
      : m_data(std::exchange(other.m_data, nullptr)),
        m_capacity(std::exchange(other.m_capacity, 0)),
        m_size(std::exchange(other.m_size, 0)),
        m_growBy(other.m_growBy) {}
  KvVector& operator=(KvVector&& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_size, other.m_size);
    std::swap(m_growBy, other.m_growBy);
    return *this;
  }
  ~KvVector() { std::free(m_data); }

  int32_t size() const { return m_size; }
  int32_t capacity() const { return m_capacity; }
  int32_t growBy() const { return m_growBy; }
  bool isEmpty() const { return m_size == 0; }
  T* data() { return m_data; }
  const T* data() const { return m_data; }
  T& operator[](int32_t i) { return m_data[i]; }
  const T& operator[](int32_t i) const { return m_data[i]; }
  T* begin() { return m_data; }
  T* end() { return m_data + m_size; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_size; }
  std::span<T> span() { return {m_data, static_cast<size_t>(m_size)}; }
  std::span<const T> span() const { return {m_data, static_cast<size_t>(m_size)}; }

  // Reallocates to exactly n slots, keeping the first min(size, n) elements. Nothing for n equal to the capacity
  // or negative.
  void setCapacity(int64_t n) {
    if (n < 0 || n == m_capacity)
      return;
    checkFits(n);
    T* fresh = allocate(n);
    const int32_t kept = static_cast<int32_t>(std::min<int64_t>(m_size, n));
    if (fresh && kept > 0)
      std::memcpy(fresh, m_data, sizeof(T) * static_cast<size_t>(kept));
    std::free(m_data);
    m_data = fresh;
    m_capacity = static_cast<int32_t>(n);
    m_size = kept;
  }

  // Sets the size (negative counts as 0), growing the capacity by the rule above when n does not fit it.
  void resize(int64_t n) {
    n = std::max<int64_t>(n, 0);
    checkFits(n);
    if (n > m_capacity)
      setCapacity(std::max(n, grownCapacity()));
    m_size = static_cast<int32_t>(n);
  }

  void clear() { m_size = 0; }

  // Answers the new element's index. The element is copied before the storage can move, so appending an element of
  // this same vector is safe.
  int32_t append(const T& element) {
    const T copy = element;
    resize(int64_t{m_size} + 1);
    m_data[m_size - 1] = copy;
    return m_size - 1;
  }

  // Opens slot i (0 to size) by moving the elements from i on one place up; the slot keeps its old content for the
  // caller to overwrite. Nothing for i outside 0 to size.
  void insertSlot(int64_t i) {
    if (i < 0 || i > m_size)
      return;
    const int32_t oldSize = m_size;
    resize(int64_t{m_size} + 1);
    moveUp(static_cast<int32_t>(i), oldSize, 1);
  }

  // Inserts the elements before the position. Nothing when the position lies outside 0 to size or the range is
  // empty. The range may lie in this vector: it is copied aside first, since growing moves the storage.
  void insertRange(int64_t position, std::span<const T> range) {
    if (!range.empty() && range.data() >= m_data && range.data() < m_data + m_capacity) {
      KvVector copy(m_growBy);
      copy.insertRange(0, range);
      insertRange(position, copy.span());
      return;
    }
    if (!openGap(position, static_cast<int64_t>(range.size())))
      return;
    std::memcpy(static_cast<void*>(m_data + position), range.data(), sizeof(T) * range.size());
  }

  // Inserts count zeroed elements before the position, with the rules of insertRange.
  void insertZeros(int64_t position, int64_t count) {
    if (!openGap(position, count))
      return;
    std::memset(static_cast<void*>(m_data + position), 0, sizeof(T) * static_cast<size_t>(count));
  }

  // Removes element i; the capacity stays. Nothing for i outside 0 to size - 1.
  void removeAt(int64_t i) {
    if (i < 0 || i >= m_size)
      return;
    const int32_t index = static_cast<int32_t>(i);
    if (index + 1 < m_size)
      std::memmove(static_cast<void*>(m_data + index), m_data + index + 1,
                   sizeof(T) * static_cast<size_t>(m_size - index - 1));
    --m_size;
  }

  // Removes the first element that equals the value bitwise; false when there is none.
  bool remove(const T& value) {
    for (int32_t i = 0; i < m_size; ++i) {
      if (std::memcmp(static_cast<const void*>(m_data + i), static_cast<const void*>(&value), sizeof(T)) == 0) {
        removeAt(i);
        return true;
      }
    }
    return false;
  }

  // Takes the other's size (growing by the rule above) and copies its elements.
  void assign(const KvVector& other) {
    if (&other == this)
      return;
    resize(other.m_size);
    if (m_size > 0)
      std::memcpy(m_data, other.m_data, sizeof(T) * static_cast<size_t>(m_size));
  }

 private:
  static void checkFits(int64_t n) {
    if (n > std::numeric_limits<int32_t>::max())
      throw KvError(KvixEx::eValueOutOfInt32Range, "KvVector size does not fit 32 bits");
  }

  // max(capacity + max(grow by, min(capacity, 1 MiB of elements)), within 32 bits.
  int64_t grownCapacity() const {
    const int64_t linearStep = std::max<int64_t>(kLinearGrowthBytes / static_cast<int64_t>(sizeof(T)), 1);
    const int64_t step = std::max<int64_t>(m_growBy, std::min<int64_t>(m_capacity, linearStep));
    return std::min<int64_t>(int64_t{m_capacity} + step, std::numeric_limits<int32_t>::max());
  }

  static T* allocate(int64_t n) {
    if (n == 0)
      return nullptr;
    const size_t count = static_cast<size_t>(n);
    void* block = kSlots == KvVectorSlots::kZeroFilled ? std::calloc(count, sizeof(T)) : std::malloc(count * sizeof(T));
    if (!block)
      throw std::bad_alloc();
    return static_cast<T*>(block);
  }

  // Moves the elements from `from` to `oldSize` up by `count` places (the vector is already resized).
  void moveUp(int32_t from, int32_t oldSize, int64_t count) {
    if (from < oldSize)
      std::memmove(static_cast<void*>(m_data + from + count), m_data + from,
                   sizeof(T) * static_cast<size_t>(oldSize - from));
  }

  bool openGap(int64_t position, int64_t count) {
    if (position < 0 || position > m_size || count <= 0)
      return false;
    const int32_t oldSize = m_size;
    resize(int64_t{m_size} + count);
    moveUp(static_cast<int32_t>(position), oldSize, count);
    return true;
  }

  T* m_data = nullptr;
  int32_t m_capacity = 0;
  int32_t m_size = 0;
  int32_t m_growBy;
};

// The zero-filled kind, for vectors whose new slots must read as 0 (viewport ids, selection lists).
template <class T>
using KvZeroFilledVector = KvVector<T, KvVectorSlots::kZeroFilled>;
