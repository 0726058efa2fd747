/*
 * Runs the level-ordered stack: a push or pop detaches the records above its level, changes the
 * stack there and then relinks the detached ones. RewindOnExit guards both operations, so the
 * detached records return even when a diff or an apply throws. Either operation can also run a
 * child state of the node, which goes through pushState and popState again at the same level.
 * Records that the manager made move between the stack and a free list.
 */
#include "renderer/gl/KvTrRndRenderStateManager.h"

#include <algorithm>

namespace {

const KvTrRndVisualStyleData* nodeOf(const KvTrRndRenderStateManager::StateRecord* record) {
  return record ? record->node.get() : nullptr;
}

}  // namespace

// Puts the detached records back unless the operation finished and did so itself. When an exception passes, the
// record that the push linked is taken off again first, so the stack holds what it held before.
class KvTrRndRenderStateManager::RewindOnExit {
 public:
  RewindOnExit(KvTrRndRenderStateManager& manager, UndoRange& range) : m_manager(manager), m_range(range) {}
  ~RewindOnExit() {
    if (m_done)
      return;
    if (m_provisional && m_manager.m_top == m_provisional) {
      m_manager.m_top = m_provisional->link;
      if (m_provisional->flags & StateRecord::kManagerOwned)
        m_manager.recycle(m_provisional);
    }
    m_manager.rewind(m_range);
  }
  RewindOnExit(const RewindOnExit&) = delete;
  RewindOnExit& operator=(const RewindOnExit&) = delete;

  void setProvisional(StateRecord* record) { m_provisional = record; }
  void finish() {
    // Set before rewinding, so that an exception in rewind does not make the destructor rewind
    // again.
    m_done = true;
    m_manager.rewind(m_range);
  }

 private:
  KvTrRndRenderStateManager& m_manager;
  UndoRange& m_range;
  StateRecord* m_provisional = nullptr;
  bool m_done = false;
};

KvTrRndRenderStateManager::StateRecord::StateRecord(const KvTrRndVisualStyleDataRef& parent, int slot,
                                                    uint16_t recordLevel)
    : node(parent->children[slot]), changes(parent->buffers[slot]), level(recordLevel) {
  if (node) {
    nodeId = node->id;
    makeRenderModeFlags(node->styleKind, modeFlags);
  }
}

void assignStateSlotRef(KvTrRndVisualStyleData& node, int slot, const KvTrRndChangeSetRef& changes) {
  node.buffers[slot] = changes;
}

KvTrRndRenderStateManager::~KvTrRndRenderStateManager() {
  // Records that pushes took and no pop gave back are the manager's too.
  for (StateRecord* record = m_top; record && record != m_base;) {
    StateRecord* below = record->link;
    if (record->flags & StateRecord::kManagerOwned)
      delete record;
    record = below;
  }
  clearFreeRecords();
}

void KvTrRndRenderStateManager::clearFreeRecords() {
  while (m_free) {
    StateRecord* record = m_free;
    m_free = record->link;
    delete record;
  }
}

KvTrRndRenderStateManager::StateRecord* KvTrRndRenderStateManager::recordInEffect(uint16_t level) const {
  for (StateRecord* record = topRecord(); record; record = record->link) {
    if (record->level <= level)
      return record;
  }
  return nullptr;
}

KvTrRndRenderStateManager::StateRecord* KvTrRndRenderStateManager::takeRecord() {
  if (m_free) {
    StateRecord* record = m_free;
    m_free = record->link;
    record->link = nullptr;
    return record;
  }
  auto* record = new StateRecord();
  record->node = initDefaultRenderState();
  return record;
}

void KvTrRndRenderStateManager::recycle(StateRecord* record) {
  // Drops the shared references while the record waits in the free list; pushState overwrites the
  // level, id and mode flags, which are left as they were.
  record->node.reset();
  record->changes.reset();
  record->nestCount = 0;
  record->link = m_free;
  m_free = record;
}

bool KvTrRndRenderStateManager::wantsChild(const StateRecord& record, int slot) const {
  if (!record.node || !record.node->children[slot])
    return false;
  // Where records of the same nonzero id sit directly on each other, only the lowest runs the
  // child.
  return !record.link || record.nodeId == 0 || record.nodeId != record.link->nodeId;
}

KvTrRndRenderStateManager::UndoRange KvTrRndRenderStateManager::unwindAbove(uint16_t level) {
  UndoRange range;
  range.manager = this;
  StateRecord* top = topRecord();
  // Changes are taken back from the top down, since each set starts from the state below it. With
  // levels 1, 5 and 8, level 5 detaches only 8; the base stays whatever its level.
  while (top && top != m_base && top->level > level) {
    applyRenderState(top->changes, false);
    range.detached.push_back(top);
    top = top->link;
  }
  m_top = top;
  range.nodeBelow = top ? top->node : nullptr;
  return range;
}

void KvTrRndRenderStateManager::rewind(UndoRange& range) {
  // With levels 1, 5 and 8, a push at 3 puts 5 back first, with a new diff if record 3 brought
  // another node, and then 8 with its old changes.
  const KvTrRndVisualStyleData* oldBelow = range.nodeBelow.get();
  for (auto it = range.detached.rbegin(); it != range.detached.rend(); ++it) {
    StateRecord* record = *it;
    StateRecord* below = topRecord();
    record->link = below;
    // Only the lowest record can find another state below it; the others sit on the records they sat on.
    if (nodeOf(below) != oldBelow)
      record->changes = diffRenderState(below, *record);
    oldBelow = record->node.get();
    m_top = record;
    applyRenderState(record->changes, true);
  }
  range.detached.clear();
}

bool KvTrRndRenderStateManager::pushState(StateRecord* record) {
  if (!record)
    return popState(topRecord() ? topRecord()->level : 0);

  KvTrRndVisualStyleDataRef found;
  // A record without an id defers to the one in effect. If its tree holds that record's id, the
  // found node is pushed instead; if not, the push only raises nestCount, which a later popState
  // lowers again.
  if (record->nodeId == 0) {
    StateRecord* effect = recordInEffect(record->level);
    if (effect && effect->nodeId != 0) {
      found = record->node ? record->node->findNode(record->node, effect->nodeId) : nullptr;
      if (!found) {
        ++effect->nestCount;
        return false;
      }
    }
  }

  UndoRange range = unwindAbove(record->level);
  RewindOnExit rewindOnExit(*this, range);
  StateRecord* pushed = record;
  // Pushing the very record that is already on top, such as the base, applies it in place without
  // a copy.
  if (record != topRecord()) {
    pushed = takeRecord();
    pushed->link = topRecord();
    pushed->modeFlags = record->modeFlags;
    pushed->node = record->node;
    pushed->changes = record->changes;
    pushed->level = record->level;
    pushed->nodeId = record->nodeId;
    pushed->flags |= StateRecord::kManagerOwned;
    m_top = pushed;
    rewindOnExit.setProvisional(pushed);
  }
  if (found) {
    // The change set belonged to the node being replaced, so it must be computed anew. The flags
    // are cleared because makeRenderModeFlags leaves them alone for modes above 6.
    pushed->changes.reset();
    pushed->node = found;
    pushed->modeFlags = {};
    makeRenderModeFlags(found->styleKind, pushed->modeFlags);
    pushed->nodeId = found->id;
  }
  if (!pushed->changes)
    pushed->changes = diffRenderState(pushed->link, *pushed);
  applyRenderState(pushed->changes, true);
  if (wantsChild(*pushed, KvTrRndVisualStyleData::kPushSlot))
    applyChildState(*pushed, KvTrRndVisualStyleData::kPushSlot, true);
  if (pushed->node && pushed->node->resetTransform)
    resetTransformState();
  rewindOnExit.finish();
  return true;
}

bool KvTrRndRenderStateManager::popState(uint16_t level) {
  StateRecord* effect = recordInEffect(level);
  if (effect && effect->nestCount != 0) {
    // With nestCount 2 the first pop returns false, the second true, and the third takes the
    // record off.
    --effect->nestCount;
    return effect->nestCount == 0;
  }
  UndoRange range = unwindAbove(level);
  RewindOnExit rewindOnExit(*this, range);
  StateRecord* top = topRecord();
  if (top) {
    // The child runs while the record's state is still applied; only then are the changes taken
    // back. The base is taken back too but stays linked.
    if (wantsChild(*top, KvTrRndVisualStyleData::kPopSlot))
      applyChildState(*top, KvTrRndVisualStyleData::kPopSlot, true);
    applyRenderState(top->changes, false);
    if (top != m_base) {
      m_top = top->link;
      if (top->flags & StateRecord::kManagerOwned)
        recycle(top);
    }
  }
  rewindOnExit.finish();
  return true;
}

void KvTrRndRenderStateManager::applyChildState(StateRecord& record, int slot, bool popAfter) {
  StateRecord sub(record.node, slot, record.level);
  const bool cached = sub.changes != nullptr;
  const bool pushed = pushState(&sub);
  // Caches the computed change set in the node's slot, so that the next use skips the diff. This
  // must come before the pop, which recycles the copy and drops its changes.
  if (pushed && !cached) {
    if (StateRecord* copy = recordInEffect(record.level))
      assignStateSlotRef(*record.node, slot, copy->changes);
  }
  // Runs even when the push was absorbed, to give back the nestCount it raised.
  if (popAfter)
    popState(record.level);
}
