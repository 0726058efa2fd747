// The feature switches: a set under a reader-writer lock, with an atomic count of switches on as the fast path.
#include "kvbase/rx/KvFeatureMgr.h"

#include <atomic>
#include <mutex>
#include <set>
#include <shared_mutex>

namespace {

struct FeatureSet {
  std::shared_mutex lock;
  std::set<uint64_t> enabled;
  std::atomic<size_t> count{0};
};

FeatureSet& features() {
  static FeatureSet set;
  return set;
}

}  // namespace

KvFeatureMgr& KvFeatureMgr::instance() {
  static KvFeatureMgr manager;
  return manager;
}

bool KvFeatureMgr::isEnabled(uint64_t feature) const {
  FeatureSet& set = features();
  if (set.count.load(std::memory_order_acquire) == 0)
    return false;
  std::shared_lock lock(set.lock);
  return set.enabled.count(feature) != 0;
}

void KvFeatureMgr::setEnabled(uint64_t feature, bool enabled) {
  FeatureSet& set = features();
  std::unique_lock lock(set.lock);
  if (enabled)
    set.enabled.insert(feature);
  else
    set.enabled.erase(feature);
  set.count.store(set.enabled.size(), std::memory_order_release);
}
