// The scene graph of a three-dimensional graphics model: a spatial structure over the model's entity nodes that the
// model fills before its first build, builds once and then keeps up to date node by node. Items are held by pointer
// and never owned; an item's box is its extents in world coordinates.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGeExtents3d.h"

class KvSiEntity;

// One change that arrived while the scene graph was being built; replayed in order when the build ends.
struct KvGsSGOperation {
  enum Kind : uint32_t { kInsert = 1, kRemove = 2 };
  KvSiEntity* item = nullptr;
  KvGeExtents3d extents;  // the item's extents when the change arrived
  Kind kind = kInsert;
};

class KvGsSceneGraph {
 public:
  virtual ~KvGsSceneGraph() = default;
  // Stops a running build, waits for it and empties the structure.
  virtual void clear() = 0;
  // Builds the structure over the gathered items with up to `threads` pool threads. True when the build went to the
  // thread pool; without a pool it has run on the calling thread and the structure is built on return.
  virtual bool rebuild(uint32_t threads) = 0;
  virtual void insert(KvSiEntity* item) = 0;
  // Gathering before the first build: false once the structure has a root.
  virtual bool addBeforeBuild(KvSiEntity* item) = 0;
  // True when the item was found and taken out.
  virtual bool remove(KvSiEntity* item) = 0;
  virtual bool removeBeforeBuild(KvSiEntity* item) = 0;
  // Queues an operation while the structure is not yet built; false (nothing queued) once it is, and the caller then
  // applies the operation directly. The test and the append are one step with respect to the build's replay.
  virtual bool queueUnlessBuilt(const KvGsSGOperation& operation) = 0;
  virtual bool isBuilt() const = 0;
};
