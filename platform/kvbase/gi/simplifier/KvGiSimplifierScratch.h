// State the simplifier's operations share across its files: the tessellator, made on first use.
#pragma once

#include <memory>

#include "kvbase/gi/simplifier/KvGiTessellator.h"

class KvGiSimplifierScratch {
 public:
  KvGiTessellator& tessellator() {
    if (!m_tessellator)
      m_tessellator = KvGiTessellator::create();
    return *m_tessellator;
  }

 private:
  std::unique_ptr<KvGiTessellator> m_tessellator;
};

// Restores a value when the scope ends.
template <class T>
class KvGiScopedValue {
 public:
  KvGiScopedValue(T& slot, T value) : m_slot(slot), m_saved(slot) { slot = value; }
  ~KvGiScopedValue() { m_slot = m_saved; }
  KvGiScopedValue(const KvGiScopedValue&) = delete;
  KvGiScopedValue& operator=(const KvGiScopedValue&) = delete;

 private:
  T& m_slot;
  T m_saved;
};
