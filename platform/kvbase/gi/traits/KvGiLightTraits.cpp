/*
 * Finds a draw context's light interface by run-time cast; null gives null.
 */
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/traits/KvGiLightTraitsData.h"

KvGiLightTraits::~KvGiLightTraits() = default;

KvGiLightTraits* KvGiLightTraits::of(KvGiCommonDraw* draw) { return dynamic_cast<KvGiLightTraits*>(draw); }
