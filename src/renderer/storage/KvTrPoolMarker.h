// The pool marker: for each draw pass the renderer core resets the markers of a model, marks the element handles of
// the visible entities in mark entries (bank x 2048 + mark index), and asks each marker to rebuild. The rebuild turns
// the marks into per-block draw data in the layout that OpenGL reads: draw lists for elements drawn once, indirect
// draw commands with per-instance values for elements drawn as instances, and attribute arrays for marks that carry
// an attribute. What one element contributes is the pool family's, through six virtual operations.
//
// Sections: commands and lists; policies; the marker base; the marker template and its rebuild.
#pragma once

#include <cassert>
#include <memory>
#include <span>
#include <vector>

#include "renderer/storage/KvTrElementHandle.h"
#include "renderer/storage/KvTrMarkSlotMap.h"

namespace GlPool {

// OpenGL's DrawArraysIndirectCommand and DrawElementsIndirectCommand, field for field.
struct ArraysIndirectCmd {
  uint32_t count;  // vertices per instance
  uint32_t instanceCount;
  uint32_t first;
  uint32_t baseInstance;
};
static_assert(sizeof(ArraysIndirectCmd) == 16);

struct ElementsIndirectCmd {
  uint32_t count;  // indices per instance
  uint32_t instanceCount;
  uint32_t firstIndex;
  int32_t baseVertex;
  uint32_t baseInstance;
};
static_assert(sizeof(ElementsIndirectCmd) == 20);

// The draw list of one block and mark entry: up to five parallel u32 arrays carved back to back from one backing
// array. For index lists (one array, v indices per element) count and capacity are in indices, else in elements.
struct MarkBuffer {
  static constexpr int kMaxViews = 5;

  uint32_t* views[kMaxViews] = {};
  uint32_t count = 0;
  uint32_t capacity = 0;
  std::vector<uint32_t> backing;

  // Appends one element's row: value i goes to array i.
  template <size_t N>
  void append(const uint32_t (&row)[N]) {
    for (size_t i = 0; i < N; ++i)
      views[i][count] = row[i];
    ++count;
  }
  // Appends `n` consecutive vertex indices from `first` to an index list.
  void appendIndices(uint32_t first, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k)
      views[0][count++] = first + k;
  }
};

template <class Cmd, int kValueArrays>
struct IndirectCmdList {
  uint32_t cmdCount = 0;
  uint32_t instanceTotal = 0;
  std::vector<Cmd> commands;
  std::vector<uint32_t> values[kValueArrays];  // per command
  std::vector<uint32_t> instanceValues;        // per instance, in command order

  // Appends a command for `instances` instances starting at the list's instance total, with its per-command values.
  void append(Cmd command, uint32_t instances, const uint32_t (&perCommand)[kValueArrays]) {
    command.instanceCount = instances;
    command.baseInstance = instanceTotal;
    commands[cmdCount] = command;
    for (int i = 0; i < kValueArrays; ++i)
      values[i][cmdCount] = perCommand[i];
    ++cmdCount;
    instanceTotal += instances;
  }
};

// Mark policies: how many arrays a draw list has, and whether it is an index list of N vertices per element.
template <int N>
struct ActiveIndexMark {
  static constexpr int kArrays = 1;
  static constexpr uint32_t kVertices = N;
};
struct ActiveElementMark {
  static constexpr int kArrays = 3;  // first vertex, vertex count, parameter word
  static constexpr uint32_t kVertices = 0;
};
struct ActiveElementMarkBase {
  static constexpr int kArrays = 4;  // first index, index count, base vertex, parameter word
  static constexpr uint32_t kVertices = 0;
};
struct ActiveElementMarkBaseNormal {
  static constexpr int kArrays = 5;  // first index, index count, base vertex, parameter word, normal offset
  static constexpr uint32_t kVertices = 0;
};
struct ActiveElementMarkEx {
  static constexpr int kArrays = 4;  // first vertex (0), vertex count, row value, element number
  static constexpr uint32_t kVertices = 0;
};

// Indirect policies: the command record and the number of per-command value arrays.
template <class Cmd>
struct ActiveElementIndirectMark {
  using Command = Cmd;
  static constexpr int kValueArrays = 1;
};
template <class Cmd>
struct ActiveElementIndirectMarkEx {
  using Command = Cmd;
  static constexpr int kValueArrays = 2;
};

constexpr uint32_t kMarksPerBank = 2048;
// Mark lists reserve this many places when a mark arrives while they are empty; per-block arrays are sized in
// multiples of it.
constexpr uint32_t kMarkArrayQuantum = 1024;

// What the element storage and the renderer core do with every marker alike.
class MarkerBase {
 public:
  virtual ~MarkerBase() = default;
  virtual uint32_t entryCount() const = 0;
  virtual void resetMarks() = 0;
  virtual void markElement(uint32_t entry, uint32_t block, uint32_t element, uint32_t instanceValue,
                           uint32_t attribute) = 0;
  virtual void kvTrMfBuildMarkCommands() = 0;
  virtual void releaseMarkBuffers() = 0;
};

inline void kvTrMfResetMarks(MarkerBase& marker) { marker.resetMarks(); }
inline void kvTrMfReleaseMarkBuffers(MarkerBase& marker) { marker.releaseMarkBuffers(); }

// Sizes a per-block array by the rule of the command arrays.
template <class T>
void fitArray(std::vector<T>& array, size_t need) {
  kvTrMfFitCommandArray(array, need);
}

template <class MarkPolicy, class IndirectPolicy, int kBanks>
class GlPoolMarker : public MarkerBase {
 public:
  using Command = typename IndirectPolicy::Command;
  using CmdList = IndirectCmdList<Command, IndirectPolicy::kValueArrays>;
  static constexpr uint32_t kEntries = kBanks * kMarksPerBank;

  struct IndexMark {
    uint32_t block, element;
  };
  struct AttributedIndexMark {
    uint32_t block, element, attribute;
  };
  struct InstanceMark {
    uint32_t block, element, instanceValue;
  };
  struct AttributedInstanceMark {
    uint32_t block, element, instanceValue, attribute;
  };

  // The lists of an entry that has received marks at least once; entries that never did read as empty.
  struct EntryLists {
    std::vector<MarkBuffer> drawLists;
    std::vector<CmdList> cmdLists;
    std::vector<uint32_t> indexMarksPerBlock;
    std::vector<uint32_t> instanceMarksPerBlock;
    std::vector<IndexMark> indexMarks;
    std::vector<AttributedIndexMark> attributedIndexMarks;
    std::vector<InstanceMark> instanceMarks;
    std::vector<AttributedInstanceMark> attributedInstanceMarks;
    std::vector<uint32_t> vertexAttributes;
    std::vector<uint32_t> vertexAttributeBase;
    std::vector<uint32_t> instanceAttributes;
    std::vector<uint32_t> instanceAttributeBase;
  };

  struct MarkEntry {
    uint32_t blockCount = 0;
    uint8_t hasIndexMarks = 0;
    uint8_t hasInstanceMarks = 0;
    std::unique_ptr<EntryLists> lists;
  };

  GlPoolMarker() : m_entries(std::make_unique<MarkEntry[]>(kEntries)) {}
  ~GlPoolMarker() override = default;

  // The pool family's part.
  virtual void appendMarked(MarkBuffer& list, uint32_t element, uint32_t block) = 0;
  virtual void appendIndirectCmd(CmdList& list, uint32_t element, uint32_t instanceCount, uint32_t block) = 0;
  virtual uint32_t blockCount() const = 0;
  virtual uint32_t blockOf(const KvTrElementHandle& handle) const = 0;
  virtual uint32_t blockCapacity(uint32_t block) const = 0;
  virtual bool fixedVertexCount(uint32_t& n) const = 0;

  uint32_t entryCount() const override { return kEntries; }
  void resetMarks() override;
  void markElement(uint32_t entry, uint32_t block, uint32_t element, uint32_t instanceValue,
                   uint32_t attribute) override;
  void kvTrMfBuildMarkCommands() override;
  void releaseMarkBuffers() override;

  // What the metafile reader reads, per entry and block; an entry or block without marks reads as empty lists.
  const MarkEntry& entry(uint32_t index) const { return m_entries[index]; }
  const MarkBuffer& drawList(uint32_t entry, uint32_t block) const {
    const EntryLists* l = m_entries[entry].lists.get();
    return l && block < l->drawLists.size() ? l->drawLists[block] : s_emptyDrawList;
  }
  const CmdList& cmdList(uint32_t entry, uint32_t block) const {
    const EntryLists* l = m_entries[entry].lists.get();
    return l && block < l->cmdLists.size() ? l->cmdLists[block] : s_emptyCmdList;
  }
  std::span<const uint32_t> vertexAttributes(uint32_t entry, uint32_t block) const;
  std::span<const uint32_t> instanceAttributes(uint32_t entry, uint32_t block) const;

 private:
  EntryLists& listsOf(MarkEntry& e);
  void buildDrawLists(MarkEntry& e);
  void buildInstances(MarkEntry& e);
  KvTrMarkSlotMap& countMap(uint32_t block);

  std::unique_ptr<MarkEntry[]> m_entries;
  std::vector<uint32_t> m_blockBases;
  std::vector<std::unique_ptr<KvTrMarkSlotMap>> m_countMaps;

  static inline const MarkBuffer s_emptyDrawList{};
  static inline const CmdList s_emptyCmdList{};
};

template <class M, class I, int B>
typename GlPoolMarker<M, I, B>::EntryLists& GlPoolMarker<M, I, B>::listsOf(MarkEntry& e) {
  if (!e.lists) {
    e.lists = std::make_unique<EntryLists>();
    e.lists->drawLists.resize(e.blockCount);
    e.lists->cmdLists.resize(e.blockCount);
    e.lists->indexMarksPerBlock.resize(e.blockCount);
    e.lists->instanceMarksPerBlock.resize(e.blockCount);
  }
  return *e.lists;
}

template <class M, class I, int B>
void GlPoolMarker<M, I, B>::resetMarks() {
  const uint32_t n = blockCount();
  for (uint32_t i = 0; i < kEntries; ++i) {
    MarkEntry& e = m_entries[i];
    e.hasIndexMarks = e.hasInstanceMarks = 0;
    e.blockCount = n;
    EntryLists* l = e.lists.get();
    if (!l)
      continue;
    if (l->drawLists.size() < n) {
      l->drawLists.resize(n);
      l->cmdLists.resize(n);
    }
    if (l->indexMarksPerBlock.size() < n) {
      l->indexMarksPerBlock.resize(n);
      l->instanceMarksPerBlock.resize(n);
    }
    for (uint32_t b = 0; b < n; ++b) {
      l->drawLists[b].count = 0;
      l->cmdLists[b].cmdCount = 0;
      l->cmdLists[b].instanceTotal = 0;
      l->indexMarksPerBlock[b] = 0;
      l->instanceMarksPerBlock[b] = 0;
    }
    // Marks left from a pass that was never rebuilt name elements that may be gone by now.
    l->indexMarks.clear();
    l->attributedIndexMarks.clear();
    l->instanceMarks.clear();
    l->attributedInstanceMarks.clear();
  }
}

template <class List, class Mark>
void appendMark(List& list, const Mark& mark) {
  if (list.empty() && list.capacity() < kMarkArrayQuantum)
    list.reserve(kMarkArrayQuantum);
  list.push_back(mark);
}

template <class M, class I, int B>
void GlPoolMarker<M, I, B>::markElement(uint32_t entry, uint32_t block, uint32_t element, uint32_t instanceValue,
                                        uint32_t attribute) {
  if (entry >= kEntries)
    return;
  MarkEntry& e = m_entries[entry];
  // The per-block lists cover the blocks counted at the last reset; a larger block number would write past them.
  assert(block < e.blockCount);
  if (block >= e.blockCount)
    return;
  EntryLists& l = listsOf(e);
  if (instanceValue != kKvTrNone) {
    if (attribute != kKvTrNone)
      appendMark(l.attributedInstanceMarks, AttributedInstanceMark{block, element, instanceValue, attribute});
    else
      appendMark(l.instanceMarks, InstanceMark{block, element, instanceValue});
    ++l.instanceMarksPerBlock[block];
    e.hasInstanceMarks = 1;
  } else {
    if (attribute != kKvTrNone)
      appendMark(l.attributedIndexMarks, AttributedIndexMark{block, element, attribute});
    else
      appendMark(l.indexMarks, IndexMark{block, element});
    ++l.indexMarksPerBlock[block];
    e.hasIndexMarks = 1;
  }
}

template <class M, class I, int B>
void GlPoolMarker<M, I, B>::kvTrMfBuildMarkCommands() {
  for (uint32_t i = 0; i < kEntries; ++i) {
    MarkEntry& e = m_entries[i];
    if (e.hasIndexMarks)
      buildDrawLists(e);
    if (e.hasInstanceMarks)
      buildInstances(e);
  }
}

template <class M, class I, int B>
void GlPoolMarker<M, I, B>::buildDrawLists(MarkEntry& e) {
  EntryLists& l = *e.lists;
  constexpr uint32_t v = M::kVertices;
  for (uint32_t b = 0; b < e.blockCount; ++b) {
    const uint32_t m = l.indexMarksPerBlock[b];
    if (!m)
      continue;
    MarkBuffer& list = l.drawLists[b];
    const uint32_t perArray = v ? v * m : m;
    fitArray(list.backing, size_t{perArray} * M::kArrays);
    for (int a = 0; a < M::kArrays; ++a)
      list.views[a] = list.backing.data() + static_cast<size_t>(a) * perArray;
    list.count = 0;
    list.capacity = perArray;
  }
  // Plain marks come first in each block's list, then the attributed ones, each kind in arrival order.
  for (const IndexMark& mark : l.indexMarks)
    appendMarked(l.drawLists[mark.block], mark.element, mark.block);
  l.indexMarks.clear();
  if (l.attributedIndexMarks.empty())
    return;

  uint32_t n = 1;
  const bool fixed = fixedVertexCount(n);
  m_blockBases.resize(e.blockCount);
  l.vertexAttributeBase.resize(e.blockCount);
  uint32_t total = 0;
  for (uint32_t b = 0; b < e.blockCount; ++b) {
    l.vertexAttributeBase[b] = m_blockBases[b] = total;
    total += (fixed ? blockCapacity(b) : l.indexMarksPerBlock[b]) * n;
  }
  l.vertexAttributes.resize(total);
  if (!fixed) {
    // Elements of variable size have one attribute per draw-list entry: the plain marks already in the list have
    // none.
    for (uint32_t b = 0; b < e.blockCount; ++b)
      for (uint32_t k = 0; k < l.drawLists[b].count; ++k)
        l.vertexAttributes[m_blockBases[b] + k] = kKvTrNone;
  }
  for (const AttributedIndexMark& mark : l.attributedIndexMarks) {
    MarkBuffer& list = l.drawLists[mark.block];
    const uint32_t position =
        fixed ? m_blockBases[mark.block] + mark.element * n : m_blockBases[mark.block] + list.count;
    appendMarked(list, mark.element, mark.block);
    if (fixed && mark.element >= blockCapacity(mark.block))
      continue;
    for (uint32_t k = 0; k < n; ++k)
      l.vertexAttributes[position + k] = mark.attribute;
  }
  l.attributedIndexMarks.clear();
}

template <class M, class I, int B>
KvTrMarkSlotMap& GlPoolMarker<M, I, B>::countMap(uint32_t block) {
  std::unique_ptr<KvTrMarkSlotMap>& map = m_countMaps[block];
  if (!map) {
    map = std::make_unique<KvTrMarkSlotMap>();
    map->maxLoad = KvTrMarkSlotMap::kMaxLoad125;
    kvTrMarkSlotMapRehash(*map, 2);
  } else {
    map->empty();
  }
  return *map;
}

template <class M, class I, int B>
void GlPoolMarker<M, I, B>::buildInstances(MarkEntry& e) {
  EntryLists& l = *e.lists;
  if (m_countMaps.size() < e.blockCount)
    m_countMaps.resize(e.blockCount);
  for (uint32_t b = 0; b < e.blockCount; ++b) {
    KvTrMarkSlotMap& map = countMap(b);
    const auto w = static_cast<uint32_t>((uint64_t{KvTrMarkSlotMap::kMaxLoad125} * blockCapacity(b)) >> 27);
    if (w >= map.mask)
      kvTrMarkSlotMapRehash(map, w + 2);
  }
  auto count = [&](uint32_t block, uint32_t element) {
    KvTrMarkSlotMap& map = *m_countMaps[block];
    map.growForInsert();
    ++map.valueOf(element);
  };
  for (const InstanceMark& mark : l.instanceMarks)
    count(mark.block, mark.element);
  for (const AttributedInstanceMark& mark : l.attributedInstanceMarks)
    count(mark.block, mark.element);

  for (uint32_t b = 0; b < e.blockCount; ++b) {
    const uint32_t instances = l.instanceMarksPerBlock[b];
    if (!instances)
      continue;
    KvTrMarkSlotMap& map = *m_countMaps[b];
    CmdList& list = l.cmdLists[b];
    const uint32_t d = map.entryCount;
    if (d) {
      kvTrMfFitCommandArray(list.commands, d);
      for (auto& values : list.values)
        fitArray(values, d);
      fitArray(list.instanceValues, instances);
    }
    uint32_t position = 0;
    for (uint32_t k = map.lowestOccupied; k < map.bucketCount; ++k) {
      KvTrMarkSlotBucket& bucket = map.buckets[k];
      if (bucket.next < 0)
        continue;
      appendIndirectCmd(list, bucket.key, bucket.value, b);
      const uint32_t n = bucket.value;
      bucket.value = position;
      position += n;
    }
  }

  const bool attributed = !l.attributedInstanceMarks.empty();
  if (attributed) {
    l.instanceAttributeBase.resize(e.blockCount);
    uint32_t total = 0;
    for (uint32_t b = 0; b < e.blockCount; ++b) {
      l.instanceAttributeBase[b] = total;
      total += l.instanceMarksPerBlock[b];
    }
    l.instanceAttributes.resize(total);
  }
  auto scatter = [&](uint32_t block, uint32_t element, uint32_t instanceValue, uint32_t attribute) {
    uint32_t& next = m_countMaps[block]->valueOf(element);
    l.cmdLists[block].instanceValues[next] = instanceValue;
    if (attributed)
      l.instanceAttributes[l.instanceAttributeBase[block] + next] = attribute;
    ++next;
  };
  for (const InstanceMark& mark : l.instanceMarks)
    scatter(mark.block, mark.element, mark.instanceValue, kKvTrNone);
  for (const AttributedInstanceMark& mark : l.attributedInstanceMarks)
    scatter(mark.block, mark.element, mark.instanceValue, mark.attribute);
  l.instanceMarks.clear();
  l.attributedInstanceMarks.clear();
}

template <class M, class I, int B>
void GlPoolMarker<M, I, B>::releaseMarkBuffers() {
  for (uint32_t i = 0; i < kEntries; ++i) {
    EntryLists* l = m_entries[i].lists.get();
    if (!l)
      continue;
    l->drawLists = {};
    l->cmdLists = {};
    // The pools are emptied with the lists: marks not yet rebuilt name elements that are gone, and a mark before
    // the next reset finds no block to go to.
    l->indexMarks.clear();
    l->attributedIndexMarks.clear();
    l->instanceMarks.clear();
    l->attributedInstanceMarks.clear();
    m_entries[i].blockCount = 0;
    m_entries[i].hasIndexMarks = m_entries[i].hasInstanceMarks = 0;
  }
}

template <class M, class I, int B>
std::span<const uint32_t> GlPoolMarker<M, I, B>::vertexAttributes(uint32_t entry, uint32_t block) const {
  const EntryLists* l = m_entries[entry].lists.get();
  if (!l || block >= l->vertexAttributeBase.size())
    return {};
  uint32_t n = 1;
  const bool fixed = fixedVertexCount(n);
  const size_t length = size_t{fixed ? blockCapacity(block) : l->indexMarksPerBlock[block]} * n;
  const size_t start = l->vertexAttributeBase[block];
  if (start + length > l->vertexAttributes.size())
    return {};
  return {l->vertexAttributes.data() + start, length};
}

template <class M, class I, int B>
std::span<const uint32_t> GlPoolMarker<M, I, B>::instanceAttributes(uint32_t entry, uint32_t block) const {
  const EntryLists* l = m_entries[entry].lists.get();
  if (!l || block >= l->instanceAttributeBase.size())
    return {};
  const size_t start = l->instanceAttributeBase[block];
  const size_t length = l->instanceMarksPerBlock[block];
  if (start + length > l->instanceAttributes.size())
    return {};
  return {l->instanceAttributes.data() + start, length};
}

}  // namespace GlPool
