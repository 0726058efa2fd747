/*
 * Keeps the relation between views that share a metafile cache as a list of groups, each with one
 * primary and its members. Every query goes through findGroup, which searches the groups in turn.
 * The registry holds bare view pointers and owns only the groups, so a view must be taken out
 * before it is destroyed.
 */
#include "views/KvGsCompatibleCacheRegistry.h"

#include <algorithm>

KvGsCompatibleCacheRegistry::Group* KvGsCompatibleCacheRegistry::findGroup(const KvGsTraditionalViewOps* view) const {
  for (const auto& group : m_groups) {
    if (group->primary == view || std::find(group->members.begin(), group->members.end(), view) != group->members.end())
      return group.get();
  }
  return nullptr;
}

const KvGsCompatibleCacheRegistry::Group* KvGsCompatibleCacheRegistry::groupOf(
    const KvGsTraditionalViewOps* view) const {
  return findGroup(view);
}

KvGsTraditionalViewOps* KvGsCompatibleCacheRegistry::primaryOf(const KvGsTraditionalViewOps* view) const {
  const Group* group = findGroup(view);
  // findGroup matches primaries too, so the view itself has to be ruled out here.
  return group && group->primary != view ? group->primary : nullptr;
}

void KvGsCompatibleCacheRegistry::makePrimary(KvGsTraditionalViewOps* view) {
  if (findGroup(view))
    return;
  // Each group is allocated separately, so a Group pointer stays valid while the list grows.
  m_groups.push_back(std::make_unique<Group>(Group{view, {}}));
}

void KvGsCompatibleCacheRegistry::join(KvGsTraditionalViewOps* view, KvGsTraditionalViewOps* primary) {
  makePrimary(primary);
  // Cannot be null: makePrimary has just ensured that the primary is in a group.
  Group* group = findGroup(primary);
  group->members.push_back(view);
}

void KvGsCompatibleCacheRegistry::removeGroup(Group* group) {
  // Destroys the group, so the caller's pointer dangles afterwards; takeOut copies the members
  // first for that reason.
  std::erase_if(m_groups, [group](const std::unique_ptr<Group>& g) { return g.get() == group; });
}

std::vector<KvGsTraditionalViewOps*> KvGsCompatibleCacheRegistry::takeOut(KvGsTraditionalViewOps* view,
                                                                          bool allowDisable) {
  Group* group = findGroup(view);
  if (!group)
    return {};
  if (group->primary != view) {
    std::erase(group->members, view);
    if (group->members.empty())
      removeGroup(group);
    return {};
  }
  // The members played the leaving primary's cache, so each of them must record its own again.
  std::vector<KvGsTraditionalViewOps*> formerMembers = group->members;
  // With primary A and members B and C, B becomes primary with C as its member, and B and C are
  // answered. With B alone the group goes, B is answered and is no longer related to any view.
  if (group->members.size() < 2) {
    removeGroup(group);
    if (allowDisable && m_groups.empty()) {
      m_enabled = false;
      m_pending.clear();
    }
  } else {
    // The first member has to be read before it is erased, or the second one would be promoted.
    group->primary = group->members.front();
    group->members.erase(group->members.begin());
  }
  return formerMembers;
}

void KvGsCompatibleCacheRegistry::clear() {
  m_groups.clear();
  m_pending.clear();
}
