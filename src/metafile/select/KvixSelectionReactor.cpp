#include "metafile/select/KvixSelectionReactor.h"

#include <algorithm>

#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/KvDbGripPoints.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/KvDbSelection.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "kvdb/entities/annotations/KvDbDimension.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"
#include "kvdb/entities/curves/KvDbPolylines.h"
#include "kvdb/entities/fills/KvDbFilledEntities.h"
#include "kvdb/entities/images/KvDbOle2Frame.h"
#include "metafile/select/KvGsSelectProcessor.h"

namespace {

constexpr uint32_t kBreak = uint32_t(KvGsSelectionAnswer::kBreak);
constexpr uint32_t kSkipDrawable = uint32_t(KvGsSelectionAnswer::kSkipDrawable);
constexpr int32_t kFenceType = int32_t(KvDb::SelectorType::kFence);
constexpr int32_t kPointType = int32_t(KvDb::SelectorType::kPoint);
// How a whole entity goes to the sink: the simple add, the add with the view, the add with its id list.
enum ReportMode : int32_t { kSimple = 0, kWithView = 1, kWithIds = 2 };

KvDbObjectId idOf(KvGiObjectId stub) { return KvDbObjectId(stub); }

bool isEntityClass(const KvDbObjectId& id) {
  KvRxClass* cls = id.objectClass();
  return cls && cls->isDerivedFrom(KvDbEntity::desc());
}

// The entity a path node names: its transient drawable when that is an entity, else the opened object.
KvSmartPtr<KvDbEntity> entityOf(const KvGiDrawable* transient, const KvDbObjectId& id) {
  if (auto* entity = kvrxCast<KvDbEntity>(const_cast<KvGiDrawable*>(transient)))
    return KvSmartPtr<KvDbEntity>(entity);
  return kvdbOpenObjectAs<KvDbEntity>(id);
}

}  // namespace

uint32_t kvgsSelectionOptions(const KvGsSelectionReactor* reactor) {
  const auto* ours = dynamic_cast<const KvixSelectionReactor*>(reactor);
  return ours ? ours->optionWord() : 0;
}

bool kvgsIsAreaSelectable(const KvGiDrawableDesc* desc) {
  if (!desc || !desc->parent || desc->parent->parent || !desc->persistId)
    return false;
  const KvRxClass* cls = idOf(desc->persistId).objectClass();
  return cls && (cls == KvDbHatch::desc() || cls == KvDbOle2Frame::desc());
}

KvixSelectionReactor::KvixSelectionReactor(KvDbVisualSelection* selector, uint32_t optionWord,
                                           const KvDbObjectId& spaceId, KvGsView* view, KvDbSelectionSink* sink,
                                           const KvDbSelectionFilter* filter)
    : m_sink(sink),
      m_selector(selector),
      m_spaceId(spaceId),
      m_view(view),
      m_filter(filter),
      m_options(optionWord),
      m_2dPolylineClass(KvDb2dPolyline::desc()),
      m_3dPolylineClass(KvDb3dPolyline::desc()),
      m_entityClass(KvDbEntity::desc()),
      m_dimensionClass(KvDbDimension::desc()) {
  m_database = spaceId.database();
  m_type = selector ? selector->typeId() : 0;
  m_subentityMode = selector ? selector->optionBit0() : int32_t(optionWord & kvgsBit(KvGsPickOption::kSubentities));
}

KvixSelectionReactor::~KvixSelectionReactor() = default;

void KvixSelectionReactor::setSpaceId(const KvDbObjectId& spaceId) {
  m_spaceId = spaceId;
  m_database = spaceId.database();
}

uint32_t KvixSelectionReactor::selectionFlags() const {
  const uint32_t w = m_options;
  uint32_t flags = 0;
  const auto map = [&](KvGsPickOption option, KvGsSelectionFlag flag) {
    if (w & kvgsBit(option))
      flags |= kvgsBit(flag);
  };
  map(KvGsPickOption::kSubentities, KvGsSelectionFlag::kSubentityMode);
  map(KvGsPickOption::kNestedEntities, KvGsSelectionFlag::kNestedEntities);
  map(KvGsPickOption::kFirstHitStops, KvGsSelectionFlag::kFirstHitStops);
  map(KvGsPickOption::kNoMetafiles, KvGsSelectionFlag::kNoMetafiles);
  map(KvGsPickOption::kNestedBlocks, KvGsSelectionFlag::kNestedBlocks);
  map(KvGsPickOption::kFromVisualPick, KvGsSelectionFlag::kFromVisualPick);
  return flags;
}

bool KvixSelectionReactor::stopAfterFirst() const {
  return (m_options & kvgsBit(KvGsPickOption::kStopAfterFirst)) != 0;
}

void KvixSelectionReactor::pushTransform(const KvGeMatrix3d& matrix) { m_transforms.push_back(matrix); }

void KvixSelectionReactor::popTransform() {
  if (!m_transforms.empty())
    m_transforms.pop_back();
}

void KvixSelectionReactor::forwardToSink(const KvDbObjectId& entity, int64_t marker) {
  m_hitCount = 0;
  if (m_sink)
    m_sink->add(entity, marker);
}

void KvixSelectionReactor::setFenceHits(std::vector<int64_t> markers, std::vector<KvGePoint3d> points) {
  m_fenceMarkers = std::move(markers);
  m_fencePoints = std::move(points);
}

void KvixSelectionReactor::countHit() {
  ++m_hitCount;
  if (m_continue && m_hitLimit >= 0 && m_hitCount >= m_hitLimit)
    m_continue = false;
}

uint32_t KvixSelectionReactor::stopBits() const {
  uint32_t bits = 0;
  if (m_options & kvgsBit(KvGsPickOption::kFirstHitStops))
    bits |= kBreak;
  if (!m_continue)
    bits |= kBreak;
  return bits;
}

void KvixSelectionReactor::reportPath(const KvDbFullSubentPath& path) {
  if (path.objectIds().empty() || !m_sink)
    return;
  const bool vertices = m_vertexState == k2dPolylineVertices || m_vertexState == k3dPolylineVertices;
  const std::vector<KvGePoint3d>* fence = m_type == kFenceType && !m_fencePoints.empty() ? &m_fencePoints : nullptr;
  const KvGeMatrix3d* transform = vertices ? &m_transform : nullptr;
  m_sink->add(m_type, path.objectIds().back(), vertices ? m_marker : 0, m_view, fence, transform, nullptr,
              vertices ? &path : nullptr, vertices ? nullptr : &path);
  m_fencePoints.clear();
  countHit();
}

void KvixSelectionReactor::reportEntity(const KvDbObjectId& id, int32_t mode, const KvDbObjectIdArray* ids,
                                        const KvGeMatrix3d* transform) {
  if (m_filter && !m_filter->accept(id, mode))
    return;
  if (!m_sink)
    return;
  if (mode == kSimple) {
    m_sink->add(id, m_marker);
  } else {
    const std::vector<KvGePoint3d>* fence = m_type == kFenceType && !m_fencePoints.empty() ? &m_fencePoints : nullptr;
    m_sink->add(m_type, id, m_marker, m_view, fence, mode == kWithIds ? transform : nullptr,
                mode == kWithIds ? ids : nullptr, nullptr, nullptr);
  }
  m_fencePoints.clear();
  countHit();
}

int32_t KvixSelectionReactor::selectedPath(const KvGiPathNode& path, const KvGiViewport* viewport) {
  declinePath(path.selectionMarker(), path.persistentDrawableId(), path.transientDrawable());
  if (!takesPaths())
    return kPathsNotSupported;
  const KvDbObjectId leafId = idOf(path.persistentDrawableId());
  if (m_filter && !m_filter->accept(leafId, kWithView))
    return 0;
  // The ids from the innermost node outwards: the leaf, then every entity between it and the outermost node. The
  // array is the reactor's, kept from hit to hit so that its storage is reused.
  KvDbObjectIdArray& ids = m_ids;
  ids.clear();
  if (!leafId.isNull())
    ids.push_back(leafId);
  const KvGiPathNode* outermost = &path;
  for (const KvGiPathNode* node = path.parent(); node; node = node->parent()) {
    outermost = node;
    if (!node->parent())
      break;
    const KvDbBorrowedObjectId id(node->persistentDrawableId());
    if (!id.id().isNull() && isEntityClass(id.id()))
      ids.push_back(id.id());
  }
  if (outermost == &path || outermost->persistentDrawableId() != m_spaceId.impl())
    return kSkipDrawable;
  if (ids.empty())
    return 0;

  const KvSmartPtr<KvDbEntity> entity = entityOf(path.transientDrawable(), leafId);
  const KvGeMatrix3d worldToEye = viewport ? viewport->getWorldToEyeTransform() : KvGeMatrix3d();
  std::vector<KvDbFullSubentPath>& paths = m_paths;
  paths.clear();
  if (entity) {
    for (KvDb::SubentType type : {KvDb::SubentType::kClass, KvDb::SubentType::kMultilineComponent,
                                  KvDb::SubentType::kVertex, KvDb::SubentType::kEdge, KvDb::SubentType::kFace}) {
      paths.clear();
      if (entity->getSubentPathsAtGsMarker(type, m_marker, m_pickPoint, worldToEye, paths, ids) == Kvix::eOk &&
          !paths.empty())
        break;
    }
  }
  if (!paths.empty()) {
    for (KvDbFullSubentPath& found : paths) {
      KvDbObjectIdArray& foundIds = found.objectIds();
      // A polyline's vertex reports the polyline, for 3d polylines as for 2d ones.
      if ((m_vertexState == k2dPolyline || m_vertexState == k3dPolyline) && foundIds.size() >= 2)
        foundIds.pop_back();
      if ((m_vertexState == k2dPolylineVertices || m_vertexState == k3dPolylineVertices) && foundIds.size() >= 2) {
        std::reverse(foundIds.begin(), foundIds.end());
        foundIds.erase(foundIds.begin() + 1);
      }
      reportPath(found);
    }
  } else if (m_type == kPointType) {
    fallbackPaths(entity.get(), ids, paths);
    for (const KvDbFullSubentPath& found : paths)
      reportPath(found);
  }
  return int32_t(stopBits());
}

// A point pick on an entity that names no sub-entity at the marker: an attribute of a block reference reports the
// path to its reference, a block reference itself, any other entity with grip points its id path.
void KvixSelectionReactor::fallbackPaths(const KvDbEntity* entity, const KvDbObjectIdArray& ids,
                                         std::vector<KvDbFullSubentPath>& paths) {
  if (!entity || ids.empty())
    return;
  if (kvrxCast<KvDbAttribute>(const_cast<KvDbEntity*>(entity)) && ids.size() >= 2) {
    if (kvrxCast<KvDbBlockReference>(ids[1].objectClass() ? kvdbOpenObjectAs<KvDbObject>(ids[1]).get() : nullptr)) {
      KvDbObjectIdArray reversed(ids.rbegin(), ids.rend());
      reversed.pop_back();
      paths.emplace_back(std::move(reversed), KvDbSubentId());
    }
    return;
  }
  if (kvrxCast<KvDbBlockReference>(const_cast<KvDbEntity*>(entity)) && ids.size() == 1) {
    paths.emplace_back(ids, KvDbSubentId());
    return;
  }
  // Any other entity that has grip points.
  m_grips.clear();
  const KvDbGripPointsPE* extension = KvDbGripPointsPE::of(entity);
  if (extension && extension->getGripPoints(entity, m_grips) == Kvix::eOk)
    paths.emplace_back(ids, KvDbSubentId());
}

uint32_t KvixSelectionReactor::selectedDrawable(const KvGiDrawableDesc& constDesc) {
  auto& desc = const_cast<KvGiDrawableDesc&>(constDesc);
  if (!desc.parent)
    return 0;
  // A path declined just before (no sub-entity mode) hands its marker to the same drawable's whole report; a
  // drawable reported without its path keeps its own, not the marker of the hit before it.
  if (desc.persistId != m_markerId || desc.transientDrawable != m_markerDrawable)
    m_marker = desc.markerOnChange;
  const uint32_t w = m_options;
  const auto markDone = [&] {
    desc.mark(KvGiSelectionState::kDone);
    if (w & kvgsBit(KvGsPickOption::kFirstHitStops))
      desc.mark(KvGiSelectionState::kStopSelection);
  };
  if (!(w & kvgsBit(KvGsPickOption::kNestedEntities))) {
    const KvGiDrawableDesc* topLevel = &desc;
    while (topLevel->parent && topLevel->parent->parent)
      topLevel = topLevel->parent;
    // Compared as records, without counting references: a window reports thousands of entities this way.
    if (!topLevel->persistId || topLevel->parent->persistId != m_spaceId.impl())
      return 0;
    markDone();
    // The drawable's record is held by its database throughout the pick: it is lent to the sink uncounted.
    const KvDbBorrowedObjectId entity(topLevel->persistId);
    reportEntity(entity.id(), (w & kvgsBit(KvGsPickOption::kSimpleReport)) ? kSimple : kWithView, nullptr, nullptr);
    return kSkipDrawable | stopBits();
  }
  // The entities of the chain from the drawable up to the space; a dimension inside another entity stands for
  // that entity's id unless dimensions keep their own.
  KvDbObjectIdArray& ids = m_ids;
  ids.clear();
  bool reachesSpace = false;
  bool previousIsDimension = false;
  for (const KvGiDrawableDesc* d = &desc; d; d = d->parent) {
    if (d->persistId == m_spaceId.impl()) {
      reachesSpace = true;
      break;
    }
    const KvDbBorrowedObjectId borrowed(d->persistId);
    const KvDbObjectId& id = borrowed.id();
    const KvRxClass* cls = id.objectClass();
    if (!cls || !cls->isDerivedFrom(m_entityClass))
      continue;
    const bool isDimension = cls->isDerivedFrom(m_dimensionClass);
    if (previousIsDimension && !ids.empty() && !(w & kvgsBit(KvGsPickOption::kPolylineVertices)))
      ids.back() = id;
    else
      ids.push_back(id);
    previousIsDimension = isDimension;
  }
  if (ids.empty() || !reachesSpace)
    return 0;
  markDone();
  // The sink reads the transform while it is told of the hit; the stack's top is popped after that, not copied.
  const KvGeMatrix3d* transform = m_transforms.empty() ? &KvGeMatrix3d::kIdentity : &m_transforms.back();
  reportEntity(ids.back(), kWithIds, &ids, transform);
  if (!m_transforms.empty())
    m_transforms.pop_back();
  return kSkipDrawable | stopBits();
}

bool KvixSelectionReactor::beginDrawable(const KvGiDrawable* drawable) {
  if (!m_processor || !drawable)
    return true;
  // A polyline changes the vertex state only under two combinations of the processor's flags: under any other
  // no drawable's class is asked.
  const bool flag1 = m_processor->pickFlag1();
  const bool flag2 = m_processor->pickFlag2();
  const bool polylineOnly = !flag2 && flag1;
  const bool vertices = flag2 && !flag1 && (m_options & kvgsBit(KvGsPickOption::kPolylineVertices));
  if (!polylineOnly && !vertices)
    return true;
  const KvRxClass* cls = drawable->isA();
  const bool is2d = cls == m_2dPolylineClass;
  const bool is3d = cls == m_3dPolylineClass;
  if (!is2d && !is3d)
    return true;
  if (polylineOnly) {
    m_vertexState = is2d ? k2dPolyline : k3dPolyline;
  } else {
    m_vertexState = is2d ? k2dPolylineVertices : k3dPolylineVertices;
    m_processor->setPickFlag1(true);
    m_subentityMode = 1;
  }
  return true;
}

void KvixSelectionReactor::endDrawable() {
  if ((m_vertexState == k2dPolylineVertices || m_vertexState == k3dPolylineVertices) && m_processor) {
    m_subentityMode = 0;
    m_processor->refreshPickFlags();
  }
  m_vertexState = kNoVertices;
}
