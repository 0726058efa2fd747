// The draw test: what a drawable would draw, told to a context without drawing it. The runtime service
// KvRxServiceId::kDrawTest runs it; callers that test many drawables keep its answers in the context's caches,
// keyed as the test chooses.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/rx/KvRxObject.h"

class KvGiDrawable;
class KvGiViewportDraw;
class KvGiWorldDraw;

class KvDrawTestContext {
 public:
  virtual ~KvDrawTestContext() = default;
  // The drawable's extents in the coordinates it draws in, as a box or as points.
  virtual void setExtents(const KvGeExtents3d& box) = 0;
  virtual void addPoints(uint32_t count, const KvGePoint3d* points) = 0;
  // The draws a test may run the drawable into.
  virtual KvGiWorldDraw* worldDraw() = 0;
  virtual KvGiViewportDraw* viewportDraw() = 0;
  virtual bool cachedExtents(uint64_t key, KvGeExtents3d& box) = 0;
  virtual void storeExtents(uint64_t key, const KvGeExtents3d& box) = 0;
  virtual bool cachedFlag(uint64_t key, uint8_t& flag) = 0;
  virtual void storeFlag(uint64_t key, uint8_t flag) = 0;
  virtual bool cachedValue(uint64_t key, uint32_t& value) = 0;
  virtual void storeValue(uint64_t key, uint32_t value) = 0;
};

class KvGiDrawTestService : public KvRxObject {
 public:
  // Tells the context the drawable's extents (its own bounds, cached under the drawable's id or address); false
  // when it knows none.
  virtual bool test(const KvGiDrawable* drawable, KvDrawTestContext& context) const;
};
