// One cache tree of the shader collection: nodes found by option key and variable values, created and initialised
// through a responder on a miss, with a short recently-used list in front and a bound on the number of nodes.
//
// A node's text depends only on the options and variables its generation recorded, so a lookup is answered by any
// node of the same key whose recorded variables hold the asked values: a variable that no stage uses never makes a
// new node. When the tree holds more nodes than its capacity, the least recently used node that nothing holds is
// released.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "renderer/gl/shaders/KvTrVisScOptionKey.h"

class KvTrVisScShadersCollectionTree {
 public:
  class ObjectNode {
   public:
    explicit ObjectNode(const KvTrVisScOptionBits& key) : key(key) {}
    virtual ~ObjectNode() = default;
    ObjectNode(const ObjectNode&) = delete;
    ObjectNode& operator=(const ObjectNode&) = delete;

    // The key the node was made for, narrowed to the used options once it is initialised.
    KvTrVisScOptionBits key;
    KvTrVisScOptionBits usedOptions = KvTrVisScOptionBits::allOnes();
    KvTrVisScMaskBits usedVariables;
    // Holders that keep the node from being released to keep the tree in its bound: program nodes hold their
    // stage nodes, and a shader state holds the program it has bound.
    uint32_t holders = 0;
    // When the node was last found, in lookups of its tree.
    uint64_t lastUse = 0;
    // Set once the responder's initialisation returned; a node whose initialisation raised an error stays
    // uninitialised and answers only its own key and values.
    bool initialised = false;
  };

  // What a tree asks of its owner. Without one, the tree makes plain nodes and does nothing to initialise or
  // release them.
  class TreeInterface {
   public:
    virtual ~TreeInterface() = default;
    virtual std::unique_ptr<ObjectNode> createNode(const KvTrVisScOptionBits& key) = 0;
    virtual void initNode(ObjectNode& node, const KvTrVisScVariableValues& values) = 0;
    virtual void releaseNode(ObjectNode& node) = 0;
    virtual uint32_t recentlyUsedCapacity() const = 0;
    virtual bool moveToFront() const = 0;
  };

  // The most nodes a tree keeps before it releases the least recently used ones.
  static constexpr size_t kDefaultCapacity = 512;

  KvTrVisScShadersCollectionTree() = default;
  ~KvTrVisScShadersCollectionTree();
  KvTrVisScShadersCollectionTree(const KvTrVisScShadersCollectionTree&) = delete;
  KvTrVisScShadersCollectionTree& operator=(const KvTrVisScShadersCollectionTree&) = delete;

  // Attaching reads the recently-used capacity and the move-to-front flag from the responder.
  void attach(TreeInterface* responder);
  void setCapacity(size_t capacity) { m_capacity = capacity; }
  size_t capacity() const { return m_capacity; }

  // The node for the key and values, created and initialised on a miss. A node is stored before it is initialised,
  // so that one whose initialisation raised an error is found, not made again, by later lookups.
  ObjectNode* lookup(const KvTrVisScOptionBits& key, const KvTrVisScVariableValues& values);
  // Releases every node and empties the tree.
  void clear();
  // Releases least recently used nodes that nothing holds until the tree is within its capacity.
  void trim();

  size_t size() const { return m_count; }
  size_t recentlyUsedSize() const { return m_recent.size(); }
  template <class Visit>
  void forEachNode(Visit visit) const {
    for (const auto& [key, byValues] : m_nodes) {
      for (const auto& [values, node] : byValues) {
        if (node)
          visit(*node);
      }
    }
  }

 private:
  using ByValues =
      std::unordered_map<KvTrVisScVariableValues, std::unique_ptr<ObjectNode>, KvTrVisScVariableValuesHash>;

  struct Recent {
    ObjectNode* node;
    KvTrVisScVariableValues values;
  };

  ObjectNode* probeRecent(const KvTrVisScOptionBits& key, const KvTrVisScVariableValues& values);
  static ObjectNode* findByUsedVariables(const ByValues& byValues, const KvTrVisScVariableValues& values);
  void remember(ObjectNode* node, const KvTrVisScVariableValues& values);
  void forget(ObjectNode* node);
  void release(ObjectNode& node);
  ObjectNode* found(ObjectNode* node);

  TreeInterface* m_responder = nullptr;
  std::unordered_map<KvTrVisScOptionBits, ByValues, KvTrVisScOptionBitsHash> m_nodes;
  std::vector<Recent> m_recent;
  uint32_t m_recentCapacity = 0;
  bool m_moveToFront = false;
  size_t m_capacity = kDefaultCapacity;
  size_t m_count = 0;
  uint64_t m_clock = 0;
};
