// The exported interface-version question. The drawing-database library answers it under the same name with C++
// linkage, so its declaration stays in KvDatabaseApiVersion.cpp and never meets the export's.
#include "kvgs/KvgsExports.h"
#include "module/entry/KvDatabaseApiVersion.h"

uint32_t kvrxGetApiVersion() { return kvgsDatabaseApiVersion(); }
