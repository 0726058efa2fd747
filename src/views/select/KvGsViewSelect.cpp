// The pick of a classic view. The three selects differ in how the points come (device pixels, world points, eye
// coordinates); the eye-point one runs the pick: a select processor at the end of the vectorizer's conveyor, the
// spatial index of each root drawable walked by the selection visitor, cached metafiles replayed into the record
// selector of the current metafiler, and at the end the processor's report of what it collected. Everything the
// pick changes on the view and its vectorizer is put back, also when an exception passes.
//
// The view helper's two selections follow: the ids of the entities whose nodes a shape meets, and the entities of
// the innermost block of a path of block references inside a window.
#include <algorithm>
#include <memory>
#include <vector>

#include "kvbase/ge/KvGeTol.h"
#include "kvbase/ge/KvGeExtents2d.h"
#include "kvbase/gi/KvGiLocalDrawableDesc.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/spatial/KvGsSpatialQuery.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "kvbase/si/KvSiSpatialIndex.h"
#include "kvcore/CJnHostAppService.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "kvdb/KvDbSelection.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "metafile/base/KvMfGeometryContainer.h"
#include "metafile/base/KvMfMetafilerBase.h"
#include "metafile/front/KvGiMetafilerEx.h"
#include "metafile/opt2d/KvMfGeoContainerOpt2d.h"
#include "metafile/opt2d/KvMfMetafilerOpt2d.h"
#include "metafile/select/KvGsSelectProcessor.h"
#include "metafile/select/KvMfGeoRecordSelector.h"
#include "metafile/select/KvixSelectionReactor.h"
#include "model/contexts/KvGiDefaultContextEx.h"
#include "views/KvGsVectorizeView.h"
#include "views/select/KvSiSelectVisitor.h"

namespace {

// The select processor of one pick, made by its class name (the class cache keeps the lookup while the module is
// loaded).
KvSmartPtr<KvGsSelectProcessor> newSelectProcessor() {
  KvRxClass* cls = KvGsSelectProcessor::desc();
  if (!cls)
    return nullptr;
  KvRxObjectPtr object(cls->create(), kKvRxObjAttach);
  return KvSmartPtr<KvGsSelectProcessor>::cast(object.get());
}

// The reactor flags that make a pick vectorize instead of replaying cached metafiles.
constexpr uint32_t kNoCacheFlags = kvgsBit(KvGsSelectionFlag::kSubentityMode) |
                                   kvgsBit(KvGsSelectionFlag::kNestedEntities) |
                                   kvgsBit(KvGsSelectionFlag::kNoMetafiles);

// The eye points of a select: the few of a click or a drag stay on the stack, a long polygon's go to the heap.
class EyePoints {
 public:
  explicit EyePoints(int count) {
    if (count > kOnStack) {
      m_heap.resize(static_cast<size_t>(count));
      m_points = m_heap.data();
    }
  }
  KvGePoint2d* data() { return m_points; }

 private:
  static constexpr int kOnStack = 8;
  KvGePoint2d m_stack[kOnStack];
  std::vector<KvGePoint2d> m_heap;
  KvGePoint2d* m_points = m_stack;
};

// The selection shapes as the spatial-index visitors take them: the aperture's point pick walks as a crossing.
uint32_t visitMode(KvGsView::SelectionMode mode, int count) {
  if (mode == KvGsView::kPoint && count == 2)
    return static_cast<uint32_t>(KVSS::VisitMode::kCrossing);
  return static_cast<uint32_t>(mode);
}

}  // namespace

void KvGsVectorizeView::select(const KvGsDCPoint* points, int count, KvGsSelectionReactor* reactor,
                               SelectionMode mode) {
  if (!points || count <= 0 || !reactor)
    return;
  // One pixel picks as the box from it to the next pixel diagonally.
  if (count == 1) {
    const KvGsDCPoint box[2] = {points[0], {points[0].x + 1, points[0].y + 1}};
    select(box, 2, reactor, mode);
    return;
  }
  const KvGeMatrix3d screenToEye = eyeToScreenMatrix().inverse();
  EyePoints eye(count);
  for (int i = 0; i < count; ++i) {
    const KvGePoint3d p = screenToEye * KvGePoint3d(points[i].x, points[i].y, 0.0);
    eye.data()[i] = KvGePoint2d(p.x, p.y);
  }
  selectEye(eye.data(), count, reactor, mode);
}

void KvGsVectorizeView::selectWorld(const KvGePoint3d* points, int count, KvGsSelectionReactor* reactor,
                                    SelectionMode mode) {
  if (!points || count <= 0 || !reactor)
    return;
  const KvGeMatrix3d toEye = viewingMatrix();
  EyePoints eye(count);
  for (int i = 0; i < count; ++i) {
    const KvGePoint3d p = toEye * points[i];
    eye.data()[i] = KvGePoint2d(p.x, p.y);
  }
  selectEye(eye.data(), count, reactor, mode);
}

bool KvGsVectorizeView::canSelect() const {
  if (!isUpdatedOnce())
    return false;
  // A two-dimensional view picks in the pixels of its cached record: without one there is nothing to pick.
  return mainView()->mode() != k2DOptimized || cachedState().valid;
}

void KvGsVectorizeView::selectEye(const KvGePoint2d* points, int count, KvGsSelectionReactor* reactor,
                                  SelectionMode mode) {
  if (!canSelect() || !points || count <= 0 || !reactor || m_vectorizing || m_pickProcessor)
    return;
  KvSmartPtr<KvGsSelectProcessor> processor = newSelectProcessor();
  if (!processor)
    return;
  const uint32_t flags = reactor->selectionFlags();
  const bool useCache = (flags & kNoCacheFlags) == 0 && useMetafileAsGeometry();
  KvGsBaseVectorizer& vec = vectorizer();

  // Everything below is put back by the guard, in reverse order, also when an exception passes.
  const bool savedSuppressed = m_directOutputSuppressed;
  const KvGeMatrix3d savedEyeToOutput = vec.eyeToOutputTransform();
  const bool savedClipping = (vec.drawContextFlags() & static_cast<uint32_t>(KvGiDrawContextFlag::kClipping)) != 0;
  KvGiConveyorOutput& output = vec.output();
  KvGiConveyorGeometry* savedDestination = &output.destinationGeometry();
  KvGiSelectProc* savedProcessor = vec.selectProc();
  KvMfMetafilerBase* selecting = nullptr;
  bool connected = false;
  KvGiXform toEye;
  bool begun = false;
  KvGiDefaultContextEx* hostFlags = nullptr;
  KvGsViewDevice* const savedDevice = holdTraditionalDevice(traditionalDevice());
  KvScopeExit restore([&] {
    if (hostFlags) {
      hostFlags->setHostFlag(KvGiDefaultContextEx::kPickSelectionStyle, false);
      hostFlags->setHostFlag(KvGiDefaultContextEx::kPickedSelectionStyle, true);
    }
    if (connected) {
      processor->input().removeSourceNode(toEye.output());
      toEye.input().removeSourceNode(output);
      output.setDestinationGeometry(*savedDestination);
    }
    vec.setSelectProc(savedProcessor);
    if (selecting) {
      selecting->endSelect();
      m_currentState.valid = false;
      m_fastTransform.valid = false;
    }
    if (auto* installed = dynamic_cast<KvixSelectionReactor*>(processor->installedReactor()))
      installed->setProcessor(nullptr);
    m_activeSelectionReactor = nullptr;
    m_pickProcessor = nullptr;
    m_pickTrials = PickTrials();
    if (begun)
      vec.endViewVectorization();
    vec.setDrawContextFlag(KvGiDrawContextFlag::kClipping, savedClipping);
    vec.setEyeToOutputTransform(savedEyeToOutput);
    m_directOutputSuppressed = savedSuppressed;
    holdTraditionalDevice(savedDevice);
  });

  m_activeSelectionReactor = reactor;
  m_directOutputSuppressed = true;
  vec.setUp(*mainView(), *this);
  vec.beginViewVectorization();
  begun = true;

  processor->setDrawContext(&vec);
  processor->setBaseFlags(mode == kPoint && (flags & (kvgsBit(KvGsSelectionFlag::kAllPickFlags) |
                                                      kvgsBit(KvGsSelectionFlag::kSubentityMode))) == 0
                              ? 0u
                              : 1u);
  processor->setDeviation(static_cast<const KvGiDeviation*>(&vec));
  processor->setSelection(points, static_cast<uint32_t>(count), static_cast<KvGiSelectMode>(mode), reactor);
  // The view's transforms, the same for the whole pick.
  const KvGeMatrix3d worldToEye = viewingMatrix();
  const KvGeMatrix3d eyeToScreen = eyeToScreenMatrix();
  const KvGeMatrix3d screenToEye = eyeToScreen.inverse();
  processor->setTransforms(worldToEye, eyeToScreen);
  // The part of the selection coordinates that the view shows.
  const KvGsDCRect screen = screenRect();
  KvGeExtents2d area;
  for (const KvGePoint3d corner :
       {KvGePoint3d(screen.m_min.x, screen.m_min.y, 0.0), KvGePoint3d(screen.m_max.x, screen.m_max.y, 0.0)}) {
    const KvGePoint3d eye = screenToEye * corner;
    area.addPoint(KvGePoint2d(eye.x, eye.y));
  }
  processor->setOutputArea(area);
  KvGsSelectionReactor* installed = selectionReactor();
  processor->setInstalledReactor(installed);
  if (auto* ours = dynamic_cast<KvixSelectionReactor*>(installed))
    ours->setProcessor(processor.get());
  setSelectionReactor(nullptr);
  m_pickProcessor = processor.get();

  // Curves tested as curves: the context hears that the pick draws with the selection style, and afterwards that it
  // has drawn with it.
  const bool selectionStyle = (processor->selectState() & static_cast<uint32_t>(KvGiSelectStyle::kCurves)) != 0;
  if (auto* context = dynamic_cast<KvGiDefaultContextEx*>(vec.context()); context && selectionStyle) {
    context->setHostFlag(KvGiDefaultContextEx::kPickSelectionStyle, true);
    hostFlags = context;
  }
  if (useCache || selectionStyle) {
    if (m_front) {
      m_front->setTransformForMetafileGeometry(worldToEye);
      m_front->chooseMetafiler(*this);
      if (KvMfMetafilerBase* metafiler = m_front->current()) {
        captureViewState(m_currentState);
        m_currentState.valid = true;
        fillFastTransform();
        metafiler->beginSelect(this, processor.get());
        selecting = metafiler;
        // The vectorizer plays in-place metafiles through the view it draws for: only the main view tries them.
        if (mainView() == this) {
          m_pickTrials.metafiler = metafiler;
          m_pickTrials.windowMode = mode == kWindow || mode == kWPoly;
          m_pickTrials.opt2d = metafiler->asOpt2d();
        }
      }
    }
  }

  // The vectorizer's world coordinates reach the processor as eye coordinates.
  vec.setEyeToOutputTransform(KvGeMatrix3d::kIdentity);
  vec.setSelectProc(processor.get());
  toEye.setTransform(worldToEye);
  toEye.input().addSourceNode(output);
  processor->input().addSourceNode(toEye.output());
  connected = true;
  vec.setDrawContextFlag(KvGiDrawContextFlag::kClipping, false);

  const uint32_t visit = visitMode(mode, count);
  const KVSS::KvSiSelectVisitor::Transforms transforms{worldToEye, screenToEye};
  for (const RootDrawable& root : rootDrawables()) {
    if (vec.regenAbort())
      break;
    auto* model = kvrxCast<KvGsBaseModel>(root.model);
    KvGsNode* node = model ? model->drawableGsNode(root.drawable.get()) : nullptr;
    const uint32_t localId = model ? localViewportId(model) : 0;
    if (KvGsContainerNode* container = KvGsContainerNode::cast(node)) {
      KvSiSpatialIndex* index = container->spatialIndex(localId);
      KvGeExtents3d extents;
      if (index && index->extents(extents)) {
        KvGiLocalDrawableDesc local(vec, container->id(), container->underlyingDrawable());
        KVSS::KvSiSelectVisitor visitor(*this, *processor, visit, useCache, transforms, m_pickFound);
        visitor.run(*index, points, count, localId);
        continue;
      }
      if (!useCache)
        selectByDrawing(root.drawable.get());
    } else if (node && node->kind() == KvGsNode::Kind::kEntity) {
      if (!node->hasFlag(KvGsNode::kHidden))
        pickEntityNode(*static_cast<KvGsEntityNode*>(node));
    } else {
      selectByDrawing(root.drawable.get());
    }
  }
  processor->drawableDone(KvGiSelectProc::kSelectionEnd);
}

bool KvGsVectorizeView::pickEntityNode(KvGsEntityNode& node) {
  // Nearly half the candidates of a click are hits, and drawing a hit first reads its drawable's first line (its
  // id, then its attributes), which the visitor asked for a whole batch of candidates before and which is often gone
  // by now: asked for again here, it arrives while the records are tried. One line is enough; more would compete
  // with the trial's own reads. A window's border candidates are hardly ever drawn.
  if (!m_pickTrials.windowMode)
    __builtin_prefetch(node.underlyingDrawable());
  // A candidate that its records do not hit changed nothing, and whoever picks the next candidate asks about an
  // abort first.
  if (cachedGeometryMisses(node)) {
    vectorizer().passDrawable();
    return false;
  }
  // The node's cached metafile plays inside the drawable's own descriptor, into the record selector of the metafiler
  // in select mode; a node without one is drawn. The select takes what the trial found, which then belongs to no
  // entity any more (also when the drawable was not drawn and its records not replayed).
  node.select(vectorizer());
  if (KvMfGeoRecordSelectorOpt2d* selector = m_pickTrials.opt2d ? m_pickTrials.opt2d->recordSelector() : nullptr)
    selector->dropTrial();
  return vectorizer().regenAbort();
}

// Most nodes that the index finds under a pick are not hit, and most that a window finds on its border are not
// wholly inside it. Picking one by its metafile draws it first: its attributes (read from its database record) and
// its layer decide its traits and whether it shows, and only then do its records answer. When its records cannot
// be reported, the drawing changes nothing that is read: in the crossing-type modes the processor and the reactor
// hear of a drawable only through a hit, and in the window modes a drawable with a part outside is reported to
// neither. The records are therefore tried first, as they would be tested inside the drawable's own descriptor, and
// a node whose records decide against it is passed.
bool KvGsVectorizeView::cachedGeometryMisses(KvGsEntityNode& node) {
  KvMfMetafilerBase* metafiler = m_pickTrials.metafiler;
  const KvGiDrawable* drawable = node.underlyingDrawable();
  // The metafiler stays the view's current one in select mode while the pick runs, unless something the pick
  // called chose another.
  if (!metafiler || !drawable || !m_front || metafiler != m_front->current() || !metafiler->isSelectMode())
    return false;
  // In the window modes selecting an entity with a part outside marks its ancestors, which the descriptor of a
  // block reference reads when its own selection ends: only a top-level entity, whose one ancestor is the
  // container's descriptor that nothing reads, is tried there.
  if (m_pickTrials.windowMode) {
    const KvGiDrawableDesc* current = vectorizer().currentDrawableDesc();
    if (current && current->parent)
      return false;
  }
  // A line recorded between opposite corners of its extents, with trait records only, is tried from its extents,
  // which the node holds, as its container would try it: most candidates of a click on lines are decided without
  // reading their metafiles.
  KvGePoint3d ends[2];
  if (m_pickTrials.opt2d && node.lineEnds(pickedLocalId(node), ends)) {
    KvGiLocalDrawableDesc local(vectorizer(), node.hasFlag(KvGsNode::kHasId) ? node.id() : nullptr, drawable);
    return !m_pickTrials.opt2d->maySelectOwnLine(ends);
  }
  bool opt2d = false;
  KvMfGeometryContainer* container = pickedContainer(node, opt2d);
  if (!container)
    return false;
  KvGiLocalDrawableDesc local(vectorizer(), node.hasFlag(KvGsNode::kHasId) ? node.id() : nullptr, drawable);
  if (opt2d && m_pickTrials.opt2d)
    return !m_pickTrials.opt2d->maySelectOwnCached(*static_cast<KvMfGeoContainerOpt2d*>(container));
  return !metafiler->maySelectCached(container);
}

// playMetafile would hand the node's container to the current metafiler's playCached, whose select walks the
// records: trait records naming the marker that the slot keeps, and the line, which takes the trial's answer.
bool KvGsVectorizeView::reportsDecidedLine(const KvGsEntityNode& node, uint32_t localId) {
  KvGePoint3d ends[2];
  KvGsMarker marker = kKvGiNoMarker;
  if (!m_front || m_front->current() != m_pickTrials.metafiler || !node.lineEndsAndMarker(localId, ends, marker))
    return false;
  return m_pickTrials.opt2d->selectDecidedLine(ends, marker);
}

bool KvGsVectorizeView::reportsLineHitsAlone() const {
  const KvMfGeoRecordSelectorOpt2d* selector = m_pickTrials.opt2d ? m_pickTrials.opt2d->recordSelector() : nullptr;
  return selector && selector->keepsDeciders();
}

// Nearly every candidate of a pick lies in the same model and caches the same class of metafile, so the model's
// viewport id and the class's cast are kept from the candidate before. A class answers the cast the same way for
// each of its objects; the memo holds only a class whose cast answered the object itself.
uint32_t KvGsVectorizeView::pickedLocalId(const KvGsEntityNode& node) {
  const KvGsModel* model = &node.model();
  if (model != m_pickTrials.model) {
    m_pickTrials.model = model;
    m_pickTrials.localId = localViewportId(model);
  }
  return m_pickTrials.localId;
}

KvMfGeometryContainer* KvGsVectorizeView::pickedContainer(KvGsEntityNode& node, bool& opt2d) {
  opt2d = false;
  KvRxObject* metafile = node.metafile(pickedLocalId(node));
  if (!metafile)
    return nullptr;
  const KvRxClass* cls = metafile->isA();
  if (cls && cls == m_pickTrials.containerClass) {
    opt2d = m_pickTrials.containerOpt2d;
    return static_cast<KvMfGeometryContainer*>(metafile);
  }
  auto* container = const_cast<KvMfGeometryContainer*>(kvrxCast<KvMfGeometryContainer>(metafile));
  if (!container)
    return nullptr;
  // The two-dimensional metafiler's own container class itself (a class derived from it may try its records its own
  // way).
  opt2d = cls && cls == KvMfGeoContainerOpt2d::desc() &&
          static_cast<const KvMfGeometryContainer*>(static_cast<const KvMfGeoContainerOpt2d*>(metafile)) == container;
  if (static_cast<KvRxObject*>(container) == metafile) {
    m_pickTrials.containerClass = cls;
    m_pickTrials.containerOpt2d = opt2d;
  }
  return container;
}

bool KvGsVectorizeView::selectByDrawing(const KvGiDrawable* drawable) {
  if (drawable)
    vectorizeDrawable(drawable);
  return vectorizer().regenAbort();
}

bool KvGsVectorizeView::selectIds(const KvGePoint3d* points, int count, KvDbObjectIdArray& ids, SelectionMode mode) {
  if (!canSelect())
    return false;
  std::vector<KvGePoint2d> eye;
  if (!points && count == 0) {
    // The whole field of the view.
    eye = {{-fieldWidth() / 2, -fieldHeight() / 2}, {fieldWidth() / 2, fieldHeight() / 2}};
  } else if (!points || count <= 0) {
    return false;
  } else {
    const KvGeMatrix3d toEye = viewingMatrix();
    for (int i = 0; i < count; ++i) {
      const KvGePoint3d p = toEye * points[i];
      eye.emplace_back(p.x, p.y);
    }
  }
  if (mode == kPoint && eye.size() == 2)
    mode = kCrossing;
  const bool savedSuppressed = m_directOutputSuppressed;
  KvScopeExit restore([&] { m_directOutputSuppressed = savedSuppressed; });
  m_directOutputSuppressed = true;
  const bool windowOnly = mode == kWindow || mode == kWPoly;
  bool visited = false;
  for (const RootDrawable& root : rootDrawables()) {
    if (regenAbort())
      break;
    auto* model = kvrxCast<KvGsBaseModel>(root.model);
    KvGsContainerNode* container =
        KvGsContainerNode::cast(model ? model->drawableGsNode(root.drawable.get()) : nullptr);
    if (!container)
      continue;
    KvSiSpatialIndex* index = container->spatialIndex(localViewportId(model));
    KvGeExtents3d extents;
    visited = true;
    if (!index || !index->extents(extents))
      continue;
    std::unique_ptr<KvGsSpatialQuery> query;
    if (mode == kFence && eye.size() >= 2)
      query = std::make_unique<KvGsSpatialQuery>(KvGsSpatialQuery::Kind::kFence, viewingMatrix(), eye);
    else
      query = KvGsSpatialQuery::build(*this, model, extents, static_cast<int>(eye.size()), eye.data());
    if (!query)
      continue;
    KVSS::KvSiSpatialSelectVisitor visitor(ids, windowOnly);
    index->query(*query, visitor, KvGeContext::gTol.equalPoint());
  }
  return visited;
}

bool KvGsVectorizeView::selectInBlocks(const KvGePoint3d* points, int count, const KvDbObjectIdArray& blockPath,
                                       KvDbSelectionSink* sink) {
  if (!points || count < 2 || !sink || blockPath.empty() || !canSelect())
    return false;
  KvGeExtents3d window;
  window.addPoint(points[0]);
  window.addPoint(points[1]);
  const bool savedSuppressed = m_directOutputSuppressed;
  KvScopeExit restore([&] { m_directOutputSuppressed = savedSuppressed; });
  m_directOutputSuppressed = true;

  // The block path runs from the innermost reference to the outermost; the transform from the outermost in.
  KvGeMatrix3d transform;
  KvDbObjectId blockId;
  for (auto id = blockPath.rbegin(); id != blockPath.rend(); ++id) {
    KvDbBlockReferencePtr reference = kvdbOpenObjectAs<KvDbBlockReference>(*id);
    if (!reference) {
      blockId = KvDbObjectId();
      break;
    }
    transform = transform * reference->blockTransform();
    blockId = reference->blockTableRecord();
    reference->close();
  }
  KvDbBlockTableRecordPtr block = kvdbOpenObjectAs<KvDbBlockTableRecord>(blockId);
  const CJnHostAppService* host = CJnHostAppService::get();
  if (!block || !host)
    return false;
  std::unique_ptr<KvDbBlockTableRecordIterator> entities = host->newBlockIterator(block.get());
  block->close();
  if (!entities)
    return false;
  // The reported path: the entity found, then the block path.
  KvDbObjectIdArray path;
  path.push_back(KvDbObjectId());
  path.insert(path.end(), blockPath.begin(), blockPath.end());
  const double tolerance = KvGeContext::gTol.equalPoint();
  bool found = false;
  for (entities->start(); !entities->done() && !regenAbort(); entities->step()) {
    KvDbEntityPtr entity = entities->getEntity();
    if (!entity)
      continue;
    KvGeExtents3d extents;
    const bool bounded = entity->bounds(extents);
    entity->close();
    if (!bounded || !extents.isValidExtents())
      continue;
    extents.transformBy(transform);
    const KvGePoint3d& low = extents.minPoint();
    const KvGePoint3d& high = extents.maxPoint();
    const KvGePoint3d& wl = window.minPoint();
    const KvGePoint3d& wh = window.maxPoint();
    if (low.x < wl.x - tolerance || low.y < wl.y - tolerance || high.x > wh.x + tolerance || high.y > wh.y + tolerance)
      continue;
    path.front() = entities->getEntityId();
    sink->add(2, path.front(), -1, this, nullptr, &transform, &path, nullptr, nullptr);
    found = true;
  }
  return found;
}
