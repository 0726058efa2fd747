/*
 * Hands out, splits and merges ranges whose nodes sit in one table and refer to each other by
 * index, because the table can move when reserve() grows it. A node is either in the
 * address-ordered range list or in the list of spare nodes, and both use the same next field.
 * alloc() and extend() take spare nodes without checking for one, so reserve() has to run first.
 * free() returns the nodes that merging makes redundant.
 */
#include "renderer/storage/KvTrRangeAllocator.h"

#include <algorithm>

#include "kvbase/rx/basics/KvAllocator.h"
#include "renderer/storage/KvTrPoolMemory.h"

KvTrRangeAllocator::~KvTrRangeAllocator() { clear(); }

void KvTrRangeAllocator::clear() {
  kvrxFree(m_nodes);
  m_nodes = nullptr;
  m_count = m_freeCount = m_live = m_dirty = 0;
  m_freeHead = m_head = m_tail = m_rover = kKvTrNone;
}

void KvTrRangeAllocator::reserve(uint32_t count) {
  if (m_freeCount >= count)
    return;
  // At least a whole step is added: with 5 spare nodes and 7 wanted, 2 are missing but 2048 are
  // added at the initial step.
  uint32_t added = std::max(m_step, count - m_freeCount);
  const bool first = !m_nodes;
  m_nodes = static_cast<KvTrRangeNode*>(GlPool::reallocOrThrow(m_nodes, size_t{m_count + added} * sizeof(KvTrRangeNode),
                                                               size_t{m_count} * sizeof(KvTrRangeNode)));
  // The new nodes go to the front of the free list in address order.
  for (uint32_t i = 0; i < added; ++i)
    m_nodes[m_count + i] = {0, 0, kKvTrNone, i + 1 < added ? m_count + i + 1 : m_freeHead};
  m_freeHead = m_count;
  m_freeCount += added;
  m_count += added;
  m_step = std::min(m_step * m_factor, m_cap);
  m_dirty = first ? kKvTrDirtyNewMemory : kKvTrDirtyReallocated;
}

// Precondition: a spare node exists, since m_freeHead is used as an index unchecked. The table
// never moves here.
uint32_t KvTrRangeAllocator::takeNode() {
  const uint32_t index = m_freeHead;
  m_freeHead = m_nodes[index].next;
  --m_freeCount;
  ++m_live;
  m_dirty |= kKvTrDirtyAdded;
  return index;
}

void KvTrRangeAllocator::giveNode(uint32_t index) {
  m_nodes[index] = {0, 0, kKvTrNone, m_freeHead};
  m_freeHead = index;
  ++m_freeCount;
  --m_live;
  m_dirty |= kKvTrDirtyRemoved;
}

void KvTrRangeAllocator::reset(uint32_t capacity) {
  if (!capacity) {
    clear();
    return;
  }
  // The new node table is allocated before the old one goes, so that a failure changes nothing.
  const uint32_t step = m_step;
  auto* nodes = static_cast<KvTrRangeNode*>(GlPool::allocOrThrow(size_t{step} * sizeof(KvTrRangeNode)));
  clear();
  m_nodes = nodes;
  for (uint32_t i = 0; i < step; ++i)
    m_nodes[i] = {0, 0, kKvTrNone, i + 1 < step ? i + 1 : kKvTrNone};
  m_count = m_freeCount = step;
  m_freeHead = 0;
  // clear() leaves the step alone, so each reset to a nonzero capacity allocates a larger table,
  // up to m_cap.
  m_step = std::min(m_step * m_factor, m_cap);
  m_dirty = kKvTrDirtyNewMemory;
  const uint32_t index = takeNode();
  m_nodes[index] = {0, -static_cast<int32_t>(capacity), kKvTrNone, kKvTrNone};
  m_head = m_tail = index;
}

bool KvTrRangeAllocator::fits(uint32_t count) const { return isFreeWith(m_rover, count) || isFreeWith(m_tail, count); }

// The front stays in use under the old node and the rest becomes a free node behind it: a free
// range at 0 of size -100 split for 30 gives 30 at 0 and -70 at 30.
uint32_t KvTrRangeAllocator::split(uint32_t index, uint32_t count) {
  const uint32_t rest = takeNode();
  KvTrRangeNode& range = m_nodes[index];
  m_nodes[rest] = {range.start + count, range.size + static_cast<int32_t>(count), index, range.next};
  if (range.next != kKvTrNone)
    m_nodes[range.next].previous = rest;
  else
    m_tail = rest;
  range.next = rest;
  range.size = static_cast<int32_t>(count);
  return rest;
}

uint32_t KvTrRangeAllocator::alloc(uint32_t count) {
  if (count == 0)
    return kKvTrNone;
  for (uint32_t candidate : {m_rover, m_tail}) {
    if (!isFreeWith(candidate, count))
      continue;
    const bool fromRover = candidate == m_rover;
    // An exact fit only flips the sign and needs no spare node.
    if (m_nodes[candidate].size == -static_cast<int32_t>(count)) {
      m_nodes[candidate].size = static_cast<int32_t>(count);
      if (fromRover)
        m_rover = kKvTrNone;
      return candidate;
    }
    // If the candidate was the tail, split() has already moved m_tail to the rest; only the rover
    // is left to update.
    const uint32_t rest = split(candidate, count);
    if (fromRover)
      m_rover = rest;
    return candidate;
  }
  return kKvTrNone;
}

void KvTrRangeAllocator::merge(uint32_t first, uint32_t second) {
  KvTrRangeNode& a = m_nodes[first];
  const KvTrRangeNode b = m_nodes[second];
  a.size += b.size;
  a.next = b.next;
  if (b.next != kKvTrNone)
    m_nodes[b.next].previous = first;
  else
    m_tail = first;
  if (m_rover == second)
    m_rover = first;
  giveNode(second);
}

// Sizes of 0 or less mark spare nodes and free ranges, so a repeated free changes nothing as long
// as the node has not been reused.
void KvTrRangeAllocator::free(uint32_t index) {
  if (index >= m_count || m_nodes[index].size <= 0)
    return;
  m_nodes[index].size = -m_nodes[index].size;
  m_rover = index;
  // The next neighbour merges first, while this node still exists; merging into the previous one
  // gives it back. Freeing 20 places between free ranges of 10 and 70 makes -90, then -100 in the
  // first node.
  const uint32_t next = m_nodes[index].next;
  if (next != kKvTrNone && m_nodes[next].size < 0)
    merge(index, next);
  const uint32_t previous = m_nodes[index].previous;
  if (previous != kKvTrNone && m_nodes[previous].size < 0) {
    m_rover = previous;
    merge(previous, index);
  }
}

void KvTrRangeAllocator::extend(uint32_t count) {
  if (m_tail != kKvTrNone && m_nodes[m_tail].size < 0) {
    // Free sizes are negative, so growing one subtracts: -20 extended by 50 becomes -70.
    m_nodes[m_tail].size -= static_cast<int32_t>(count);
    return;
  }
  const uint32_t index = takeNode();
  if (m_tail == kKvTrNone) {
    m_nodes[index] = {0, -static_cast<int32_t>(count), kKvTrNone, kKvTrNone};
    m_head = index;
  } else {
    const KvTrRangeNode& last = m_nodes[m_tail];
    // The tail is in use here, so its size is positive and start plus size is the first place
    // after it.
    m_nodes[index] = {last.start + static_cast<uint32_t>(last.size), -static_cast<int32_t>(count), m_tail, kKvTrNone};
    m_nodes[m_tail].next = index;
  }
  m_tail = index;
}
