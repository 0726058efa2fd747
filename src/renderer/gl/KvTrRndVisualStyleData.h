// The nodes of render state that the render-state stack pushes and pops: a tree in which a node carries its id, its
// style kind (a render mode), whether applying it resets the transform state, child nodes and cached change sets.
// The renderer core fills the trees from visual styles; a change set is whatever its diff computes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

// The state changes from one render-state record to another; the renderer core derives its own.
class KvTrRndChangeSet {
 public:
  virtual ~KvTrRndChangeSet() = default;
};
using KvTrRndChangeSetRef = std::shared_ptr<KvTrRndChangeSet>;

class KvTrRndVisualStyleData;
using KvTrRndVisualStyleDataRef = std::shared_ptr<KvTrRndVisualStyleData>;

class KvTrRndVisualStyleData {
 public:
  static constexpr int kSlotCount = 6;
  // Slot 2 holds a sub-state applied once when a record of the node is pushed, slot 3 one applied when popped.
  static constexpr int kPushSlot = 2;
  static constexpr int kPopSlot = 3;
  static constexpr uint32_t kSearchAnyDepth = 0xFFFF;

  uint16_t flags = 0;
  uint16_t id = 0;
  uint32_t styleKind = 0;
  bool resetTransform = false;
  std::array<KvTrRndVisualStyleDataRef, kSlotCount> children;
  std::array<KvTrRndChangeSetRef, kSlotCount> buffers;

  // The node of that id in this node's tree (itself, its children and, with descendants, theirs to the depth).
  KvTrRndVisualStyleDataRef findNode(const KvTrRndVisualStyleDataRef& self, uint16_t nodeId,
                                     uint32_t depth = kSearchAnyDepth, bool descendants = true) const;
};

// The node that records start from before they are given one.
const KvTrRndVisualStyleDataRef& initDefaultRenderState();

// The packed render-mode record of a render mode 0-6: four flag bytes and a flat flag.
struct KvTrRndRenderModeFlags {
  uint8_t flags[4] = {0, 0, 0, 0};
  uint8_t flat = 0;
};
// Byte 0 for modes 1-6, byte 1 for mode 2, byte 2 for modes 2, 5 and 6, byte 3 for modes 3-6; flat for 3 and 5.
// Another mode leaves the record unchanged.
void makeRenderModeFlags(uint32_t mode, KvTrRndRenderModeFlags& record);
