// The runtime classes that the two module objects register, each table in its fixed registration order.
#pragma once

#include <span>

#include "registration/KvGsClassRegistration.h"

// The module, service, layout, reactor, device, transient-drawable and context classes.
std::span<const KvGsClassRow> kvgsClassicClasses();
// The graphics model and the metafile classes.
std::span<const KvGsClassRow> kvgsMetafileClasses();
// The select processor, then the selectors by selection mode.
std::span<const KvGsClassRow> kvgsSelectionClasses();
// The shader renderer's device, view, material, model and storage classes.
std::span<const KvGsClassRow> kvgsShaderClasses();
