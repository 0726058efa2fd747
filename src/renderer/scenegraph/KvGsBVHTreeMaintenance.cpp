// Keeping a built tree up to date item by item: an inserted item goes to the leaf whose box grows least, a full leaf
// is split at the median of its items' centres, and a removed item leaves its leaf; a subtree in which nothing live
// remains is marked removed.
#include <algorithm>
#include <deque>

#include "kvbase/ge/KvGeTol.h"
#include "renderer/scenegraph/KvGsBVHTree.h"

namespace {

// When the first box is invalid the result is the second, so a node that starts with an empty box,
// as in splitLeaf, takes on the first box added to it unchanged.
KvGeExtents3d unite(const KvGeExtents3d& a, const KvGeExtents3d& b) {
  KvGeExtents3d box = a;
  if (!box.isValidExtents())
    return b.isValidExtents() ? b : box;
  return box.addExt(b);
}

double tolerance() { return KvGeContext::gTol.equalPoint(); }

// Whether `inner` lies within `outer` enlarged by the tolerance on every side.
bool within(const KvGeExtents3d& inner, const KvGeExtents3d& outer) {
  const double t = tolerance();
  for (int a = 0; a < 3; ++a) {
    if (inner.minPoint()[a] + t < outer.minPoint()[a] || inner.maxPoint()[a] - t > outer.maxPoint()[a])
      return false;
  }
  return true;
}

// A tie goes to the lower axis: a diagonal of (1, 3, 3) gives 1. An invalid box gives 0.
int longestAxis(const KvGeExtents3d& box) {
  if (!box.isValidExtents())
    return 0;
  const KvGeVector3d d = box.diagonal();
  if (d.x >= d.y && d.x >= d.z)
    return 0;
  return d.y >= d.z ? 1 : 2;
}

}  // namespace

void KvGsBVHTree::insert(KvSiEntity* item) {
  if (!item)
    return;
  // The build's replay calls this while it holds both locks, which works because they are
  // re-entrant.
  KvMutexPtrAutoLock tree(&m_treeLock);
  KvMutexPtrAutoLock structure(&m_structureLock);
  insertLocked(item, boxOf(item));
}

void KvGsBVHTree::insertLocked(KvSiEntity* item, const KvGeExtents3d& box) {
  if (!m_root) {
    // The new root covers slot 0, so the array has to be empty for the item to land there.
    m_items.clear();
    appendItem(item, box);
    m_root = std::make_unique<KvGsBVHNode>(box, 0, 1);
    return;
  }
  const auto n = static_cast<uint32_t>(m_items.size());
  KvGsBVHNode* leaf = chooseLeaf(box);
  if (!leaf) {
    // Nothing live is left to join: the item becomes the right child of a new root.
    appendItem(item, box);
    // n was read before the append, so it is the index the item has just been given.
    auto single = std::make_unique<KvGsBVHNode>(box, n, 1);
    auto root = std::make_unique<KvGsBVHNode>(unite(m_root->box, box), KvGsBVHNode::kNone, 0);
    root->makeInner(std::move(m_root), std::move(single));
    m_root = std::move(root);
    return;
  }
  const Entry entry{item, box};
  // A run can grow only into the slot right behind it, when that slot is the array's end or holds
  // null. With first 32 and count 10 the item goes to slot 42; if another entry stands there, the
  // leaf is split although it has room.
  const uint32_t end = leaf->first.load() + leaf->count.load();
  bool split = leaf->count.load() + 1 > kLeafSize;
  if (!split) {
    if (end == m_items.size()) {
      appendItem(item, box);
    } else if (!m_items[end].item) {
      m_items[end] = entry;
      m_placedBox[item] = box;
    } else {
      split = true;
    }
  }
  if (split) {
    // splitLeaf writes only the item array, so the box that remove looks up later is recorded
    // here.
    m_placedBox[item] = box;
    splitLeaf(*leaf, &entry);
    // The leaf is an inner node by now and its box still lacks the new item, so refitting starts
    // at the node itself rather than at its parent.
    refit(leaf);
    return;
  }
  leaf->count.fetch_add(1);
  leaf->box = unite(leaf->box, box);
  refit(leaf->parent);
}

// Descends to the child whose box has the smaller area once united with the new one; the total is
// compared, not the increase. If the left would go from 100 to 110 and the right from 10 to 60,
// the right wins. A tie also goes right, and removed children are passed over.
KvGsBVHNode* KvGsBVHTree::chooseLeaf(const KvGeExtents3d& box) const {
  KvGsBVHNode* node = m_root.get();
  while (node && !node->removed && !node->isLeaf()) {
    KvGsBVHNode* l = node->left.get();
    KvGsBVHNode* r = node->right.get();
    if (!l->removed && !r->removed)
      node = surfaceArea(unite(r->box, box)) > surfaceArea(unite(l->box, box)) ? l : r;
    else if (!l->removed)
      node = l;
    else if (!r->removed)
      node = r;
    else
      return nullptr;
  }
  return node && !node->removed ? node : nullptr;
}

// Half A reuses the front of the leaf's run and half B is appended to the array, so other leaves'
// runs stay where they are.
void KvGsBVHTree::splitLeaf(KvGsBVHNode& leaf, const Entry* extra) {
  const uint32_t first = leaf.first.load();
  const uint32_t count = leaf.count.load();
  const int axis = longestAxis(extra ? unite(leaf.box, extra->box) : leaf.box);

  // A copy is needed because toA overwrites the run while the entries are being dealt out.
  std::vector<Entry> gathered(m_items.begin() + first, m_items.begin() + first + count);
  if (extra)
    gathered.push_back(*extra);
  std::vector<double> keys;
  keys.reserve(gathered.size());
  for (const Entry& e : gathered)
    keys.push_back(e.box.minPoint()[axis] + e.box.maxPoint()[axis]);
  std::vector<double> sortedKeys = keys;
  std::sort(sortedKeys.begin(), sortedKeys.end());
  // This is the lower median: 17 distinct keys give index 8, so nine entries go to A and eight to
  // B. When all keys are equal, A fills up to the limit and the rest goes to B.
  const double median = sortedKeys[(sortedKeys.size() - 1) / 2];

  // With a new item each side may take the leaf's whole old count, else one less, so that both sides get items.
  const uint32_t limit = extra ? count : count - 1;
  auto a = std::make_unique<KvGsBVHNode>(KvGeExtents3d(), first, 0);
  auto b = std::make_unique<KvGsBVHNode>(KvGeExtents3d(), static_cast<uint32_t>(m_items.size()), 0);
  uint32_t aCount = 0;
  uint32_t bCount = 0;
  auto toA = [&](const Entry& e) {
    m_items[first + aCount++] = e;
    if (e.box.isValidExtents())
      a->box = unite(a->box, e.box);
  };
  auto toB = [&](const Entry& e) {
    m_items.push_back(e);
    ++bCount;
    if (e.box.isValidExtents())
      b->box = unite(b->box, e.box);
  };
  for (size_t i = 0; i < gathered.size(); ++i) {
    const Entry& e = gathered[i];
    if (keys[i] <= median)
      aCount < limit ? toA(e) : toB(e);
    else
      bCount < limit ? toB(e) : toA(e);
  }
  a->count.store(aCount);
  b->count.store(bCount);
  // Null marks the slot behind A's run as free, so A can later take one more item in place. Slots
  // further on keep stale entries, which insertLocked treats as occupied.
  if (aCount < count)
    m_items[first + aCount] = Entry{};
  // Halves are split again only after B's run is complete, since a nested split appends to the
  // same array. This arises for oversized leaves, which buildNode leaves when no cut has a usable
  // cost, for example when every box has zero area.
  if (aCount > kLeafSize)
    splitLeaf(*a, nullptr);
  if (bCount > kLeafSize)
    splitLeaf(*b, nullptr);
  leaf.makeInner(std::move(a), std::move(b));
}

// Stops at the first node whose new box still fits its old one within the tolerance, because the
// ancestors were already fitted to the old box.
void KvGsBVHTree::refit(KvGsBVHNode* node) {
  while (node) {
    const KvGeExtents3d old = node->box;
    if (!node->isLeaf())
      node->box = unite(node->left->box, node->right->box);
    if (within(node->box, old))
      return;
    node = node->parent;
  }
}

bool KvGsBVHTree::remove(KvSiEntity* item) {
  KvMutexPtrAutoLock tree(&m_treeLock);
  if (!item)
    return false;
  // The box the item was placed by: its extents now may have grown beyond every box of the tree.
  const auto placed = m_placedBox.find(item);
  const KvGeExtents3d box = placed != m_placedBox.end() ? placed->second : boxOf(item);
  uint32_t index = 0;
  KvGsBVHNode* leaf = findLeaf(item, box, index);
  if (!leaf)
    return false;
  const uint32_t last = leaf->first.load() + leaf->count.load() - 1;
  // The hole is swapped to the end of the run, so live entries stay contiguous and insertLocked
  // can reuse the slot. Removing slot 5 from run 4 to 7 moves entry 7 to 5 and leaves 7 null.
  m_items[index] = Entry{};
  std::swap(m_items[index], m_items[last]);
  if (last + 1 == m_items.size())
    m_items.pop_back();
  leaf->count.fetch_sub(1);
  if (placed != m_placedBox.end())
    m_placedBox.erase(placed);
  if (leaf->count.load() == 0) {
    KvMutexPtrAutoLock structure(&m_structureLock);
    markRemoved(*leaf);
  }
  return true;
}

// Sibling boxes may overlap, so every live branch that could hold the box is searched, breadth
// first. The tolerance matches refit's, which may leave an ancestor slightly too small. index is
// set only on success.
KvGsBVHNode* KvGsBVHTree::findLeaf(const KvSiEntity* item, const KvGeExtents3d& box, uint32_t& index) const {
  const double t = tolerance();
  auto holds = [&](const KvGsBVHNode& node) {
    for (int a = 0; a < 3; ++a) {
      if (box.minPoint()[a] + t < node.box.minPoint()[a] || box.maxPoint()[a] - t > node.box.maxPoint()[a])
        return false;
    }
    return true;
  };
  std::deque<KvGsBVHNode*> pending;
  if (m_root && !m_root->removed)
    pending.push_back(m_root.get());
  while (!pending.empty()) {
    KvGsBVHNode* node = pending.front();
    pending.pop_front();
    if (!holds(*node))
      continue;
    if (node->isLeaf()) {
      const uint32_t first = node->first.load();
      const uint32_t end = first + node->count.load();
      if (end > m_items.size())
        return nullptr;
      for (uint32_t i = first; i < end; ++i) {
        if (m_items[i].item == item) {
          index = i;
          return node;
        }
      }
      continue;
    }
    for (KvGsBVHNode* child : {node->left.get(), node->right.get()}) {
      if (!child->removed)
        pending.push_back(child);
    }
  }
  return nullptr;
}

void KvGsBVHTree::markRemoved(KvGsBVHNode& leaf) {
  std::vector<KvGsBVHNode*> below{&leaf};
  while (!below.empty()) {
    KvGsBVHNode* node = below.back();
    below.pop_back();
    node->removed = 1;
    if (node->left)
      below.push_back(node->left.get());
    if (node->right)
      below.push_back(node->right.get());
  }
  // A parent counts as removed only when both children are. Once a flag stays unchanged, nothing
  // above can change either.
  for (KvGsBVHNode* parent = leaf.parent; parent; parent = parent->parent) {
    const uint8_t removed = parent->left->removed && parent->right->removed ? 1 : 0;
    if (parent->removed == removed)
      return;
    parent->removed = removed;
  }
}
