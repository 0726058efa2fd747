// The host's numbering of viewports: every viewport object (tiled viewport or viewport entity) that a window shows
// gets a window id of its own, 1 and up, kept until the host forgets the viewport.
#pragma once

#include <cstdint>
#include <map>

#include "kvdb/KvDbObjectId.h"

class CJnViewportNumbering {
 public:
  // The window id of a viewport, given on first ask; 0 for the null id.
  int32_t windowId(const KvDbObjectId& viewportId);
  // The id already given, or 0.
  int32_t findWindowId(const KvDbObjectId& viewportId) const;
  void forget(const KvDbObjectId& viewportId) { m_ids.erase(viewportId); }

 private:
  std::map<KvDbObjectId, int32_t> m_ids;
  int32_t m_next = 1;
};
