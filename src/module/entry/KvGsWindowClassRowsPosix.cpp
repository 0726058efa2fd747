// Without a window system there are no classes over Windows objects.
#include "module/entry/KvGsWindowClassRows.h"

std::span<const KvGsClassRow> kvgsWindowServiceRows() { return {}; }
std::span<const KvGsClassRow> kvgsWindowImageRows() { return {}; }
