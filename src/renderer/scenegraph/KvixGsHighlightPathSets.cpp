/*
 * Turns requests to highlight a sub-entity into drawables shown in views, and undoes them. update
 * looks up the object's record, has makeDrawable build the drawable and addPath show it. Each path
 * remembers the views it was added to, so takeOut works from that list and needs no highlight
 * target. update drops an object's record together with its last path.
 */
#include "renderer/scenegraph/KvixGsHighlightPathSets.h"

#include <algorithm>

#include "kvbase/gs/KvGsView.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/entities/solids/KvDb3dSolid.h"
#include "renderer/scenegraph/KvixGsHighlightTarget.h"
#include "renderer/scenegraph/KvixGsModel3d.h"

KvixGsHighlightPathSets::KvixGsHighlightPathSets(KvixGsModel3d& model) : m_model(model) { m_objects.reserve(8); }

KvixGsHighlightPathSets::~KvixGsHighlightPathSets() { clearAll(); }

const KvixGsHighlightPathSets::Object* KvixGsHighlightPathSets::object(const KvDbObjectId& id) const {
  auto found = m_objects.find(id.impl());
  return found == m_objects.end() ? nullptr : found->second.get();
}

void KvixGsHighlightPathSets::update(const KvDbFullSubentPath& path, bool on) {
  if (path.objectIds().empty())
    return;
  // Only the first id of the path is used, both to find the record and to open the entity.
  const KvDbObjectId id = path.objectIds().front();
  if (!id.isValid())
    return;
  auto found = m_objects.find(id.impl());
  if (on) {
    if (found != m_objects.end() && holds(*found->second, path.subentId()))
      return;
    // Without a target nothing is recorded, so the request is not made up for when a target is set
    // later.
    KvixGsHighlightTarget* target = m_model.highlightTarget();
    if (!target)
      return;
    // The drawable comes first, so that a failure leaves no empty object record behind.
    KvSmartPtr<KvGiDrawable> drawable = makeDrawable(id, path.subentId());
    if (!drawable)
      return;
    if (found == m_objects.end()) {
      auto object = std::make_unique<Object>();
      object->objectId = id;
      found = m_objects.emplace(id.impl(), std::move(object)).first;
    }
    addPath(*found->second, path.subentId(), std::move(drawable), *target);
    return;
  }
  if (found == m_objects.end())
    return;
  Object& object = *found->second;
  auto match = std::find_if(object.paths.begin(), object.paths.end(),
                            [&](const std::unique_ptr<Path>& p) { return p->key == path.subentId(); });
  if (match != object.paths.end()) {
    takeOut(**match);
    object.paths.erase(match);
    --object.count;
  }
  // count follows the length of the list, so zero means that no path is left.
  if (object.count == 0)
    m_objects.erase(found);
}

bool KvixGsHighlightPathSets::holds(const Object& object, const KvDbSubentId& key) {
  return std::any_of(object.paths.begin(), object.paths.end(),
                     [&](const std::unique_ptr<Path>& p) { return p->key == key; });
}

void KvixGsHighlightPathSets::addPath(Object& object, const KvDbSubentId& key, KvSmartPtr<KvGiDrawable> drawable,
                                      KvixGsHighlightTarget& target) {
  auto path = std::make_unique<Path>();
  path->objectId = object.objectId;
  path->key = key;
  path->drawable = std::move(drawable);
  // A snapshot: views that join the layout later do not get this drawable, and removal goes by
  // this list.
  path->views = target.highlightViews();
  KvixGsModel3d* highlightModel = target.highlightModel();
  if (highlightModel)
    highlightModel->addHighlightSubEnt(path->drawable.get(), target.highlightKind());
  for (KvGsView* view : path->views)
    view->add(path->drawable.get(), highlightModel);
  object.paths.push_back(std::move(path));
  ++object.count;
}

// Null when the object cannot be opened or yields no such sub-entity. update calls this before it
// touches m_objects, so an exception leaves the records as they were.
KvSmartPtr<KvGiDrawable> KvixGsHighlightPathSets::makeDrawable(const KvDbObjectId& id, const KvDbSubentId& key) const {
  const KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(id);
  if (!object)
    return nullptr;
  const auto* entity = kvrxCast<KvDbEntity>(object.get());
  if (!entity)
    throw KvError_NotThatKindOfClass(object->isA()->name(), L"KvDbEntity");
  KvDbEntityPtr piece = entity->subentPtr(KvDbFullSubentPath(id, key));
  if (!piece)
    return nullptr;
  piece->setLayer(entity->layerId());
  // The entity's colour is the default; for a solid, getSubentColor may replace it with the colour
  // of the face or edge itself.
  KvCmColor color = entity->color();
  if (const auto* solid = kvrxCast<KvDb3dSolid>(object.get()))
    solid->getSubentColor(key, color);
  piece->setColor(color);
  return KvSmartPtr<KvGiDrawable>(piece.get());
}

void KvixGsHighlightPathSets::takeOut(Path& path) {
  if (path.drawable) {
    // The views were handed a bare pointer, so they give the drawable up before the path lets go
    // of it.
    for (KvGsView* view : path.views)
      view->erase(path.drawable.get());
  }
  path.views.clear();
  path.drawable.release();
}

void KvixGsHighlightPathSets::clearAll() {
  for (auto& [key, object] : m_objects)
    for (auto& path : object->paths)
      takeOut(*path);
  m_objects.clear();
}

// The view is still called here, so this has to run before it is destroyed. A path that loses its
// last view keeps its record, and holds still finds it.
void KvixGsHighlightPathSets::forgetView(KvGsView* view) {
  for (auto& [key, object] : m_objects) {
    for (auto& path : object->paths) {
      auto at = std::find(path->views.begin(), path->views.end(), view);
      if (at == path->views.end())
        continue;
      if (path->drawable)
        view->erase(path->drawable.get());
      path->views.erase(at);
    }
  }
}
