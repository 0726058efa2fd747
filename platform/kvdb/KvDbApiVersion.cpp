// The drawing-database library's interface version.
#include "kvdb/KvDbApiVersion.h"

uint32_t kvrxGetApiVersion() { return kKvDbApiVersion; }
