// A set of item pointers found by a key that each item carries (a cache node by its drawable): open addressing with
// linear probing over one array of pointers, so an item costs its slot and nothing more, where a node-based map
// costs a heap block per entry and a bucket besides. A table reserved for a million cache nodes is 10 MB instead of 33
// MB.
//
// The plain version is a std::unordered_map from key to item; the tests run both through the same random inserts,
// replacements and erasures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// `keyOf(item)` answers the item's key, which stays the same while the item is in the table; keys are compared as
// pointers and never null.
template <class Item, const void* (*keyOf)(const Item*)>
class KvGsPointerTable {
 public:
  size_t size() const { return m_count; }
  size_t capacity() const { return m_slots.size(); }

  // The item of a key, or null.
  Item* find(const void* key) const {
    if (m_count == 0 || !key)
      return nullptr;
    for (size_t i = home(key);; i = nextSlot(i)) {
      Item* item = m_slots[i];
      if (!item)
        return nullptr;
      if (keyOf(item) == key)
        return item;
    }
  }

  // Puts the item in under its key; an item already there under that key is replaced.
  void insert(Item* item) {
    const void* key = keyOf(item);
    if (!key)
      return;
    if (m_count + 1 > maxCount(m_slots.size()))
      rehash(slotsFor(m_count < 8 ? 8 : m_count + m_count / 2));
    for (size_t i = home(key);; i = nextSlot(i)) {
      Item*& slot = m_slots[i];
      if (!slot) {
        slot = item;
        ++m_count;
        return;
      }
      if (keyOf(slot) == key) {
        slot = item;
        return;
      }
    }
  }

  // Takes out the item of a key; nothing when there is none.
  void erase(const void* key) {
    if (m_count == 0 || !key)
      return;
    size_t hole = home(key);
    while (m_slots[hole] && keyOf(m_slots[hole]) != key)
      hole = nextSlot(hole);
    if (!m_slots[hole])
      return;
    // Backward-shift deletion: each item after the hole in its probe run moves into the hole unless the hole lies
    // before its home, so that every item stays reachable from its home without markers of erased slots.
    for (size_t next = nextSlot(hole); m_slots[next]; next = nextSlot(next)) {
      const size_t wanted = home(keyOf(m_slots[next]));
      const bool homeInOpenRange = hole <= next ? (hole < wanted && wanted <= next) : (hole < wanted || wanted <= next);
      if (!homeInOpenRange) {
        m_slots[hole] = m_slots[next];
        hole = next;
      }
    }
    m_slots[hole] = nullptr;
    --m_count;
  }

  // Makes room for `count` items in all without growing on the way, and for a few more: the caller's count is
  // often that of a container's children, and the nodes of their layers come on top.
  void reserve(size_t count) {
    if (count > maxCount(m_slots.size()))
      rehash(slotsFor(count + count / 64 + 16));
  }

  // Visits every item, in no particular order.
  template <class Fn>
  void forEach(Fn&& fn) const {
    for (Item* item : m_slots)
      if (item)
        fn(item);
  }

 private:
  // At most four items in five slots: a probe run stays within a cache line or two of pointers, and the array of a
  // table that was reserved for its size costs 10.2 bytes an item.
  static size_t maxCount(size_t slots) { return slots / 5 * 4 + slots % 5 * 4 / 5; }
  static size_t slotsFor(size_t count) { return count / 4 * 5 + (count % 4 * 5 + 3) / 4 + 1; }

  // Fibonacci hashing scrambles the pointer's bits; the high half of the product with the slot count maps the
  // hash onto any count of slots, not only a power of two, so that a reserved table has the size it was asked for.
  size_t home(const void* key) const {
    const uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return size_t((unsigned __int128)hash * m_slots.size() >> 64);
  }
  size_t nextSlot(size_t i) const { return i + 1 == m_slots.size() ? 0 : i + 1; }

  void rehash(size_t slots) {
    std::vector<Item*> old(slots, nullptr);
    old.swap(m_slots);
    for (Item* item : old) {
      if (!item)
        continue;
      size_t i = home(keyOf(item));
      while (m_slots[i])
        i = nextSlot(i);
      m_slots[i] = item;
    }
  }

  std::vector<Item*> m_slots;
  size_t m_count = 0;
};
