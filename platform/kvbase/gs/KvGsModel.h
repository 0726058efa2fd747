// A graphics model caches the graphics of the drawables it is told about and is notified when they change. Views show
// drawables "in" a model; one model can serve many views and devices.
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/KvRxObject.h"

class KvDbFullSubentPath;
class KvGeMatrix3d;
class KvGiDrawable;
class KvGiPathNode;
class KvGsModelReactor;
class KvGsView;
class KvRxPropDesc;

class KvGsModel : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGsModel);

  // How much of the cache an invalidation drops.
  enum InvalidationHint : int32_t {
    kInvalidateIsolines = 0,
    kInvalidateViewportCache = 1,
    kInvalidateAllStatic = 2,
    kInvalidateAll = 3,
    kInvalidateMaterials = 4,
    kInvalidateLinetypes = 5,
    kInvalidateFacets = 6,
    kInvalidateFills = 7,
    kInvalidateAttributes = 8,
  };
  // Which pass of a view the model's drawables belong to.
  enum RenderType : int32_t {
    kMain = 0,
    kSprite = 1,
    kDirect = 2,
    kHighlight = 3,
    kHighlightSelection = 4,
    kDirectTopmost = 5,
    kContrast = 6,
  };

  // Change notifications: a drawable was added to, modified in or erased from a parent (null: a root drawable).
  virtual void onAdded(KvGiDrawable* added, KvGiDrawable* parent) = 0;
  virtual void onModified(KvGiDrawable* modified, KvGiDrawable* parent) = 0;
  virtual void onErased(KvGiDrawable* erased, KvGiDrawable* parent) = 0;
  // A property of a database object changed, described by its descriptor; the base model only tells its reactors.
  virtual void onPropertyModified(KvGiObjectId object, const KvRxPropDesc* property) {}
  virtual void invalidate(InvalidationHint hint) = 0;
  virtual void invalidate(KvGsView* view) = 0;

  virtual void setTransform(const KvGeMatrix3d& transform) = 0;
  virtual KvGeMatrix3d transform() const = 0;

  // Highlights (or un-highlights) one face or edge of an entity, given by the drawing database's path to it, in every
  // view or in one. Answers whether the model took the request; a model that does not highlight sub-entities
  // refuses every one.
  virtual bool highlight(const KvDbFullSubentPath& path, bool on, const KvGsView* view = nullptr) { return false; }
  // Highlights (or un-highlights) a drawable given by its path from a root drawable, in every view or in one.
  virtual void highlight(const KvGiPathNode& path, const KvGsMarker* markers, uint32_t markerCount, bool on,
                         const KvGsView* view = nullptr) = 0;

  virtual void setRenderType(RenderType type) = 0;
  virtual RenderType renderType() const = 0;

  virtual void addModelReactor(KvGsModelReactor* reactor) = 0;
  virtual void removeModelReactor(KvGsModelReactor* reactor) = 0;
};

// Told of the model's changes; every operation answers whether to go on telling later reactors.
class KvGsModelReactor {
 public:
  virtual ~KvGsModelReactor() = default;
  virtual bool onAdded(KvGsModel* model, KvGiDrawable* added, KvGiDrawable* parent) { return true; }
  virtual bool onModified(KvGsModel* model, KvGiDrawable* modified, KvGiDrawable* parent) { return true; }
  virtual bool onErased(KvGsModel* model, KvGiDrawable* erased, KvGiDrawable* parent) { return true; }
  virtual bool onPropertyModified(KvGsModel* model, KvGiObjectId object, const KvRxPropDesc* property) { return true; }
};

// The reactor of a view of the base library: the model's changes sorted by what they mean to the graphics the view
// keeps of its root drawables. A root drawable that changed must be made again (onDrawableRebuild); a drawable that
// joined a root (onModelFlag1), left it (onModelFlag2) or changed inside it (onModelFlag4) changes what the root
// holds; a property of an object changed (onPropertyRebuild, whose descriptor says whether graphics must be made
// again). Each answers whether to go on telling later reactors.
class KvGsBaseModelReactor : public KvGsModelReactor {
 public:
  bool onAdded(KvGsModel* model, KvGiDrawable* added, KvGiDrawable* parent) override {
    return onModelFlag1(model, added, parent);
  }
  bool onModified(KvGsModel* model, KvGiDrawable* modified, KvGiDrawable* parent) override {
    return parent ? onModelFlag4(model, modified, parent) : onDrawableRebuild(model, modified);
  }
  bool onErased(KvGsModel* model, KvGiDrawable* erased, KvGiDrawable* parent) override {
    return onModelFlag2(model, erased, parent);
  }
  bool onPropertyModified(KvGsModel* model, KvGiObjectId object, const KvRxPropDesc* property) override {
    return onPropertyRebuild(model, object, property);
  }

  virtual bool onDrawableRebuild(KvGsModel* model, KvGiDrawable* drawable) { return true; }
  virtual bool onModelFlag1(KvGsModel* model, KvGiDrawable* added, KvGiDrawable* parent) { return true; }
  virtual bool onModelFlag2(KvGsModel* model, KvGiDrawable* erased, KvGiDrawable* parent) { return true; }
  virtual bool onModelFlag4(KvGsModel* model, KvGiDrawable* modified, KvGiDrawable* parent) { return true; }
  virtual bool onPropertyRebuild(KvGsModel* model, KvGiObjectId object, const KvRxPropDesc* property) { return true; }
};
