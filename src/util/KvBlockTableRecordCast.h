// The block record behind a runtime object, as the module's layouts and pickers take it from the database.
#pragma once

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"

// Null stays null; an object of another class throws KvError_NotThatKindOfClass.
KvSmartPtr<KvDbBlockTableRecord> castToBlockTableRecord(const KvRxObject* object);
