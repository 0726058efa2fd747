// The class tables. A class joins its table at its place in the order as soon as it exists; the order itself is
// fixed, because a parent of this library must be registered before its children.
#include "module/entry/KvGsModuleClassTables.h"

#include "classic/device/KvGsBaseTraditionalDevice.h"
#include "module/entry/KvGsModuleEx.h"
#include "module/service/KvixGraphicSystemServiceImpl.h"

namespace {

const KvGsClassRow kClassicClasses[] = {
    kvgsClassRow<KvGsModuleEx, KvGsBaseModule>(),
    kvgsClassRow<KvixGraphicSystemServiceImpl, KvRxObject>(createGraphicSystemService),
    kvgsClassRow<KvGsBaseTraditionalDevice, KvGsBaseDevice>(),
};

}  // namespace

std::span<const KvGsClassRow> kvgsClassicClasses() { return kClassicClasses; }
std::span<const KvGsClassRow> kvgsMetafileClasses() { return {}; }
std::span<const KvGsClassRow> kvgsSelectionClasses() { return {}; }
std::span<const KvGsClassRow> kvgsShaderClasses() { return {}; }
