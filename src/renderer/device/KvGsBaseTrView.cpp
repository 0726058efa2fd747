/*
 * Answers where a view's contents lie and which drawables a window or fence picks. Both walk the
 * root drawables, go to the node of each one's model and ask it with the viewport id local to that
 * model. Extents fall back from the models to the database limits and finally to the visible
 * window. Selection borrows a vectorizer for the duration of the query, and its results come from
 * the spatial indexes of container nodes.
 */
#include "renderer/device/KvGsBaseTrView.h"

#include <algorithm>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/spatial/KvGsSpatialQuery.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvbase/rx/basics/KvString.h"
#include "kvbase/si/KvSiSpatialIndex.h"
#include "kvbase/si/KvSiVisitor.h"
#include "kvdb/KvDbDatabase.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"
#include "renderer/device/KvTrVisDescStub.h"
#include "util/KvScopedValue.h"

KVGS_DEFINE_MEMBERS(KvGsBaseTrView)

namespace {

constexpr double kHuge = 1e200;

// Collects the drawables of the entity nodes that a spatial query finds.
class KvSiSpatialSelectVisitor : public KvSiRecursiveVisitor {
 public:
  // Results are appended to the caller's vector, which is held by reference and must outlive the
  // visitor.
  KvSiSpatialSelectVisitor(std::vector<const KvGiDrawable*>& found, bool wholeOnly)
      : m_found(found), m_wholeOnly(wholeOnly) {}
  void visit(KvSiEntity* entity, bool completelyInside) override {
    if (m_wholeOnly && !completelyInside)
      return;
    // The cast is unchecked and relies on the queried index holding entity nodes only.
    auto* node = static_cast<KvGsEntityNode*>(entity);
    if (node->hasFlag(KvGsNode::kHidden))
      return;
    if (const KvGiDrawable* drawable = node->underlyingDrawable())
      m_found.push_back(drawable);
  }

 private:
  std::vector<const KvGiDrawable*>& m_found;
  bool m_wholeOnly;
};

// True only when the property exists, is a boolean and is set; a missing device, dictionary or
// key, or another type, gives false.
bool kernelDevice(const KvGsBaseVectorizeDevice* device) {
  if (!device)
    return false;
  const KvSmartPtr<KvRxDictionary> properties = const_cast<KvGsBaseVectorizeDevice*>(device)->properties();
  const KvString key(L"KernelDevice");
  if (!properties || !properties->has(key))
    return false;
  const auto* variant = dynamic_cast<const KvRxVariant*>(properties->getAt(key).get());
  return variant && variant->type() == KvVariant::Type::kBool && variant->getBool();
}

}  // namespace

KvGeExtents3d KvGsBaseTrView::emptyExtents() { return KvGeExtents3d(); }

bool KvGsBaseTrView::isValidExtents(const KvGeExtents3d& extents) { return extents.isValidExtents(); }

// All six bounds must reach the limit. A box that is unbounded in x alone is still treated as
// usable.
bool KvGsBaseTrView::testOutOfHugeExtent(const KvGeExtents3d& extents) {
  const KvGePoint3d& lo = extents.minPoint();
  const KvGePoint3d& hi = extents.maxPoint();
  return lo.x <= -kHuge && lo.y <= -kHuge && lo.z <= -kHuge && hi.x >= kHuge && hi.y >= kHuge && hi.z >= kHuge;
}

KvGsBaseVectorizer* KvGsBaseTrView::vectorizer() const { return m_vectorizer; }

// Null is ignored, so a stored pointer can be replaced but not cleared through this call.
void KvGsBaseTrView::setClientPointer(void* pointer) {
  if (pointer)
    m_clientPointer = pointer;
}

void KvGsBaseTrView::collectExtents(KvGeExtents3d& extents, bool highlightedOnly) const {
  // Whatever the caller passed in is discarded, and the result stays invalid if no root
  // contributes.
  extents = emptyExtents();
  for (const RootDrawable& root : rootDrawables()) {
    auto* model = kvrxCast<KvGsBaseModel>(root.model);
    KvGsNode* node = model && model->enableViewExtentsCalculation() ? getRootNode(root) : nullptr;
    if (!node)
      continue;
    // Nodes are asked with the model's own viewport id, so it has to be looked up for each root.
    const uint32_t localId = localViewportId(root.model);
    KvGeExtents3d part;
    if (auto* container = KvGsContainerNode::cast(node)) {
      const bool answered =
          highlightedOnly ? container->getHLEntityExtents(localId, part) : container->realExtents(localId, part);
      // A valid container answer ends this root; otherwise the node is tried as an entity below.
      if (answered && part.isValidExtents()) {
        extents.addExt(part);
        continue;
      }
    }
    // An entity's huge box is dropped here, so that one unbounded drawable does not swallow the
    // union of the others.
    auto* entity = dynamic_cast<KvGsEntityNode*>(node);
    if (entity && entity->extents(localId, part) && part.isValidExtents() && !testOutOfHugeExtent(part))
      extents.addExt(part);
  }
}

void KvGsBaseTrView::modelsExtents(KvGeExtents3d& extents) const { collectExtents(extents, false); }

void KvGsBaseTrView::highlightedExtents(KvGeExtents3d& extents) const { collectExtents(extents, true); }

void KvGsBaseTrView::viewHelperExtents(KvGeExtents3d& extents) const {
  modelsExtents(extents);
  // The database is consulted only when the models gave nothing valid. A valid but huge result
  // skips this block, fails the test after it and ends in the window fallback.
  if (!extents.isValidExtents() && !kernelDevice(baseDevice())) {
    const KvGiContext* context = userGiContext();
    const auto* database = context ? static_cast<const KvDbDatabase*>(context->database()) : nullptr;
    // Without a database the extents are returned invalid, and the window fallback is not reached.
    if (!database)
      return;
    extents = usesPaperSpaceExtents() ? KvGeExtents3d(database->pextmin(), database->pextmax())
                                      : KvGeExtents3d(database->extmin(), database->extmax());
  }
  if (extents.isValidExtents() && !testOutOfHugeExtent(extents))
    return;
  // The viewport's corners at z = 0 in eye coordinates, taken to world.
  KvGePoint2d lowerLeft, upperRight;
  // The corners may come in either order, so minimum and maximum are sorted per axis: x values 4
  // and -4 give -4 to 4. This is done in eye space, before the box is taken to world.
  viewportDcCorners(lowerLeft, upperRight);
  extents = KvGeExtents3d(KvGePoint3d(std::min(lowerLeft.x, upperRight.x), std::min(lowerLeft.y, upperRight.y), 0.0),
                          KvGePoint3d(std::max(lowerLeft.x, upperRight.x), std::max(lowerLeft.y, upperRight.y), 0.0));
  extents.transformBy(eyeToWorldMatrix());
}

// The answer tells whether at least one index was queried, not whether something was found. Hits
// are added behind what the vector already holds.
bool KvGsBaseTrView::spatialSelect(const KvGePoint3d* points, int count, std::vector<const KvGiDrawable*>& found,
                                   int mode) {
  std::vector<KvGePoint2d> eye;
  if (!points) {
    if (count != 0)
      return false;
    // Null points with count 0 stand for the whole view: a field of 10 by 6 gives the corners (-5,
    // -3) and (5, 3).
    eye = {{-fieldWidth() / 2.0, -fieldHeight() / 2.0}, {fieldWidth() / 2.0, fieldHeight() / 2.0}};
  } else {
    if (count <= 0)
      return false;
    const KvGeMatrix3d worldToEye = viewingMatrix();
    for (int i = 0; i < count; ++i) {
      // The shape is built in eye coordinates, where depth is dropped and only x and y count.
      const KvGePoint3d p = worldToEye * points[i];
      eye.push_back({p.x, p.y});
    }
  }
  // A point pick given as its aperture's two corners is a crossing window.
  if (mode == kPointMode && eye.size() == 2)
    mode = kCrossingMode;

  // The guard returns the vectorizer on every way out. The scoped mode word is declared after it
  // and so is destroyed first, while the vectorizer is still held.
  KvDrawOrderBaseVectorizer* selector = acquireVectorizer(0);
  VectorizerThreadGuard guard(*this, selector);
  KvScopedValue<uint32_t> selectionMode(selector->modeWordRef(), kSelectionVectorizerMode);
  bool queried = false;
  for (const RootDrawable& root : rootDrawables()) {
    // An abort keeps the hits gathered so far and goes on to the normal return.
    if (selector->regenAbort())
      break;
    auto* model = kvrxCast<KvGsBaseModel>(root.model);
    auto* container = model ? KvGsContainerNode::cast(model->drawableGsNode(root.drawable.get())) : nullptr;
    if (!container)
      continue;
    KvSiSpatialIndex* index = container->spatialIndex(localViewportId(model));
    if (!index)
      continue;
    KvGeExtents3d indexExtents;
    // If the index cannot give its extents, the wholly-inside rule is switched off and touching
    // entities are taken in window modes too.
    const bool hasExtents = index->extents(indexExtents);
    // Window shapes take only what lies wholly inside; crossing shapes and fences what they touch.
    KvSiSpatialSelectVisitor visitor(found, hasExtents && (mode == KvGsView::kWindow || mode == KvGsView::kWPoly));
    const std::unique_ptr<KvGsSpatialQuery> shape =
        KvGsSpatialQuery::build(*this, model, indexExtents, static_cast<int>(eye.size()), eye.data());
    if (!shape)
      continue;
    index->query(*shape, visitor);
    queried = true;
  }
  return queried;
}

// Each model drops what it holds for this view; the view itself is invalidated as well unless only
// cached geometry is meant.
void KvGsBaseTrView::invalidateView(bool cachedGeometryOnly) {
  for (KvGsModel* model : models())
    model->invalidate(this);
  if (!cachedGeometryOnly)
    invalidate();
}

bool KvGsBaseTrView::hasMetafileData(const KvRxObject* data) const {
  // Compares the class descriptor itself, so an object of a derived class with its own descriptor
  // does not match.
  return data != nullptr && data->isA() == kvTrVisMetafileDesc();
}

void KvGsBaseTrView::updateGridGeomData() {
  // A view that uses paper-space extents keeps its grid data untouched.
  if (!usesPaperSpaceExtents())
    KvGsBaseVectorizeView::updateGridGeomData();
}

KvGsBaseTrView::VectorizerThreadGuard::~VectorizerThreadGuard() {
  // A guard made with a null vectorizer has nothing to give back.
  if (m_vectorizer)
    m_view.releaseVectorizer(m_vectorizer);
}
