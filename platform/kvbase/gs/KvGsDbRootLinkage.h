// How the graphics system reaches the drawing database and the host application that owns it without depending on
// either: the host installs one linkage at start-up, and graphics code asks it for a database's layers, for the host
// settings that apply to a database, and to show the user a warning. Databases are passed as the opaque pointers
// that graphics contexts hand out (KvGiContext::database).
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/basics/KvString.h"

// The database's side of the linkage.
class KvGsDbBaseDatabasePE {
 public:
  virtual ~KvGsDbBaseDatabasePE() = default;
  // The database's layers, in the order of its layer table; false (and nothing listed) when it has no layer table.
  virtual bool layerIds(const void* database, std::vector<KvGiObjectId>& layers) const = 0;
};

// The host settings that the graphics system reads for a database.
class KvGsDbBaseHostAppServices {
 public:
  // Bits of the multithreaded-regeneration settings word.
  enum MtRegenFlag : uint32_t {
    kMtRegenAllowed = 0x2,  // views of the database may be regenerated on worker threads
  };
  // The numbered regeneration settings.
  enum RegenSetting : int32_t {
    kRegenThreadCount = 2,  // worker threads for a multithreaded regeneration
  };

  virtual ~KvGsDbBaseHostAppServices() = default;
  virtual uint32_t mtRegenFlags() const = 0;
  // A regeneration setting by number; 0 for a number the host does not know.
  virtual int32_t regenSetting(RegenSetting setting) const = 0;
};

class KvGsDbRootLinkage {
 public:
  virtual ~KvGsDbRootLinkage() = default;

  // The linkage the host installed (not owned; null removes it), and the one installed now, or null.
  static void install(KvGsDbRootLinkage* linkage);
  static KvGsDbRootLinkage* installed();

  // Shows the user a warning about a database (which may be null); without a linkage the warning is dropped.
  static void displayWarning(const void* database, const KvString& text);
  // The database's side of the linkage, or null without a database or a linkage.
  static const KvGsDbBaseDatabasePE* getDbBaseDatabasePE(const void* database);
  // The host settings for a database, or null without a database, a linkage or host settings.
  static const KvGsDbBaseHostAppServices* getDatabaseDbBaseHostAppServices(const void* database);

 protected:
  virtual void warning(const void* database, const KvString& text) = 0;
  virtual const KvGsDbBaseDatabasePE* databasePE(const void* database) const = 0;
  virtual const KvGsDbBaseHostAppServices* hostAppServices(const void* database) const = 0;
};
