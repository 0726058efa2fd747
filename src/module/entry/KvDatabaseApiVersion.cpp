// Asks the drawing-database library for its interface version.
#include "module/entry/KvDatabaseApiVersion.h"

#include "kvdb/KvDbApiVersion.h"

uint32_t kvgsDatabaseApiVersion() { return kvrxGetApiVersion(); }
