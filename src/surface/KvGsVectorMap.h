// The temporary vectors that a shader window keeps until the host erases them:
// each is found again by its point list, colour and highlighting, so that drawing the
// same vectors twice keeps one drawable and erasing needs only the key.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "util/KvGsGrVector.h"

struct KvGsVectorKey {
  std::vector<KvGePoint3d> points;  // as the host gave them, in UCS
  int32_t colour = 0;
  int32_t highlighted = 0;  // non-zero: drawn highlighted
};

// Two keys name the same vectors when their point lists have the same length and
// pair by pair equal points (within the global tolerance, or with every
// coordinate apart by at most 1e-10 absolutely or relative to the larger
// magnitude), and the same highlighting and colour. Equality within a tolerance
// is not transitive, so it cannot order a map: the keys are searched one by one.
bool kvgsSameVectorKey(const KvGsVectorKey& a, const KvGsVectorKey& b);

// The vector sets of a window, each found again by its key (kvgsSameVectorKey).
class KvGsVectorMap {
 public:
  KvGsGrVector* find(const KvGsVectorKey& key) const;
  void insert(KvGsVectorKey key, KvGsGrVector* vector);
  // The vector removed, null when the key is not held.
  KvSmartPtr<KvGsGrVector> take(const KvGsVectorKey& key);
  void clear() { m_vectors.clear(); }
  bool empty() const { return m_vectors.empty(); }
  size_t size() const { return m_vectors.size(); }

 private:
  struct Entry {
    KvGsVectorKey key;
    KvSmartPtr<KvGsGrVector> vector;
  };
  // A window holds a handful of vector sets at a time.
  std::vector<Entry> m_vectors;
  std::vector<Entry>::iterator findEntry(const KvGsVectorKey& key);
};
