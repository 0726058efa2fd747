// How much of the picture an update must redo, told to the device for one update from what the current graphics
// model recorded since the last one.
#pragma once

#include <cstdint>

enum class KvGsUpdateOptimization : int32_t {
  kFull = 0,         // regenerate: a layer or viewport changed, or too many entities to track one by one
  kLight = 1,        // only highlighting or similar changed; nothing needs regenerating
  kFewEntities = 2,  // a few entities changed (or there is no model to say more)
};

// What a graphics model recorded since the surface last cleared it.
struct KvGsChangeRecord {
  int32_t count = 0;  // entity notifications
  bool light = false;
  bool full = false;
  bool isEmpty() const { return count <= 0 && !light && !full; }
};

// From this many entity changes on, the device regenerates instead of tracking each one.
constexpr int32_t kManyEntityChanges = 10;

// record is null when the current layout has no graphics model of the module.
constexpr KvGsUpdateOptimization kvUpdateOptimizationFor(const KvGsChangeRecord* record) {
  if (!record)
    return KvGsUpdateOptimization::kFewEntities;
  if (record->full)
    return KvGsUpdateOptimization::kFull;
  if (record->count >= kManyEntityChanges)
    return KvGsUpdateOptimization::kFull;
  if (record->count > 0)
    return KvGsUpdateOptimization::kFewEntities;
  return record->light ? KvGsUpdateOptimization::kLight : KvGsUpdateOptimization::kFull;
}
