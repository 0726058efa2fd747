// Without Windows there is no window to draw into: the creator makes no device.
#include "module/creators/KvGsInnerCreator.h"

KvGsBaseDevice* KvGsInnerCreator::device() { return nullptr; }
KvGsBaseDevice* KvGsInnerCreator::bitmapDevice() { return nullptr; }
