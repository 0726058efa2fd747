/*
 * Draws a list of drawables quickly by leaving out what would not be seen. display and drawBlock
 * pass each drawable to a draw context, which drops those outside the viewport, draws only the
 * last of a run that falls on one spot, and sends the rest to drawOne. drawOne notes whether a
 * tiny simple entity may be drawn as a segment, and subDoDraw acts on that note. Large blocks come
 * back through subDoDraw into drawBlock, which runs a context of its own over their entities. Both
 * passes must end with a flush, or the last run is lost.
 */
#include "views/KvGsPreviewView.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kvbase/gi/KvGiDrawTest.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvcore/CJnHostAppService.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/entities/curves/KvDbEllipse.h"
#include "kvdb/entities/curves/KvDbPolylines.h"
#include "kvdb/entities/curves/KvDbSpline.h"
#include "kvdb/entities/fills/KvDbFilledEntities.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"

namespace {

// A device rectangle as doubles: minimum x, minimum y, maximum x, maximum y.
using Rect = double[4];

bool sameWithin(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

// Both sides must be within the tolerance. With a tolerance of 1, a box from (10, 20) to (10.5,
// 20.8) is a dot, but a level line from (10, 20) to (30, 20) is not.
bool isDot(const double rect[4], double tolerance) {
  return sameWithin(rect[0], rect[2], tolerance) && sameWithin(rect[1], rect[3], tolerance);
}

// The box is taken by value, so the caller's extents stay in their own coordinates.
void deviceRect(KvGeExtents3d box, const KvGeMatrix3d& toDevice, double rect[4]) {
  box.transformBy(toDevice);
  rect[0] = box.minPoint().x;
  rect[1] = box.minPoint().y;
  rect[2] = box.maxPoint().x;
  rect[3] = box.maxPoint().y;
}

// The classes whose small members are drawn as their extents segment.
bool isSimpleEntity(const KvGiDrawable* drawable) {
  // Comes first so that an attribute definition is refused even if one of the casts below would
  // accept it.
  if (kvrxCast<KvDbAttributeDefinition>(drawable))
    return false;
  if (kvrxCast<KvDbPolyline>(drawable) || kvrxCast<KvDbText>(drawable) || kvrxCast<KvDbCircle>(drawable) ||
      kvrxCast<KvDbArc>(drawable) || kvrxCast<KvDbSpline>(drawable) || kvrxCast<KvDbEllipse>(drawable) ||
      kvrxCast<KvDbWipeout>(drawable))
    return true;
  const auto* hatch = kvrxCast<KvDbHatch>(drawable);
  // A gradient hatch does not qualify and is drawn in full.
  return hatch && !hatch->isGradient();
}

}  // namespace

// What both passes share: the run of drawables that shrink to one pixel, of which only the last is drawn.
class KvGsPreviewDrawContext {
 public:
  explicit KvGsPreviewDrawContext(KvGsPreviewView& view) : m_view(view) {}
  // Releases a drawable that is still pending without drawing it, since flush calls into the view;
  // the owner has to flush beforehand.
  virtual ~KvGsPreviewDrawContext() { kvrxRelease(m_pending); }

  // Whatever is not a dot on the pending spot first flushes the pending drawable, so the drawing
  // order is kept. A dot is only remembered, and it replaces an earlier one on the same spot.
  void process(const KvGiDrawable* drawable) {
    KvGeExtents3d extents;
    double rect[4];
    if (!extentsOf(drawable, extents, rect)) {
      flush();
      m_view.drawOne(drawable, extents, rect);
      return;
    }
    if (isOutside(rect)) {
      flush();
      return;
    }
    if (isDot(rect, KvGsPreviewView::kRunTolerance)) {
      // The spot is that of the first dot in the run and does not move with later ones, so a run
      // cannot creep. With a tolerance of 1, dots at x = 10, 10.8 and 11.6 give a run of two; the
      // third is 1.6 from the first, so the second is drawn and a new run starts at 11.6.
      if (m_pending && !(sameWithin(m_point[0], rect[0], KvGsPreviewView::kRunTolerance) &&
                         sameWithin(m_point[1], rect[1], KvGsPreviewView::kRunTolerance)))
        flush();
      if (!m_pending) {
        m_point[0] = rect[0];
        m_point[1] = rect[1];
      }
      m_extents = extents;
      std::copy(rect, rect + 4, m_rect);
      // The new reference is taken before the old one is released, because both may be the same
      // drawable. It also keeps a block's entity alive after drawBlock has closed it and moved on.
      kvrxAddRef(drawable);
      kvrxRelease(m_pending);
      m_pending = drawable;
      return;
    }
    flush();
    m_view.drawOne(drawable, extents, rect);
  }
  void flush() {
    const KvGiDrawable* pending = m_pending;
    if (!pending)
      return;
    // Cleared before the draw, so that a flush during it finds nothing pending; the local pointer
    // keeps the reference until the draw is done.
    m_pending = nullptr;
    m_view.drawOne(pending, m_extents, m_rect);
    kvrxRelease(pending);
  }

 protected:
  // On true both outputs must be set: extents in the drawable's own space and rect in device
  // units. process calls isOutside only after a true answer for the same drawable.
  virtual bool extentsOf(const KvGiDrawable* drawable, KvGeExtents3d& extents, double rect[4]) = 0;
  virtual bool isOutside(const double rect[4]) const = 0;

  KvGsPreviewView& m_view;

 private:
  const KvGiDrawable* m_pending = nullptr;
  double m_point[2] = {0, 0};
  KvGeExtents3d m_extents;
  double m_rect[4] = {0, 0, 0, 0};
};

namespace {

// The view's own drawables: extents from the drawables, the viewport in device units.
class DisplayContext final : public KvGsPreviewDrawContext {
 public:
  explicit DisplayContext(KvGsPreviewView& view) : KvGsPreviewDrawContext(view) {
    KvGsDCRect viewport;
    view.getViewport(viewport);
    // The viewport's corners may come in either order, so they are sorted here; the outside test
    // relies on minimum before maximum.
    m_viewport[0] = std::min(viewport.m_min.x, viewport.m_max.x);
    m_viewport[1] = std::min(viewport.m_min.y, viewport.m_max.y);
    m_viewport[2] = std::max(viewport.m_min.x, viewport.m_max.x);
    m_viewport[3] = std::max(viewport.m_min.y, viewport.m_max.y);
    m_toDevice = view.worldToDeviceMatrix();
  }

 protected:
  bool extentsOf(const KvGiDrawable* drawable, KvGeExtents3d& extents, double rect[4]) override {
    if (!drawable || !drawable->bounds(extents) || !extents.isValidExtents())
      return false;
    deviceRect(extents, m_toDevice, rect);
    return true;
  }
  // A rectangle is outside only when the gap exceeds the tolerance. With a right edge of 800 and a
  // tolerance of 1, one that starts at 800.5 is kept and one that starts at 801.5 is dropped.
  bool isOutside(const double rect[4]) const override {
    const double tol = KvGsPreviewView::kRunTolerance;
    return rect[0] - tol > m_viewport[2] || rect[1] - tol > m_viewport[3] || m_viewport[0] > rect[2] + tol ||
           m_viewport[1] > rect[3] + tol;
  }

 private:
  double m_viewport[4];
  KvGeMatrix3d m_toDevice;
};

}  // namespace

// The entities of one block: extents from the draw test, in the block's model space taken to device units.
class KvGsPreviewBlockContext final : public KvGsPreviewDrawContext, public KvDrawTestContext {
 public:
  KvGsPreviewBlockContext(KvGsPreviewView& view, const KvGeMatrix3d& toDevice)
      : KvGsPreviewDrawContext(view), m_toDevice(toDevice) {
    KvGsDCRect viewport;
    view.getViewport(viewport);
    m_viewport[0] = std::min(viewport.m_min.x, viewport.m_max.x);
    m_viewport[1] = std::min(viewport.m_min.y, viewport.m_max.y);
    m_viewport[2] = std::max(viewport.m_min.x, viewport.m_max.x);
    m_viewport[3] = std::max(viewport.m_min.y, viewport.m_max.y);
  }

  // Replaces whatever was collected so far, while addPoints extends it.
  void setExtents(const KvGeExtents3d& box) override {
    m_collected = box;
    m_hasExtents = true;
    m_clippedOut = clipTestOut(box);
  }
  void addPoints(uint32_t count, const KvGePoint3d* points) override {
    for (uint32_t i = 0; i < count; ++i)
      m_collected.addPoint(points[i]);
    // A call with no points leaves the flag as it was, so an entity that reports nothing counts as
    // having no extents.
    m_hasExtents = count > 0 || m_hasExtents;
    m_clippedOut = clipTestOut(m_collected);
  }
  KvGiWorldDraw* worldDraw() override { return &m_view.vectorizer(); }
  KvGiViewportDraw* viewportDraw() override { return &m_view.vectorizer(); }
  // The caches belong to the view and not to this context, so what the draw test stores for one
  // block can be found again while another is drawn.
  bool cachedExtents(uint64_t key, KvGeExtents3d& box) override { return m_view.cachedExtents(key, box); }
  void storeExtents(uint64_t key, const KvGeExtents3d& box) override { m_view.storeExtents(key, box); }
  bool cachedFlag(uint64_t key, uint8_t& flag) override { return m_view.cachedFlag(key, flag); }
  void storeFlag(uint64_t key, uint8_t flag) override { m_view.storeFlag(key, flag); }
  bool cachedValue(uint64_t key, uint32_t& value) override { return m_view.cachedValue(key, value); }
  void storeValue(uint64_t key, uint32_t value) override { m_view.storeValue(key, value); }

 protected:
  bool extentsOf(const KvGiDrawable* drawable, KvGeExtents3d& extents, double rect[4]) override {
    // One context serves all entities of the block, so without this reset the boxes of earlier
    // ones would grow into the next.
    m_collected = KvGeExtents3d();
    m_hasExtents = false;
    m_clippedOut = false;
    const auto* test = dynamic_cast<const KvGiDrawTestService*>(kvrxGetService(KvRxServiceId::kDrawTest));
    // Without the service, after a failed test or with no extents reported, the answer is false
    // and process draws the entity without testing its place.
    if (!test || !test->test(drawable, *this) || !m_hasExtents)
      return false;
    extents = m_collected;
    deviceRect(extents, m_toDevice, rect);
    return true;
  }
  // Needs no rectangle: the answer was worked out when the draw test reported its extents, and it
  // holds for the entity last given to extentsOf.
  bool isOutside(const double*) const override { return m_clippedOut; }

 private:
  // Whether the box, in device units, lies wholly outside the viewport.
  bool clipTestOut(const KvGeExtents3d& box) const {
    // An invalid box has no place to compare, so it does not count as outside.
    if (!box.isValidExtents())
      return false;
    double rect[4];
    deviceRect(box, m_toDevice, rect);
    const double tol = KvGsPreviewView::kRunTolerance;
    return rect[0] - tol > m_viewport[2] || rect[1] - tol > m_viewport[3] || m_viewport[0] > rect[2] + tol ||
           m_viewport[1] > rect[3] + tol;
  }

  KvGeMatrix3d m_toDevice;
  double m_viewport[4];
  KvGeExtents3d m_collected;
  bool m_hasExtents = false;
  bool m_clippedOut = false;
};

KvGsPreviewView::~KvGsPreviewView() { eraseAll(); }

// Each entry in the list holds a reference of its own, so a drawable added twice is listed twice
// and released twice by eraseAll.
bool KvGsPreviewView::add(KvGiDrawable* drawable, KvGsModel*) {
  if (!drawable)
    return false;
  kvrxAddRef(drawable);
  m_drawables.push_back(drawable);
  return true;
}

// Null entries are skipped by the single add, and the answer is still true.
bool KvGsPreviewView::add(KvGiDrawable* const* drawables, int32_t count) {
  if (count <= 0 || !drawables)
    return false;
  m_drawables.reserve(m_drawables.size() + size_t(count));
  for (int32_t i = 0; i < count; ++i)
    add(drawables[i], nullptr);
  return true;
}

void KvGsPreviewView::eraseAll() {
  std::vector<KvGiDrawable*> drawables;
  // The list is emptied before anything is released, so a release that leads back to this view
  // finds no entry about to go.
  drawables.swap(m_drawables);
  for (KvGiDrawable* drawable : drawables)
    kvrxRelease(drawable);
}

bool KvGsPreviewView::cachedExtents(uint64_t key, KvGeExtents3d& box) const {
  const auto found = m_blockExtentsCache.find(key);
  if (found == m_blockExtentsCache.end())
    return false;
  box = found->second;
  return true;
}

bool KvGsPreviewView::cachedFlag(uint64_t key, uint8_t& flag) {
  // A memo of the last key found stands before the map, so repeated questions about one block skip
  // the lookup. The separate flag is needed because any key value, 0 included, could be a real
  // one.
  if (m_hasFlagMemo && key == m_lastFlagKey) {
    flag = m_lastFlagValue;
    return true;
  }
  const auto found = m_blockFlagCache.find(key);
  if (found == m_blockFlagCache.end())
    return false;
  flag = found->second;
  m_hasFlagMemo = true;
  m_lastFlagKey = key;
  m_lastFlagValue = flag;
  return true;
}

void KvGsPreviewView::storeFlag(uint64_t key, uint8_t flag) {
  m_blockFlagCache[key] = flag;
  // A memo of the same key would answer the old value.
  if (m_hasFlagMemo && key == m_lastFlagKey)
    m_lastFlagValue = flag;
}

bool KvGsPreviewView::cachedValue(uint64_t key, uint32_t& value) const {
  // Only one key's value is held; asking for another key misses.
  if (!m_hasValue || key != m_valueKey)
    return false;
  value = m_value;
  return true;
}

void KvGsPreviewView::display(bool) {
  DisplayContext context(*this);
  // A copy: a drawable may change the list while it draws.
  const std::vector<KvGiDrawable*> drawables = m_drawables;
  for (const KvGiDrawable* drawable : drawables) {
    // An abort ends the loop but not the method: the drawable still pending is drawn by the flush
    // below.
    if (regenAbort())
      break;
    context.process(drawable);
  }
  context.flush();
}

// Leaves its decision in m_drawAsExtents and m_currentExtents, which subDoDraw reads during the
// draw call. The size test has its own tolerance, apart from the one that forms runs.
void KvGsPreviewView::drawOne(const KvGiDrawable* drawable, const KvGeExtents3d& extents, const double rect[4]) {
  m_drawAsExtents = false;
  if (isSimpleEntity(drawable) && isDot(rect, kDotTolerance)) {
    m_drawAsExtents = true;
    m_currentExtents = extents;
  }
  vectorizer().draw(drawable);
  // Cleared again in case the draw never came to the branch of subDoDraw that uses it; otherwise
  // the next drawable could be drawn as a stale segment.
  m_drawAsExtents = false;
}

bool KvGsPreviewView::subDoDraw(uint32_t drawableFlags, const KvGiDrawable* drawable) {
  if (const auto* block = kvrxCast<KvDbBlockTableRecord>(drawable)) {
    const CJnHostAppService* host = CJnHostAppService::get();
    // A block below the size limit takes the ordinary way, and so does every block when there is
    // no draw test service, since the pass could not then find any extents.
    if (host && host->blockSize(block) >= kLeastBlockPassSize && kvrxGetService(KvRxServiceId::kDrawTest))
      return drawBlock(*block);
    return KvGsVisualView::subDoDraw(drawableFlags, drawable);
  }
  if (m_drawAsExtents) {
    // Reset before drawing, so that it applies to this one drawable and to nothing drawn after it.
    m_drawAsExtents = false;
    const KvGePoint3d corners[] = {m_currentExtents.minPoint(), m_currentExtents.maxPoint()};
    vectorizer().polyline(2, corners, nullptr, kKvGiNoMarker);
    return true;
  }
  return KvGsVisualView::subDoDraw(drawableFlags, drawable);
}

// Expects a host service, which subDoDraw has checked before calling.
bool KvGsPreviewView::drawBlock(const KvDbBlockTableRecord& block) {
  auto* host = CJnHostAppService::get();
  // The mark stands while a block is being drawn. If block A holds B and B holds A again, the
  // inner A ends here, counted as drawn, instead of recursing without end.
  if (host->isBlockMarked(&block))
    return true;
  host->setBlockMark(&block, true);
  // Takes the mark off on every way out, an exception included; a mark left behind would keep the
  // block from being drawn again.
  struct Unmark {
    CJnHostAppService* host;
    const KvDbBlockTableRecord* block;
    ~Unmark() { host->setBlockMark(block, false); }
  } unmark{host, &block};
  // The right-hand factor applies first: from the block's model space to the world, then to the
  // device. The context keeps this product, so it holds for the transform in force at this moment.
  KvGsPreviewBlockContext context(*this, worldToDeviceMatrix() * vectorizer().getModelToWorldTransform());
  std::unique_ptr<KvDbBlockTableRecordIterator> entities = host->newBlockIterator(&block);
  for (entities->start(); !entities->done() && !regenAbort(); entities->step()) {
    KvDbEntityPtr entity = kvdbOpenObjectAs<KvDbEntity>(entities->getEntityId());
    if (!entity)
      continue;
    // Attribute definitions directly in the block are left out, neither drawn nor allowed to end a
    // run.
    if (!kvrxCast<KvDbAttributeDefinition>(entity.get()))
      context.process(entity.get());
    entity->close();
  }
  // Draws the last run while the block is still marked, so a pending entity that leads back to
  // this block is stopped as well.
  context.flush();
  return true;
}
