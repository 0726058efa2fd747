// Places runs (ranges of consecutive places) inside one block or buffer. The ranges form a doubly linked list in
// address order that covers the block without gaps; a free range has a negative size. An allocation looks at two
// candidates only, the rover (the last range freed or the remainder of the last split) and the tail, so it is
// constant time. The owner's lock covers every call.
#pragma once

#include <cstdint>

#include "renderer/storage/KvTrElementHandle.h"

struct KvTrRangeNode {
  uint32_t start = 0;
  int32_t size = 0;  // magnitude: places; positive in use, negative free
  uint32_t previous = kKvTrNone;
  uint32_t next = kKvTrNone;  // also the link of a node in the node table's free list
};
static_assert(sizeof(KvTrRangeNode) == 16);

class KvTrRangeAllocator {
 public:
  KvTrRangeAllocator() = default;
  ~KvTrRangeAllocator();
  KvTrRangeAllocator(const KvTrRangeAllocator&) = delete;
  KvTrRangeAllocator& operator=(const KvTrRangeAllocator&) = delete;

  // One free range over `capacity` places (none for 0). Throws KvError 6, changing nothing, when memory runs out.
  void reset(uint32_t capacity);
  // No range and no node at all.
  void clear();
  // Makes sure that `count` more nodes can be taken without allocating: the owner calls it before it changes
  // anything, so that a later split cannot fail half-way.
  void reserve(uint32_t count);
  // Whether alloc(count) would succeed.
  bool fits(uint32_t count) const;
  // The node of a new range of `count` places (count > 0), or kKvTrNone; a split needs one reserved node.
  uint32_t alloc(uint32_t count);
  // Frees the range and merges it with free neighbours.
  void free(uint32_t node);
  // Adds `count` free places at the end: the free tail grows, or a free range is appended (one reserved node).
  void extend(uint32_t count);

  const KvTrRangeNode& node(uint32_t index) const { return m_nodes[index]; }
  uint32_t head() const { return m_head; }
  uint32_t tail() const { return m_tail; }
  uint32_t rover() const { return m_rover; }
  uint32_t liveNodes() const { return m_live; }
  uint32_t dirtyWord() const { return m_dirty; }

 private:
  bool isFreeWith(uint32_t index, uint32_t count) const {
    return index != kKvTrNone && m_nodes[index].size + static_cast<int64_t>(count) <= 0;
  }
  uint32_t takeNode();
  void giveNode(uint32_t index);
  uint32_t split(uint32_t index, uint32_t count);
  // Merges the free range `second` into the free range `first` just before it.
  void merge(uint32_t first, uint32_t second);

  uint32_t m_head = kKvTrNone;
  uint32_t m_tail = kKvTrNone;
  uint32_t m_rover = kKvTrNone;
  KvTrRangeNode* m_nodes = nullptr;
  uint32_t m_count = 0;
  uint32_t m_step = 2048;
  uint32_t m_factor = 2;
  uint32_t m_cap = 1048576;
  uint32_t m_freeHead = kKvTrNone;
  uint32_t m_freeCount = 0;
  uint32_t m_live = 0;
  uint32_t m_dirty = 0;
};
