// An allocator whose containers leave the new elements of a resize unwritten where the standard one would zero them:
// an array that the caller fills anyway is not written twice, and its fresh pages are first touched by the threads
// that fill it rather than all by the one that sizes it.
#pragma once

#include <memory>
#include <new>
#include <utility>

template <class T>
class KvUninitializedAllocator : public std::allocator<T> {
 public:
  template <class U>
  struct rebind {
    using other = KvUninitializedAllocator<U>;
  };
  using std::allocator<T>::allocator;

  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void*>(place)) U;
    else
      ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};
