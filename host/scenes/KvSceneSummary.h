// What a loaded scene's database holds, as the one JSON line that `kvhost scene` prints.
#pragma once

#include <string>

#include "KvSceneReader.h"

// {"scene":..., "entities":{class: count, ...}, "total":..., "blocks":..., "layers":[...], "layouts":[...],
//  "extents":{"min":[x,y,z],"max":[x,y,z]}}: entities of model space and of every layout by class, the named
// blocks, the layers and layouts in the database's order, and the model-space extents.
std::string kvSceneSummary(const KvScene& scene);
