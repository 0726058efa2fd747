/*
 * Answers lookups from a two-level map, option key first and variable values second, after probing
 * a short list of recent nodes. When both miss, the responder makes a node, which is stored and
 * counted before it is initialised. A node from the map or newly made is then offered to the
 * recent list, and the tree is trimmed before the pointer is returned. The map owns the nodes and
 * the recent list only points at them, so entries must go before their node does.
 */
#include "renderer/gl/shaders/KvTrVisScShadersCollectionTree.h"

#include <algorithm>

namespace {

// Both map levels start with eight buckets and grow past one entry per bucket.
constexpr size_t kInitialBuckets = 8;
constexpr float kMaxLoadFactor = 1.0f;

// Marks a node as held for the length of a scope, so that trimming the tree cannot release it.
class HoldScope {
 public:
  explicit HoldScope(KvTrVisScShadersCollectionTree::ObjectNode& node) : m_node(node) { ++m_node.holders; }
  ~HoldScope() { --m_node.holders; }
  HoldScope(const HoldScope&) = delete;
  HoldScope& operator=(const HoldScope&) = delete;

 private:
  KvTrVisScShadersCollectionTree::ObjectNode& m_node;
};

}  // namespace

KvTrVisScShadersCollectionTree::~KvTrVisScShadersCollectionTree() {
  // The owner clears the tree while its responder can still release; what is left is only memory.
  m_recent.clear();
  m_nodes.clear();
}

void KvTrVisScShadersCollectionTree::attach(TreeInterface* responder) {
  m_responder = responder;
  m_recentCapacity = responder ? responder->recentlyUsedCapacity() : 0;
  m_moveToFront = responder ? responder->moveToFront() : false;
  if (m_recent.size() > m_recentCapacity)
    m_recent.resize(m_recentCapacity);
}

KvTrVisScShadersCollectionTree::ObjectNode* KvTrVisScShadersCollectionTree::lookup(
    const KvTrVisScOptionBits& key, const KvTrVisScVariableValues& values) {
  if (ObjectNode* node = probeRecent(key, values))
    return found(node);

  // The map is keyed by the full asked key, not the narrowed one. Keys that differ only in unused
  // options therefore share a node through the recent list alone.
  auto [slot, isNewKey] = m_nodes.try_emplace(key);
  ByValues& byValues = slot->second;
  if (isNewKey) {
    byValues.max_load_factor(kMaxLoadFactor);
    byValues.rehash(kInitialBuckets);
  }
  ObjectNode* node = nullptr;
  auto exact = byValues.find(values);
  // An exact entry is returned even when uninitialised, so a failed initialisation is not run
  // again for the same key and values.
  if (exact != byValues.end() && exact->second) {
    node = exact->second.get();
  } else if (ObjectNode* shared = findByUsedVariables(byValues, values)) {
    node = shared;
  } else {
    std::unique_ptr<ObjectNode> made = m_responder ? m_responder->createNode(key) : std::make_unique<ObjectNode>(key);
    node = made.get();
    byValues[values] = std::move(made);
    ++m_count;
    HoldScope hold(*node);
    node->lastUse = ++m_clock;
    if (m_responder)
      m_responder->initNode(*node, values);
    node->initialised = true;
  }
  remember(node, values);
  // trim() goes by lastUse, which found() renews only afterwards. Without this hold, a node just
  // found with an old stamp could be released before it is returned.
  HoldScope hold(*node);
  trim();
  return found(node);
}

KvTrVisScShadersCollectionTree::ObjectNode* KvTrVisScShadersCollectionTree::found(ObjectNode* node) {
  node->lastUse = ++m_clock;
  return node;
}

KvTrVisScShadersCollectionTree::ObjectNode* KvTrVisScShadersCollectionTree::probeRecent(
    const KvTrVisScOptionBits& key, const KvTrVisScVariableValues& values) {
  for (size_t i = 0; i < m_recent.size(); ++i) {
    ObjectNode* node = m_recent[i].node;
    // With usedOptions 0101 and node key 0101, an asked key 0111 masks to 0101 and matches, while
    // 1001 masks to 0001 and does not.
    if ((key & node->usedOptions) == node->key && values.equalsIn(m_recent[i].values, node->usedVariables)) {
      if (m_moveToFront && i > 0) {
        Recent entry = std::move(m_recent[i]);
        m_recent.erase(m_recent.begin() + static_cast<std::ptrdiff_t>(i));
        m_recent.insert(m_recent.begin(), std::move(entry));
      }
      return node;
    }
  }
  return nullptr;
}

KvTrVisScShadersCollectionTree::ObjectNode* KvTrVisScShadersCollectionTree::findByUsedVariables(
    const ByValues& byValues, const KvTrVisScVariableValues& values) {
  for (const auto& [stored, node] : byValues) {
    if (node && node->initialised && values.equalsIn(stored, node->usedVariables))
      return node.get();
  }
  return nullptr;
}

void KvTrVisScShadersCollectionTree::remember(ObjectNode* node, const KvTrVisScVariableValues& values) {
  // Until initialisation returns, the recorded variables are not settled and cannot decide a
  // match.
  if (m_recentCapacity == 0 || !node->initialised)
    return;
  if (m_recent.size() < m_recentCapacity) {
    m_recent.insert(m_recent.begin(), Recent{node, values});
    return;
  }
  // Full: the last entry moves to the front and takes the new node.
  Recent last = std::move(m_recent.back());
  // At capacity 3, a list A, B, C becomes D, A, B when D is remembered.
  m_recent.pop_back();
  last.node = node;
  last.values = values;
  m_recent.insert(m_recent.begin(), std::move(last));
}

void KvTrVisScShadersCollectionTree::forget(ObjectNode* node) {
  std::erase_if(m_recent, [node](const Recent& entry) { return entry.node == node; });
}

void KvTrVisScShadersCollectionTree::release(ObjectNode& node) {
  // The recent list holds raw pointers, so its entries go before the caller destroys the node.
  forget(&node);
  if (m_responder)
    m_responder->releaseNode(node);
}

void KvTrVisScShadersCollectionTree::trim() {
  while (m_count > m_capacity) {
    ObjectNode* oldest = nullptr;
    forEachNode([&](ObjectNode& node) {
      if (node.holders == 0 && (!oldest || node.lastUse < oldest->lastUse))
        oldest = &node;
    });
    // With every node held, the tree stays above its capacity until a later trim.
    if (!oldest)
      return;
    release(*oldest);
    for (auto slot = m_nodes.begin(); slot != m_nodes.end(); ++slot) {
      ByValues& byValues = slot->second;
      // Searched by pointer because initialisation may have narrowed the node's key, which then no
      // longer equals the key of its map slot.
      auto entry = std::find_if(byValues.begin(), byValues.end(),
                                [oldest](const auto& pair) { return pair.second.get() == oldest; });
      if (entry == byValues.end())
        continue;
      byValues.erase(entry);
      if (byValues.empty())
        m_nodes.erase(slot);
      break;
    }
    --m_count;
  }
}

void KvTrVisScShadersCollectionTree::clear() {
  m_recent.clear();
  for (auto& [key, byValues] : m_nodes) {
    for (auto& [values, node] : byValues) {
      if (node && m_responder)
        m_responder->releaseNode(*node);
      node.reset();
    }
  }
  m_nodes.clear();
  m_count = 0;
}
