// The ordering of vector keys and the map of a shader window's temporary
// vectors.
#include "surface/KvGsVectorMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Two coordinates differ only when they are apart by more than this both
// absolutely and relative to the larger magnitude, so that a value that went
// through a conversion still finds its key.
constexpr double kCoordinateTolerance = 1e-10;

bool coordinatesDiffer(double a, double b) {
  const double apart = std::abs(a - b);
  return apart > kCoordinateTolerance && apart > kCoordinateTolerance * std::max(std::abs(a), std::abs(b));
}

// Negative, zero or positive as a orders before, with or after b.
int comparePoints(const KvGePoint3d& a, const KvGePoint3d& b) {
  if (a.isEqualTo(b))
    return 0;
  for (auto coordinate : {&KvGePoint3d::x, &KvGePoint3d::y, &KvGePoint3d::z}) {
    if (coordinatesDiffer(a.*coordinate, b.*coordinate))
      return a.*coordinate < b.*coordinate ? -1 : 1;
  }
  return 0;
}

}  // namespace

bool KvGsVectorKeyLess::operator()(const KvGsVectorKey& a, const KvGsVectorKey& b) const {
  if (a.points.size() != b.points.size())
    return a.points.size() < b.points.size();
  for (size_t i = 0; i < a.points.size(); ++i) {
    if (const int order = comparePoints(a.points[i], b.points[i]))
      return order < 0;
  }
  if (a.highlighted != b.highlighted)
    return a.highlighted < b.highlighted;
  return a.colour < b.colour;
}

KvGsGrVector* KvGsVectorMap::find(const KvGsVectorKey& key) const {
  const auto found = m_vectors.find(key);
  return found == m_vectors.end() ? nullptr : found->second.get();
}

void KvGsVectorMap::insert(KvGsVectorKey key, KvGsGrVector* vector) {
  m_vectors.insert_or_assign(std::move(key), KvSmartPtr<KvGsGrVector>(vector));
}

KvSmartPtr<KvGsGrVector> KvGsVectorMap::take(const KvGsVectorKey& key) {
  const auto found = m_vectors.find(key);
  if (found == m_vectors.end())
    return nullptr;
  KvSmartPtr<KvGsGrVector> vector = std::move(found->second);
  m_vectors.erase(found);
  return vector;
}
