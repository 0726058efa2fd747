// The highlighted faces and edges of a three-dimensional model, grouped by database object: each highlighted
// sub-entity path has a drawable of its own, made from the entity with the entity's layer and colour, added to the
// views of the model's highlight target together with the target's highlight model, and taken out again when the
// path is switched off, when its view goes, or when the target changes.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kvdb/KvDbObjectId.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/KvDbSubentPath.h"

class KvDbEntity;
class KvGiDrawable;
class KvGsView;
class KvixGsHighlightTarget;
class KvixGsModel3d;

class KvixGsHighlightPathSets {
 public:
  struct Path {
    KvDbObjectId objectId;
    KvDbSubentId key;
    KvSmartPtr<KvGiDrawable> drawable;
    std::vector<KvGsView*> views;  // the views the drawable was added to
  };
  struct Object {
    KvDbObjectId objectId;
    std::list<std::unique_ptr<Path>> paths;  // in the order they were highlighted
    uint32_t count = 0;
  };

  explicit KvixGsHighlightPathSets(KvixGsModel3d& model);
  ~KvixGsHighlightPathSets();

  // Highlights (on) or un-highlights one path. An invalid id, an object without that sub-entity and a path already
  // highlighted change nothing; an object that is no entity raises KvError_NotThatKindOfClass.
  void update(const KvDbFullSubentPath& path, bool on);
  // Takes every highlight out of its views and forgets them all.
  void clearAll();
  // A view that goes keeps no highlight drawable of this model, and no record refers to it any more.
  void forgetView(KvGsView* view);

  const Object* object(const KvDbObjectId& id) const;
  size_t objectCount() const { return m_objects.size(); }

 private:
  static bool holds(const Object& object, const KvDbSubentId& key);
  void addPath(Object& object, const KvDbSubentId& key, KvSmartPtr<KvGiDrawable> drawable,
               KvixGsHighlightTarget& target);
  KvSmartPtr<KvGiDrawable> makeDrawable(const KvDbObjectId& id, const KvDbSubentId& key) const;
  static void takeOut(Path& path);

  KvixGsModel3d& m_model;
  std::unordered_map<const KvDbStub*, std::unique_ptr<Object>> m_objects;
};
