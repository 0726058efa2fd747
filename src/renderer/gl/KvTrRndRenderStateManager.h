// A stack of render-state records with levels, used while metafiles play. Pushing at a level takes back every
// state above it, applies the new state as a change set against the state below it, and puts the taken-back
// states on top again, so that a state pushed at a low level shows through everything pushed later at higher
// levels; popping works the same way in reverse. The derived class computes, applies and takes back change sets;
// computed ones are cached in the records and in the nodes' slots.
#pragma once

#include <cstdint>
#include <vector>

#include "renderer/gl/KvTrRndVisualStyleData.h"

class KvTrRndRenderStateManager {
 public:
  struct StateRecord {
    enum Flag : uint8_t { kManagerOwned = 1 };

    StateRecord() = default;
    // A record of child slot of the node: its change set is the node's cached one for that slot.
    StateRecord(const KvTrRndVisualStyleDataRef& parent, int slot, uint16_t level);

    KvTrRndRenderModeFlags modeFlags;
    KvTrRndVisualStyleDataRef node;
    KvTrRndChangeSetRef changes;
    uint8_t flags = 0;
    uint16_t nestCount = 0;  // pushes absorbed by this record
    uint16_t level = 0;
    uint16_t nodeId = 0;          // 0: none
    StateRecord* link = nullptr;  // the record below
  };

  // What unwindAbove detached, top first, and the node of the record it left on top.
  struct UndoRange {
    KvTrRndRenderStateManager* manager = nullptr;
    std::vector<StateRecord*> detached;
    KvTrRndVisualStyleDataRef nodeBelow;
  };

  KvTrRndRenderStateManager() = default;
  virtual ~KvTrRndRenderStateManager();
  KvTrRndRenderStateManager(const KvTrRndRenderStateManager&) = delete;
  KvTrRndRenderStateManager& operator=(const KvTrRndRenderStateManager&) = delete;

  virtual void resetTransformState() = 0;
  // The changes from the record below (may be null) to the record.
  virtual KvTrRndChangeSetRef diffRenderState(const StateRecord* below, const StateRecord& record) = 0;
  virtual void applyRenderState(const KvTrRndChangeSetRef& changes, bool forward) = 0;

  // True when the record was pushed, false when the push was absorbed as a nested use. A null record pops the
  // top record's level.
  bool pushState(StateRecord* record);
  // False while absorbed nested uses of the record at that level remain.
  bool popState(uint16_t level);
  void clearFreeRecords();

  UndoRange unwindAbove(uint16_t level);
  void rewind(UndoRange& range);

  void setBaseRecord(StateRecord* base) { m_base = base; }
  void setTopRecord(StateRecord* top) { m_top = top; }
  StateRecord* baseRecord() const { return m_base; }
  StateRecord* topRecord() const { return m_top ? m_top : m_base; }
  // The first record from the top whose level is at most level, or null.
  StateRecord* recordInEffect(uint16_t level) const;

 private:
  class RewindOnExit;

  void applyChildState(StateRecord& record, int slot, bool popAfter);
  StateRecord* takeRecord();
  void recycle(StateRecord* record);
  bool wantsChild(const StateRecord& record, int slot) const;

  StateRecord* m_free = nullptr;
  StateRecord* m_base = nullptr;
  StateRecord* m_top = nullptr;
};

// Stores the change set in the node's slot, releasing the one there.
void assignStateSlotRef(KvTrRndVisualStyleData& node, int slot, const KvTrRndChangeSetRef& changes);
