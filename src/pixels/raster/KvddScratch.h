// A buffer of N elements inside the object (on the caller's stack) that moves to the heap only for larger requests,
// so that typical primitives allocate nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

template <class T, size_t N>
class KvddScratch {
 public:
  // Makes room for `count` elements; false when the heap cannot provide them.
  bool reserve(size_t count) {
    if (count <= capacity_)
      return true;
    heap_.reset(new (std::nothrow) T[count]);
    data_ = heap_ ? heap_.get() : inline_;
    capacity_ = heap_ ? count : N;
    return heap_ != nullptr;
  }
  // The same, keeping the first `keep` elements.
  bool grow(size_t count, size_t keep) {
    if (count <= capacity_)
      return true;
    std::unique_ptr<T[]> bigger(new (std::nothrow) T[count]);
    if (!bigger)
      return false;
    std::copy(data_, data_ + keep, bigger.get());
    heap_ = std::move(bigger);
    data_ = heap_.get();
    capacity_ = count;
    return true;
  }
  T* data() { return data_; }
  bool onHeap() const { return heap_ != nullptr; }

 private:
  T inline_[N];
  std::unique_ptr<T[]> heap_;
  T* data_ = inline_;
  size_t capacity_ = N;
};
