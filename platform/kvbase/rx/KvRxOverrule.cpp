// The table of attached overrules, by subject class.
#include "kvbase/rx/KvRxOverrule.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvRxOverrule, KvRxObject, nullptr)

namespace {

struct OverruleTable {
  std::shared_mutex lock;
  std::map<const KvRxClass*, std::vector<KvRxOverrule*>> bySubjectClass;
  std::atomic<size_t> count{0};
  std::atomic<bool> on{true};
};

OverruleTable& table() {
  static OverruleTable t;
  return t;
}

}  // namespace

bool KvRxOverrule::isApplicable(const KvRxObject*) const { return true; }

void KvRxOverrule::addOverrule(const KvRxClass* subjectClass, KvRxOverrule* overrule) {
  if (!subjectClass || !overrule)
    return;
  OverruleTable& t = table();
  std::unique_lock lock(t.lock);
  std::vector<KvRxOverrule*>& list = t.bySubjectClass[subjectClass];
  if (std::find(list.begin(), list.end(), overrule) != list.end())
    return;
  list.push_back(overrule);
  t.count.fetch_add(1);
}

bool KvRxOverrule::removeOverrule(const KvRxClass* subjectClass, KvRxOverrule* overrule) {
  OverruleTable& t = table();
  std::unique_lock lock(t.lock);
  auto it = t.bySubjectClass.find(subjectClass);
  if (it == t.bySubjectClass.end())
    return false;
  auto at = std::find(it->second.begin(), it->second.end(), overrule);
  if (at == it->second.end())
    return false;
  it->second.erase(at);
  if (it->second.empty())
    t.bySubjectClass.erase(it);
  t.count.fetch_sub(1);
  return true;
}

void KvRxOverrule::setIsOverruling(bool on) { table().on.store(on); }

bool KvRxOverrule::isOverruling() {
  const OverruleTable& t = table();
  return t.on.load() && t.count.load() > 0;
}

bool KvRxOverrule::hasOverrule(const KvRxObject* subject, const KvRxClass* overruleClass) {
  if (!subject || !overruleClass || !isOverruling())
    return false;
  OverruleTable& t = table();
  std::shared_lock lock(t.lock);
  for (const KvRxClass* cls = subject->isA(); cls; cls = cls->myParent()) {
    auto it = t.bySubjectClass.find(cls);
    if (it == t.bySubjectClass.end())
      continue;
    for (const KvRxOverrule* overrule : it->second)
      if (overrule->isKindOf(overruleClass) && overrule->isApplicable(subject))
        return true;
  }
  return false;
}
