// Sets a variable for the length of a scope and puts the old value back when the scope ends, also when an exception
// passes through it.
#pragma once

#include <utility>

template <class T>
class KvScopedValue {
 public:
  KvScopedValue(T& slot, T value) : m_slot(slot), m_saved(std::exchange(slot, std::move(value))) {}
  ~KvScopedValue() { m_slot = std::move(m_saved); }
  KvScopedValue(const KvScopedValue&) = delete;
  KvScopedValue& operator=(const KvScopedValue&) = delete;

 private:
  T& m_slot;
  T m_saved;
};
