// State the simplifier's operations share across its files: the tessellator, made on first use, and the buffers of
// the glyph path, kept across glyphs and texts so that drawing text on a worker does not allocate per glyph.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kvbase/gi/simplifier/KvGiTessellator.h"

class KvGiSimplifierScratch {
 public:
  KvGiTessellator& tessellator() {
    if (!m_tessellator)
      m_tessellator = KvGiTessellator::create();
    return *m_tessellator;
  }

  // One glyph's outline points placed in the text.
  std::vector<KvGePoint3d> glyphPoints;
  // The glyph's contours flattened one after another, and their face list (a count, then that many indices).
  std::vector<KvGePoint3d> glyphContours;
  std::vector<int32_t> glyphFaces;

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
