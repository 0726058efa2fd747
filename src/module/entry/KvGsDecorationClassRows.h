// The runtime classes of the view decorations, in their registration order.
#pragma once

#include <span>

#include "registration/KvGsClassRegistration.h"

std::span<const KvGsClassRow> kvgsDecorationClasses();
