// The host's side of the graphics system's database linkage: a drawing's layers from its layer table, the host's
// regeneration settings and its warning display. Installed with the host's other services.
#pragma once

#include "kvbase/gs/KvGsDbRootLinkage.h"

class CJnDbRootLinkage : public KvGsDbRootLinkage, public KvGsDbBaseDatabasePE, public KvGsDbBaseHostAppServices {
 public:
  // KvGsDbBaseDatabasePE
  bool layerIds(const void* database, std::vector<KvGiObjectId>& layers) const override;
  // KvGsDbBaseHostAppServices, from the host's settings object
  uint32_t mtRegenFlags() const override;
  int32_t regenSetting(RegenSetting setting) const override;

 protected:
  void warning(const void* database, const KvString& text) override;
  const KvGsDbBaseDatabasePE* databasePE(const void* database) const override { return this; }
  const KvGsDbBaseHostAppServices* hostAppServices(const void* database) const override;
};
