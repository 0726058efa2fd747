// The temporary vectors that a shader window keeps until the host erases them:
// each is found again by its point list, colour and highlighting, so that drawing the
// same vectors twice keeps one drawable and erasing needs only the key.
#pragma once

#include <cstdint>
#include <map>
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

// Orders keys by point count, then by the first pair of points that differ
// (points equal within the global tolerance count as equal) by x, y and z, then
// by highlighting and colour.
struct KvGsVectorKeyLess {
  bool operator()(const KvGsVectorKey& a, const KvGsVectorKey& b) const;
};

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
  std::map<KvGsVectorKey, KvSmartPtr<KvGsGrVector>, KvGsVectorKeyLess> m_vectors;
};
