// A list that grows a block at a time, for results that arrive one by one in numbers not known beforehand (the hits
// of a pick). Elements never move once added, and every heap block it asks for is at most about kBlockBytes, so that
// a list of many thousands of elements neither copies them as it grows nor needs one block so large that the heap
// maps fresh pages for it every time (a doubling array of 10,000 picked entities is such a block).
#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class T, size_t kBlockBytes = 64 * 1024, class Allocator = std::allocator<T>>
class KvBlockList {
  // The largest power of two of elements that fits a block, so that an index splits by a shift and a mask.
  static constexpr size_t perBlock() {
    size_t count = 1;
    while (2 * count * sizeof(T) <= kBlockBytes)
      count *= 2;
    return count;
  }

  using Block = std::vector<T, Allocator>;
  using BlockAllocator = typename std::allocator_traits<Allocator>::template rebind_alloc<Block>;

 public:
  static constexpr size_t kPerBlock = perBlock();

  template <bool kConst>
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<kConst, const T*, T*>;
    using reference = std::conditional_t<kConst, const T&, T&>;
    using List = std::conditional_t<kConst, const KvBlockList, KvBlockList>;

    Iterator() = default;
    Iterator(List* list, size_t index) : m_list(list), m_index(index) {}

    reference operator*() const { return (*m_list)[m_index]; }
    pointer operator->() const { return &(*m_list)[m_index]; }
    reference operator[](difference_type n) const { return (*m_list)[m_index + n]; }
    Iterator& operator++() {
      ++m_index;
      return *this;
    }
    Iterator operator++(int) { return {m_list, m_index++}; }
    Iterator& operator--() {
      --m_index;
      return *this;
    }
    Iterator operator--(int) { return {m_list, m_index--}; }
    Iterator& operator+=(difference_type n) {
      m_index += n;
      return *this;
    }
    Iterator& operator-=(difference_type n) {
      m_index -= n;
      return *this;
    }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return difference_type(a.m_index) - difference_type(b.m_index);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_index == b.m_index; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.m_index <=> b.m_index; }

   private:
    List* m_list = nullptr;
    size_t m_index = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;
  using value_type = T;

  KvBlockList() = default;
  explicit KvBlockList(const Allocator& allocator) : m_allocator(allocator), m_blocks(BlockAllocator(allocator)) {}

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (m_blocks.empty() || m_blocks.back().size() == kPerBlock) {
      // Reserved before it joins the list, so that a block in the list never grows by reallocating.
      Block block(m_allocator);
      block.reserve(kPerBlock);
      m_blocks.push_back(std::move(block));
    }
    T& added = m_blocks.back().emplace_back(std::forward<Args>(args)...);
    ++m_size;
    return added;
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }

  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  T& operator[](size_t i) { return m_blocks[i / kPerBlock][i % kPerBlock]; }
  const T& operator[](size_t i) const { return m_blocks[i / kPerBlock][i % kPerBlock]; }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return m_blocks.back().back(); }
  const T& back() const { return m_blocks.back().back(); }

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, m_size}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, m_size}; }

  void clear() {
    m_blocks.clear();
    m_size = 0;
  }

 private:
  Allocator m_allocator;
  std::vector<Block, BlockAllocator> m_blocks{BlockAllocator(m_allocator)};
  size_t m_size = 0;
};
