// A count of the changes of every database of the process: it grows whenever an object is appended, ends a write
// open or a database goes. What is derived from many objects (the extents of a block) stays valid while it stands
// still.
#pragma once

#include <cstdint>

uint64_t kvdbModificationCount();
void kvdbCountModification();
