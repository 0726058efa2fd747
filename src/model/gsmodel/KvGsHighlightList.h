// The faces and edges of entities that the host asked a graphics model to highlight, and the transient drawable
// that draws them as solid geometry in their entity's layer and colour on top of the picture. The list belongs to
// one KvixGsModel; its drawable joins the transients of the model's drawing surface when the first sub-entity
// arrives and leaves the device's transient lists when the last one goes.
#pragma once

#include <cstdint>
#include <vector>

#include "kvdb/KvDbEntity.h"
#include "kvdb/KvDbObjectId.h"
#include "kvdb/KvDbSubentPath.h"
#include "util/KvGiDrawableImpl.h"

class KvixGsModel;
class KvGiWorldDraw;

namespace HLSUBENT {

class KvGsHighlightList;

class KvGsHighlightSolidDrawable : public KvGiDrawableImpl {
 public:
  explicit KvGsHighlightSolidDrawable(KvGsHighlightList& list) : m_list(list) {}

 protected:
  // Draws the list; always true.
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;
  void subViewportDraw(KvGiViewportDraw*) const override {}

 private:
  KvGsHighlightList& m_list;
};

class KvGsHighlightList {
 public:
  // The surface mode under which the drawable joins the device's transient lists.
  static constexpr int32_t kTransientKind = 22;

  struct HighlightSubEntry {
    KvDbSubentId id;
    // The sub-entity as an entity of its own, in the owner's layer and colour; null until fetched.
    KvDbEntityPtr entity;
  };
  struct HighlightEntry {
    // The sub-entities must be fetched (again) before the next draw.
    bool reopen = true;
    KvDbObjectId objectId;
    // The last id of a highlighted path through block references, else null.
    KvDbObjectId nestedId;
    std::vector<HighlightSubEntry> subEntries;
  };

  explicit KvGsHighlightList(KvixGsModel& model);
  ~KvGsHighlightList();
  KvGsHighlightList(const KvGsHighlightList&) = delete;
  KvGsHighlightList& operator=(const KvGsHighlightList&) = delete;

  // Adds or removes one face or edge of the path's first entity.
  void update(const KvDbFullSubentPath& path, bool highlight);
  // Draws every fetched sub-entity; nothing while the model's device drags or pans in real time.
  void draw(KvGiWorldDraw& worldDraw);
  void reopenEntry(HighlightEntry& entry);
  // Empties the list without telling the device.
  void clear() { m_entries.clear(); }

  const std::vector<HighlightEntry>& entries() const { return m_entries; }
  bool isDirty() const { return m_dirty; }
  KvGiDrawable& drawable() { return m_drawable; }

 private:
  HighlightEntry* find(const KvDbObjectId& id);

  bool m_dirty = false;
  std::vector<HighlightEntry> m_entries;
  KvGsHighlightSolidDrawable m_drawable;
  KvixGsModel& m_model;
};

}  // namespace HLSUBENT
