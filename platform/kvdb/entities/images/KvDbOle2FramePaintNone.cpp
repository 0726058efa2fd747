// Without device contexts the OLE frame has nothing to paint into.
#include "kvdb/entities/images/KvDbOle2Frame.h"

bool KvDbOle2FramePainter::draw(void* drawContext, void* deviceContext, const int32_t rect[4]) const { return false; }
