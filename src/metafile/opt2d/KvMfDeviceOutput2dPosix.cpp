#include "metafile/opt2d/KvMfMetafilerOpt2d.h"
#include "metafile/base/KvMfOutput2d.h"

// Away from Windows no classic device has an output geometry to play into.
std::unique_ptr<KvMfOutput2d> kvMfMakeDeviceOutput2d(KvGiConveyorGeometry*, KvMfViewAccess&) { return nullptr; }
