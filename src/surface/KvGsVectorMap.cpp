// The matching of vector keys and the map of a shader window's temporary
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

bool samePoints(const KvGePoint3d& a, const KvGePoint3d& b) {
  if (a.isEqualTo(b))
    return true;
  return !coordinatesDiffer(a.x, b.x) && !coordinatesDiffer(a.y, b.y) && !coordinatesDiffer(a.z, b.z);
}

}  // namespace

bool kvgsSameVectorKey(const KvGsVectorKey& a, const KvGsVectorKey& b) {
  if (a.points.size() != b.points.size() || a.highlighted != b.highlighted || a.colour != b.colour)
    return false;
  for (size_t i = 0; i < a.points.size(); ++i) {
    if (!samePoints(a.points[i], b.points[i]))
      return false;
  }
  return true;
}

std::vector<KvGsVectorMap::Entry>::iterator KvGsVectorMap::findEntry(const KvGsVectorKey& key) {
  return std::find_if(m_vectors.begin(), m_vectors.end(),
                      [&key](const Entry& entry) { return kvgsSameVectorKey(entry.key, key); });
}

KvGsGrVector* KvGsVectorMap::find(const KvGsVectorKey& key) const {
  const auto found = std::find_if(m_vectors.begin(), m_vectors.end(),
                                  [&key](const Entry& entry) { return kvgsSameVectorKey(entry.key, key); });
  return found == m_vectors.end() ? nullptr : found->vector.get();
}

void KvGsVectorMap::insert(KvGsVectorKey key, KvGsGrVector* vector) {
  const auto found = findEntry(key);
  if (found != m_vectors.end())
    found->vector = KvSmartPtr<KvGsGrVector>(vector);
  else
    m_vectors.push_back({std::move(key), KvSmartPtr<KvGsGrVector>(vector)});
}

KvSmartPtr<KvGsGrVector> KvGsVectorMap::take(const KvGsVectorKey& key) {
  const auto found = findEntry(key);
  if (found == m_vectors.end())
    return nullptr;
  KvSmartPtr<KvGsGrVector> vector = std::move(found->vector);
  m_vectors.erase(found);
  return vector;
}
