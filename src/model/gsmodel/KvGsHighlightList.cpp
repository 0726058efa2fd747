/*
 * Records which faces and edges are to be highlighted, grouped by the entity that owns them, and
 * draws each one as a separate entity. An update only edits the records and marks the list dirty;
 * the database objects are opened later, in the next draw that the drawable passes on. That draw
 * fetches the missing pieces of entries flagged for reopening, then draws every piece it holds, so
 * an unchanged list is redrawn without opening its owners again. The model links the list to the
 * surface and the device: it registers the drawable for the first sub-entity and removes it when
 * an update leaves the list empty.
 */
#include "model/gsmodel/KvGsHighlightList.h"

#include <algorithm>

#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvdb/entities/solids/KvDb3dSolid.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "model/gsmodel/KvixGsModel.h"

namespace HLSUBENT {

bool KvGsHighlightSolidDrawable::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (worldDraw)
    m_list.draw(*worldDraw);
  return true;
}

KvGsHighlightList::KvGsHighlightList(KvixGsModel& model) : m_drawable(*this), m_model(model) {}

KvGsHighlightList::~KvGsHighlightList() = default;

KvGsHighlightList::HighlightEntry* KvGsHighlightList::find(const KvDbObjectId& id) {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&id](const HighlightEntry& entry) { return entry.objectId == id; });
  return found == m_entries.end() ? nullptr : &*found;
}

// Entries are keyed by the first id of the path, so several faces of one solid share one entry,
// and a path without a valid first id is ignored.
void KvGsHighlightList::update(const KvDbFullSubentPath& path, bool highlight) {
  const KvDbObjectIdArray& ids = path.objectIds();
  if (ids.empty() || !ids.front().isValid())
    return;
  HighlightEntry* entry = find(ids.front());
  const KvDbSubentId& subent = path.subentId();
  if (!highlight) {
    if (!entry)
      return;
    std::erase_if(entry->subEntries, [&subent](const HighlightSubEntry& sub) { return sub.id == subent; });
    if (ids.size() >= 2)
      entry->nestedId = KvDbObjectId();
    // The entry is matched by its address because the pointer refers into the vector; it must not
    // be used after this erase.
    if (entry->subEntries.empty())
      std::erase_if(m_entries, [entry](const HighlightEntry& e) { return &e == entry; });
    if (m_entries.empty())
      m_model.removeHighlightDrawable(m_drawable);
    return;
  }
  if (!entry) {
    m_entries.push_back(HighlightEntry{});
    entry = &m_entries.back();
    entry->objectId = ids.front();
  }
  const bool listed = std::any_of(entry->subEntries.begin(), entry->subEntries.end(),
                                  [&subent](const HighlightSubEntry& sub) { return sub.id == subent; });
  if (!listed) {
    entry->subEntries.push_back({subent, nullptr});
    // Only a new sub-entity asks for a fetch; one already listed keeps the piece it has.
    entry->reopen = true;
  }
  if (ids.size() > 1)
    entry->nestedId = ids.back();
  m_dirty = true;
  // Registered once, when the first sub-entity arrives: the same face asked again must not add a second record.
  if (!listed && m_entries.size() == 1 && m_entries.front().subEntries.size() == 1)
    m_model.registerHighlightDrawable(m_drawable);
}

void KvGsHighlightList::reopenEntry(HighlightEntry& entry) {
  const KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(entry.objectId);
  if (!object) {
    // An owner that cannot be opened is not tried again until another sub-entity is added to it;
    // its unfetched pieces stay null and the draw skips them.
    entry.reopen = false;
    return;
  }
  const auto* owner = kvrxCast<KvDbEntity>(object.get());
  if (!owner)
    throw KvError_NotThatKindOfClass(object->isA()->name(), L"KvDbEntity");
  const KvCmColor color = owner->color();
  const KvDbObjectId layer = owner->layerId();
  const auto* solid = kvrxCast<KvDb3dSolid>(object.get());
  // The class is compared exactly, so an object of a class derived from the block reference takes
  // the direct path.
  const bool throughBlock = owner->isA() == KvDbBlockReference::desc() && !entry.nestedId.isNull();
  for (HighlightSubEntry& sub : entry.subEntries) {
    if (sub.entity)
      continue;
    // A sub-entity inside a block reference is named by the reference and the nested entity together.
    const KvDbFullSubentPath path = throughBlock ? KvDbFullSubentPath({entry.objectId, entry.nestedId}, sub.id)
                                                 : KvDbFullSubentPath(entry.objectId, sub.id);
    KvDbEntityPtr piece = owner->subentPtr(path);
    if (!piece)
      continue;
    piece->setLayer(layer);
    // The piece starts from the owner's colour; only a solid is asked for a colour of the single
    // face or edge.
    KvCmColor pieceColor = color;
    if (solid)
      solid->getSubentColor(sub.id, pieceColor);
    piece->setColor(pieceColor);
    sub.entity = piece;
  }
  entry.reopen = false;
}

void KvGsHighlightList::draw(KvGiWorldDraw& worldDraw) {
  if (m_model.isDeviceDraggingOrPanning())
    return;
  // Entities erased since the last draw take their sub-entities with them at once, not only after the next change
  // of the list. Last to first, so that removing an entry leaves the ones still to visit in place.
  for (auto entry = m_entries.size(); entry-- > 0;) {
    const KvDbObjectId& id = m_entries[entry].objectId;
    if (!id.isValid() || id.isErased())
      m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(entry));
    else if (m_dirty && m_entries[entry].reopen)
      reopenEntry(m_entries[entry]);
  }
  // Cleared only after the fetches: a draw skipped during a drag, or one that throws while
  // fetching, leaves the list dirty for the next draw.
  m_dirty = false;
  KvGiSubEntityTraits& traits = worldDraw.subEntityTraits();
  for (const HighlightEntry& entry : m_entries) {
    for (const HighlightSubEntry& sub : entry.subEntries) {
      if (!sub.entity)
        continue;
      traits.setLayer(sub.entity->layerId().impl());
      traits.setTrueColor(sub.entity->color().entityColor());
      sub.entity->worldDraw(&worldDraw);
    }
  }
}

}  // namespace HLSUBENT
