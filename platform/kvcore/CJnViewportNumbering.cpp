// Window ids of viewports.
#include "kvcore/CJnViewportNumbering.h"

// Numbers viewports from a counter that forgetting does not turn back, so a forgotten viewport
// asked for again gets a new id.
int32_t CJnViewportNumbering::windowId(const KvDbObjectId& viewportId) {
  if (viewportId.isNull())
    return 0;
  const auto [entry, added] = m_ids.try_emplace(viewportId, m_next);
  if (added)
    ++m_next;
  return entry->second;
}

int32_t CJnViewportNumbering::findWindowId(const KvDbObjectId& viewportId) const {
  const auto found = m_ids.find(viewportId);
  return found == m_ids.end() ? 0 : found->second;
}
