// What a drawable draws into: the common part (traits, geometry, context, regeneration type, deviation) and the
// world and viewport specialisations that worldDraw and viewportDraw receive.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/KvRxClass.h"

class KvGePoint3d;
class KvGiContext;
class KvGiGeometry;
class KvGiSubEntityTraits;
class KvGiWorldGeometry;
class KvGiViewportGeometry;
class KvGiViewport;

class KvGiCommonDraw : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiCommonDraw);

  virtual KvGiGeometry* rawGeometry() const = 0;
  virtual KvGiSubEntityTraits& subEntityTraits() const = 0;
  virtual KvGiContext* context() const = 0;
  virtual KvGiRegenType regenType() const = 0;
  virtual bool regenAbort() const = 0;
  virtual bool isDragging() const { return false; }
  virtual uint32_t numberOfIsolines() const { return 4; }
  // The largest chord error allowed at a point (model coordinates), for the kind of geometry asked about.
  virtual double deviation(KvGiDeviationType type, const KvGePoint3d& point) const = 0;
};

class KvGiWorldDraw : public KvGiCommonDraw {
 public:
  KVRX_DECLARE_MEMBERS(KvGiWorldDraw);
  virtual KvGiWorldGeometry& geometry() const = 0;
};

class KvGiViewportDraw : public KvGiCommonDraw {
 public:
  KVRX_DECLARE_MEMBERS(KvGiViewportDraw);
  virtual KvGiViewportGeometry& geometry() const = 0;
  virtual const KvGiViewport& viewport() const = 0;
  // The database id of the viewport object being drawn in; null when the viewport has none.
  virtual KvGiObjectId viewportObjectId() const = 0;
  // Counts the viewport draws of the view, so that drawables can tell one regeneration from the next.
  virtual uint32_t sequenceNumber() const = 0;
  virtual bool isValidId(uint32_t viewportId) const = 0;
};

// Classes that are both a world and a viewport draw (vectorizers) cannot override geometry() once for both; these
// halves route it to two differently named operations.
class KvGiWorldDraw_ : public KvGiWorldDraw {
 public:
  KvGiWorldGeometry& geometry() const override { return worldGeometry(); }
  virtual KvGiWorldGeometry& worldGeometry() const = 0;
};

class KvGiViewportDraw_ : public KvGiViewportDraw {
 public:
  KvGiViewportGeometry& geometry() const override { return viewportGeometry(); }
  virtual KvGiViewportGeometry& viewportGeometry() const = 0;
};
