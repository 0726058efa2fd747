/*
 * Keeps one process-wide pointer to the host's linkage and routes the static queries through it to
 * the protected virtuals; while none is installed, queries answer null and warnings are dropped.
 */
#include "kvbase/gs/KvGsDbRootLinkage.h"

#include <atomic>

namespace {

std::atomic<KvGsDbRootLinkage*>& slot() {
  static std::atomic<KvGsDbRootLinkage*> linkage{nullptr};
  return linkage;
}

}  // namespace

// The release store pairs with the acquire load in installed, so a thread that sees the pointer
// also sees the linkage fully built.
void KvGsDbRootLinkage::install(KvGsDbRootLinkage* linkage) { slot().store(linkage, std::memory_order_release); }

KvGsDbRootLinkage* KvGsDbRootLinkage::installed() { return slot().load(std::memory_order_acquire); }

void KvGsDbRootLinkage::displayWarning(const void* database, const KvString& text) {
  if (KvGsDbRootLinkage* linkage = installed())
    linkage->warning(database, text);
}

const KvGsDbBaseDatabasePE* KvGsDbRootLinkage::getDbBaseDatabasePE(const void* database) {
  KvGsDbRootLinkage* linkage = installed();
  return database && linkage ? linkage->databasePE(database) : nullptr;
}

const KvGsDbBaseHostAppServices* KvGsDbRootLinkage::getDatabaseDbBaseHostAppServices(const void* database) {
  KvGsDbRootLinkage* linkage = installed();
  return database && linkage ? linkage->hostAppServices(database) : nullptr;
}
