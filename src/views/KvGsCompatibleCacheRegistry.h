// Groups of views that play one view's metafile cache: each group has a primary, whose cache the members share.
// The device keeps one registry; views join it as they are added and leave it as they are erased.
#pragma once

#include <memory>
#include <vector>

class KvGsTraditionalViewOps;

class KvGsCompatibleCacheRegistry {
 public:
  struct Group {
    KvGsTraditionalViewOps* primary = nullptr;
    std::vector<KvGsTraditionalViewOps*> members;
  };

  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool on) { m_enabled = on; }
  bool hasGroups() const { return !m_groups.empty(); }
  std::vector<KvGsTraditionalViewOps*>& pendingViews() { return m_pending; }

  // The primary whose cache the view plays; null for a primary and for an unrelated view.
  KvGsTraditionalViewOps* primaryOf(const KvGsTraditionalViewOps* view) const;
  // The view's group, as primary or member; null for an unrelated view.
  const Group* groupOf(const KvGsTraditionalViewOps* view) const;
  bool isRelated(const KvGsTraditionalViewOps* view) const { return groupOf(view) != nullptr; }

  // The view joins the primary's group (made when the primary has none).
  void join(KvGsTraditionalViewOps* view, KvGsTraditionalViewOps* primary);
  // Makes the view a primary of a group without members.
  void makePrimary(KvGsTraditionalViewOps* view);
  // The view leaves its relation. A primary hands its group to its first member, or frees it when fewer than two
  // members are left; with allowDisable the registry is disabled when no group is left. Answers the views that
  // played the leaving primary's cache: the caller makes them rebuild theirs.
  std::vector<KvGsTraditionalViewOps*> takeOut(KvGsTraditionalViewOps* view, bool allowDisable);
  // Every relation dropped; pending views too.
  void clear();

 private:
  Group* findGroup(const KvGsTraditionalViewOps* view) const;
  void removeGroup(Group* group);

  bool m_enabled = false;
  std::vector<KvGsTraditionalViewOps*> m_pending;
  std::vector<std::unique_ptr<Group>> m_groups;
};
