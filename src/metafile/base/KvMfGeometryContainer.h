// The per-entity record container of a metafile: what a metafiler records an entity's geometry into and plays or
// hit-tests it from. Each metafiler kind has its own container class.
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxObject.h"
#include "registration/KvGsClassCache.h"

class KvMfMetafilerBase;

// Which records of a container a playback draws. Entities drawn in two passes play fills first, then the rest.
enum class KvMfPlayMode : int32_t {
  kAll = 1,
  kFillPass = 5,   // trait records, solid fills and raster images only
  kOtherPass = 6,  // everything but solid fills and raster images
};

class KvMfGeometryContainer : public KvRxObject {
 public:
  KVGS_DECLARE_MEMBERS(KvMfGeometryContainer);

  enum Kind : int32_t { kOpt2d = 0, k3d = 1 };
  virtual int32_t containerKind() const = 0;
  // Called when recording into the container starts.
  virtual void beginRecord() {}
  virtual void endRecord() = 0;
  virtual void clear() = 0;
  virtual bool isEmpty() const = 0;
  // Whether any record draws something (trait records do not).
  virtual bool hasGeometry() const = 0;
  // Plays the records through the metafiler's player; answers whether anything was played.
  virtual bool play(KvMfMetafilerBase& metafiler, KvMfPlayMode mode) = 0;
  // Hit-tests the records through the metafiler's record selector.
  virtual bool select(KvMfMetafilerBase& metafiler) = 0;
  // Whether select could report a hit: false only when it is certain that select would report nothing and leave
  // the selection as it is. Reports nothing itself. A container that cannot tell answers true.
  virtual bool maySelect(KvMfMetafilerBase& metafiler) { return true; }
};
