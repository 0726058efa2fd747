/*
 * Searches the state tree by id, holds the one default node that new records share, and turns a
 * render mode into its flags.
 */
#include "renderer/gl/KvTrRndVisualStyleData.h"

namespace {

KvTrRndVisualStyleDataRef findBelow(const KvTrRndVisualStyleData& node, uint16_t id, uint32_t depth, bool descendants) {
  for (const KvTrRndVisualStyleDataRef& child : node.children) {
    if (child && child->id == id)
      return child;
  }
  // The direct children are all tested before descending, so a child wins over a grandchild; depth
  // 0 still tests the children.
  if (!descendants || depth == 0)
    return nullptr;
  for (const KvTrRndVisualStyleDataRef& child : node.children) {
    if (!child)
      continue;
    if (KvTrRndVisualStyleDataRef found = findBelow(*child, id, depth - 1, descendants))
      return found;
  }
  return nullptr;
}

}  // namespace

KvTrRndVisualStyleDataRef KvTrRndVisualStyleData::findNode(const KvTrRndVisualStyleDataRef& self, uint16_t nodeId,
                                                           uint32_t depth, bool descendants) const {
  if (id == nodeId)
    return self;
  return findBelow(*this, nodeId, depth, descendants);
}

const KvTrRndVisualStyleDataRef& initDefaultRenderState() {
  static const KvTrRndVisualStyleDataRef s_default = std::make_shared<KvTrRndVisualStyleData>();
  return s_default;
}

void makeRenderModeFlags(uint32_t mode, KvTrRndRenderModeFlags& record) {
  if (mode > 6)
    return;
  // Mode 5 gives bytes 1, 0, 1, 1 and flat 1; mode 0 clears all five.
  record.flags[0] = mode >= 1;
  record.flags[1] = mode == 2;
  record.flags[2] = mode == 2 || mode == 5 || mode == 6;
  record.flags[3] = mode >= 3;
  record.flat = mode == 3 || mode == 5;
}
