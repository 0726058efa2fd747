/*
 * Answers the graphics system's questions about a drawing and its host by forwarding them to the
 * layer table and to the host's settings object. One object plays all three roles, so the linkage
 * hands out itself as the database and service interfaces. Settings are looked up anew at each
 * call, and without them the answers fall back to 0 or null.
 */
#include "kvcore/CJnDbRootLinkage.h"

#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/tables/KvDbSymbolTable.h"

bool CJnDbRootLinkage::layerIds(const void* database, std::vector<KvGiObjectId>& layers) const {
  // Cleared before the lookups, so a false return leaves an empty list and no layers of an earlier
  // drawing.
  layers.clear();
  const auto* db = static_cast<const KvDbDatabase*>(database);
  const auto* table = db ? kvdbPeekObject<KvDbSymbolTable>(db->layerTableId()) : nullptr;
  if (!table)
    return false;
  for (const KvDbObjectId& id : table->recordIds())
    layers.push_back(id.impl());
  return true;
}

uint32_t CJnDbRootLinkage::mtRegenFlags() const {
  const CJnSettings* settings = CJnSystem::instance()->settings();
  return settings ? settings->regenFlags() : 0;
}

int32_t CJnDbRootLinkage::regenSetting(RegenSetting setting) const {
  const CJnSettings* settings = CJnSystem::instance()->settings();
  if (!settings)
    return 0;
  switch (setting) {
    case kRegenThreadCount:
      return settings->regenThreadCount();
  }
  return 0;
}

void CJnDbRootLinkage::warning(const void* database, const KvString& text) {
  const CJnSettings* settings = CJnSystem::instance()->settings();
  if (CJnWarningDisplay* display = settings ? settings->warningDisplay() : nullptr)
    display->showWarning(database, text.c_str());
}

const KvGsDbBaseHostAppServices* CJnDbRootLinkage::hostAppServices(const void*) const {
  return CJnSystem::instance()->settings() ? this : nullptr;
}
