/*
 * Lends vectorizers from a pool to the vectorization and works out the depth figures of the view.
 * Between beginViewVectorization() and endViewVectorization() one vectorizer stays in m_current,
 * and the metafile calls and vectorizeDrawable() go to it; outside that span a drawable borrows
 * one for itself. A vectorizer moves between m_free and m_inUse and is made only when m_free is
 * empty. The depth side builds a world box around the working plane, takes it to eye space, and
 * uses its z range both to widen the scene's depth and to choose the depth scale.
 */
#include "renderer/device/KvBaseTrVecView.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "kvbase/ge/KvGeLine3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePlane.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "kvbase/rx/basics/KvString.h"
#include "kvbase/rx/basics/KvThreadsCounter.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"

namespace {

constexpr double kTiny = 1e-10;
// The working plane's intersection tolerance.
constexpr KvGeTol kPlaneTol(5e-07, 5e-07);

// An answer of 0 means that no count is stored, which maxVectorizers() turns into
// kDefaultRegenThreads.
uint32_t storedRegenThreads(KvGsBaseVectorizeDevice& device) {
  const KvSmartPtr<KvRxDictionary> properties = device.properties();
  const KvString key(L"MaxRegenThreads");
  if (!properties || !properties->has(key))
    return 0;
  const auto* variant = dynamic_cast<const KvRxVariant*>(properties->getAt(key).get());
  if (!variant)
    return 0;
  switch (variant->type()) {
    case KvVariant::Type::kInt16:
      return static_cast<uint16_t>(variant->getInt16());
    case KvVariant::Type::kInt32:
      // Only the low 16 bits count: 65536 becomes 0 and so reads as not stored.
      return static_cast<uint16_t>(variant->getInt32());
    default:
      return 0;
  }
}

KvBaseTrVecView::VectorizerRef drawOrderVectorizer(KvBaseTrVecView& view) {
  auto vectorizer = std::make_shared<KvDrawOrderBaseVectorizer>();
  vectorizer->setUp(view, view);
  return vectorizer;
}

// Null stands for the draw-order vectorizer. The pointer is atomic because acquireVectorizer() can
// read it on a worker thread.
std::atomic<KvBaseTrVecView::VectorizerFactory> g_vectorizerFactory{nullptr};

}  // namespace

void KvBaseTrVecView::setVectorizerFactory(VectorizerFactory factory) { g_vectorizerFactory.store(factory); }

KvBaseTrVecView::VectorizerFactory KvBaseTrVecView::vectorizerFactory() {
  VectorizerFactory factory = g_vectorizerFactory.load();
  return factory ? factory : &drawOrderVectorizer;
}

KvBaseTrVecView::KvBaseTrVecView() = default;

KvBaseTrVecView::~KvBaseTrVecView() {
  // The vectorizers were set up with this view, so they are dropped while it is still whole; left
  // to the members' own destruction they would go after m_poolLock.
  m_inUse.clear();
  m_free.clear();
}

KvGeMatrix3d KvBaseTrVecView::worldToDeviceMatrix() const { return eyeToScreenMatrix() * viewingMatrix(); }

void KvBaseTrVecView::clearLinetypeCache() {
  for (const VectorizerRef& vectorizer : m_free)
    vectorizer->clearLinetypeCache();
}

unsigned KvBaseTrVecView::maxVectorizers() const {
  KvGsBaseVectorizeDevice* device = baseDevice();
  if (!device || !device->hasFlag(KvGsBaseVectorizeDevice::kMtRegen))
    return 1;
  const uint32_t stored = storedRegenThreads(*device);
  return stored != 0 ? stored : kDefaultRegenThreads;
}

// The pool is reached from worker threads during a multithreaded vectorization, and only then locks: the counter
// rises before the first worker starts and falls after the last one ends.
KvMutexPtr* KvBaseTrVecView::poolLockWhileThreaded() { return kvThreadsCounter() ? &m_poolLock : nullptr; }

KvDrawOrderBaseVectorizer* KvBaseTrVecView::acquireVectorizer(int) {
  KvMutexPtrAutoLock lock(poolLockWhileThreaded());
  VectorizerRef vectorizer;
  if (!m_free.empty()) {
    // The vectorizer returned last is taken first. The list in use holds a reference from here on,
    // which keeps the raw pointer given to the caller alive.
    vectorizer = std::move(m_free.back());
    m_free.pop_back();
  } else {
    vectorizer = vectorizerFactory()(*this);
  }
  m_inUse.push_back(vectorizer);
  // The context is set at every acquisition, since a reused vectorizer may still carry the one
  // from its earlier use.
  if (KvGsBaseVectorizeDevice* device = baseDevice())
    vectorizer->setContext(device->userGiContext());
  return vectorizer.get();
}

void KvBaseTrVecView::releaseVectorizer(KvDrawOrderBaseVectorizer* vectorizer) {
  KvMutexPtrAutoLock lock(poolLockWhileThreaded());
  auto found = std::find_if(m_inUse.begin(), m_inUse.end(),
                            [vectorizer](const VectorizerRef& ref) { return ref.get() == vectorizer; });
  // A vectorizer that is not in use is ignored, so releasing one twice does not put it into the
  // free list twice.
  if (found == m_inUse.end())
    return;
  m_free.push_back(std::move(*found));
  m_inUse.erase(found);
}

bool KvBaseTrVecView::vectorizeDrawable(const KvGiDrawable* drawable) {
  KvDrawOrderBaseVectorizer* vectorizer = m_current;
  std::optional<VectorizerThreadGuard> guard;
  // Inside a view vectorization the current vectorizer is used and no guard is made, because that
  // vectorizer must stay in use until the view ends.
  if (!vectorizer) {
    vectorizer = acquireVectorizer(0);
    guard.emplace(*this, vectorizer);
  }
  const bool drawn = vectorizer->drawDirect(drawable);
  // The flags are copied while the vectorizer is still held; after its return another drawable
  // could change them.
  m_drawnFlags = vectorizer->drawnDrawableFlags();
  return drawn;
}

void KvBaseTrVecView::beginViewVectorization() {
  KvTrVecView::beginViewVectorization();
  // A second beginning without an end keeps the running vectorizer instead of taking another from
  // the pool.
  if (m_current)
    return;
  KvDrawOrderBaseVectorizer* vectorizer = acquireVectorizer(0);
  // The vectorizer goes back to the pool when its beginning fails.
  bool begun = false;
  KvScopeExit giveBack([&] {
    if (!begun)
      releaseVectorizer(vectorizer);
  });
  vectorizer->beginViewVectorization();
  begun = true;
  // Set last, so that a beginning that throws leaves no current vectorizer behind.
  m_current = vectorizer;
}

void KvBaseTrVecView::endViewVectorization() {
  if (KvDrawOrderBaseVectorizer* vectorizer = m_current) {
    // Cleared before the vectorizer ends its work, so the view has no current vectorizer even if
    // that throws.
    m_current = nullptr;
    VectorizerThreadGuard guard(*this, vectorizer);
    vectorizer->endViewVectorization();
  }
  KvTrVecView::endViewVectorization();
}

// The metafile calls have an effect only during a view vectorization; outside one this answers
// null and the others do nothing.
KvRxObjectPtr KvBaseTrVecView::newGsMetafile() { return m_current ? m_current->newGsMetafile() : nullptr; }

void KvBaseTrVecView::beginMetafile(KvRxObject* metafile) {
  if (m_current)
    m_current->beginMetafile(metafile, recordingNode());
}

void KvBaseTrVecView::endMetafile(KvRxObject* metafile) {
  if (m_current)
    m_current->endMetafile(metafile, recordingNode());
}

void KvBaseTrVecView::playMetafile(const KvRxObject* metafile) {
  if (m_current)
    m_current->playMetafile(metafile, nullptr);
}

bool KvBaseTrVecView::platformSceneDept(double& front, double& back, int) const {
  KvGeExtents3d extents;
  modelsExtents(extents);
  if (!extents.isValidExtents())
    return false;
  extents.transformBy(viewingMatrix());
  // Eye z grows towards the viewer, so the front is the largest z. The clips can only narrow the
  // range: models from -20 to 5 with a front clip at 2 and a back clip at -8 give front 2 and back
  // -8.
  front = extents.maxPoint().z;
  back = extents.minPoint().z;
  if (isFrontClipped())
    front = std::min(front, frontClip());
  if (isBackClipped())
    back = std::max(back, backClip());
  return true;
}

bool KvBaseTrVecView::sceneDept(double& front, double& back, int overlay) {
  // A 2D view gives a range only when exactly one of its two clips is on.
  if (mode() == k2DOptimized && isFrontClipped() == isBackClipped())
    return false;
  if (!platformSceneDept(front, back, overlay))
    return false;
  if (overlay != 0)
    return true;
  const KvGeExtents3d plane = workingPlaneExtents();
  if (plane.isValidExtents()) {
    const KvGeExtents3d eye = toEye(plane);
    // The plane can widen the range but never narrow it: a scene from -5 to 5 and a plane from -8
    // to 3 give back -8 and front 5.
    back = std::min(back, eye.minPoint().z);
    front = std::max(front, eye.maxPoint().z);
  }
  return true;
}

KvGeExtents3d KvBaseTrVecView::toEye(const KvGeExtents3d& world) {
  KvGeExtents3d eye = world;
  eye.transformBy(viewingMatrix());
  return eye;
}

// Projects the viewport's corners onto the UCS plane at the record's elevation, then adds the
// surroundings of the UCS origin and the reach of the axes. The work on the plane is done in UCS
// coordinates, where it is simply z = elevation; points go back to world before they enter the
// box.
KvGeExtents3d KvBaseTrVecView::workingPlaneExtents() const {
  KvGeExtents3d extents;
  const KvDbObjectId id(static_cast<KvDbStub*>(getClientViewInfo().viewportObjectId));
  if (id.isNull())
    return extents;
  const KvSmartPtr<KvDbObject> record = kvdbOpenObjectAs<KvDbObject>(id);
  const KvDbAbstractViewportData* data = record ? KvDbAbstractViewportData::of(record.get()) : nullptr;
  if (!data)
    return extents;
  KvGePoint3d origin;
  KvGeVector3d xAxis, yAxis;
  data->getUcs(record.get(), origin, xAxis, yAxis);
  double elevation = data->elevation(record.get());
  const KvGeVector3d normal = xAxis.crossProduct(yAxis).normal();
  KvGeMatrix3d ucsToWorld;
  ucsToWorld.setCoordSystem(origin, xAxis, yAxis, normal);
  const KvGeMatrix3d worldToUcs = ucsToWorld.inverse();

  KvGePoint2d lowerLeft, upperRight;
  viewportDcCorners(lowerLeft, upperRight);
  const KvGeMatrix3d eyeToWorld = eyeToWorldMatrix();
  KvGePoint3d corners[4] = {{lowerLeft.x, lowerLeft.y, 0.0},
                            {lowerLeft.x, upperRight.y, 0.0},
                            {upperRight.x, lowerLeft.y, 0.0},
                            {upperRight.x, upperRight.y, 0.0}};
  for (KvGePoint3d& corner : corners)
    corner = worldToUcs * (eyeToWorld * corner);

  // The corners are laid onto the working plane along the view direction.
  const KvGeVector3d viewDirection = position() - target();
  // Three cases: looking straight along the normal, setting z is the whole projection; at a slant,
  // each corner follows the view direction to the plane; edge-on, that direction never meets the
  // plane, so the corners stay where they are.
  if (viewDirection.isParallelTo(normal)) {
    for (KvGePoint3d& corner : corners)
      corner.z = elevation;
  } else if (!viewDirection.isPerpendicularTo(normal)) {
    if (std::fabs(elevation) <= kTiny)
      elevation = 0.0;
    const KvGeVector3d ucsDirection = worldToUcs * viewDirection;
    const KvGePlane plane(KvGePoint3d(0.0, 0.0, elevation), KvGeVector3d(0.0, 0.0, 1.0));
    for (KvGePoint3d& corner : corners) {
      KvGePoint3d onPlane;
      // A corner for which no intersection is found keeps its unprojected place and still counts
      // in the box.
      if (plane.intersectWith(KvGeLine3d(corner, ucsDirection), onPlane, kPlaneTol))
        corner = onPlane;
    }
  }
  for (const KvGePoint3d& corner : corners)
    extents.addPoint(ucsToWorld * corner);

  // The neighbourhood of the UCS origin: 3 pixels behind to 15 pixels ahead on each axis.
  KvGePoint2d pixels;
  getNumPixelsInUnitSquare(KvGePoint3d(0.0, 0.0, 0.0), pixels, true);
  double p = std::min(pixels.x, pixels.y);
  // A density of practically zero would make the divisions below blow up, so one pixel per unit is
  // assumed. With 10 pixels per unit the box runs from -0.3 to 1.5 on each axis.
  if (std::fabs(p) <= kTiny)
    p = 1.0;
  KvGeExtents3d neighbourhood(KvGePoint3d(-3.0 / p, -3.0 / p, -3.0 / p), KvGePoint3d(15.0 / p, 15.0 / p, 15.0 / p));
  neighbourhood.transformBy(ucsToWorld);
  extents.addPoint(neighbourhood.minPoint());
  extents.addPoint(neighbourhood.maxPoint());

  // The axes' reach from the viewport's centre.
  const KvGePoint3d centre =
      eyeToWorld * KvGePoint3d((lowerLeft.x + upperRight.x) / 2.0, (lowerLeft.y + upperRight.y) / 2.0, 0.0);
  // The shorter side sets the reach: a viewport of 40 by 30 extends the box by 30 axis lengths
  // both ways from the centre.
  const double size = std::min(std::fabs(upperRight.x - lowerLeft.x), std::fabs(upperRight.y - lowerLeft.y));
  for (const KvGeVector3d& axis : {xAxis, yAxis, normal}) {
    extents.addPoint(centre + axis * size);
    extents.addPoint(centre - axis * size);
  }
  return extents;
}

double KvBaseTrVecView::depthScale(bool cached) {
  // The cached answer is the last scale that was computed, and 0 before the first. A call that
  // finds no working plane returns 0 but leaves the cached value alone.
  if (cached)
    return m_depthScale;
  const KvGeExtents3d plane = workingPlaneExtents();
  if (!plane.isValidExtents())
    return 0.0;
  const KvGeExtents3d eye = toEye(plane);
  // Depths can lie on either side of the eye plane, so the larger absolute z counts: a range from
  // -250 to 40 is scaled for 250.
  m_depthScale = depthScaleFor(std::max(std::fabs(eye.maxPoint().z), std::fabs(eye.minPoint().z)));
  return m_depthScale;
}

double KvBaseTrVecView::depthScaleFor(double largestDepth) {
  if (largestDepth <= kTiny)
    return 0.0;
  // Powers of ten by multiplication are exact up to 10^22, and 1 / 10^k is the nearest double to 10^-k; a library
  // pow may be an ulp off, which decides "above 1" for depths that are powers of ten.
  const int exponent = static_cast<int>(std::floor(std::log10(largestDepth)));
  double power = 1.0;
  for (int i = 0; i < std::abs(exponent); ++i)
    power *= 10.0;
  double scale = exponent >= 0 ? 1.0 / power : power;
  // Rounding the exponent down leaves a product from 1 up to 10, so one more step is needed unless
  // it is exactly 1. A depth of 250 gives 0.01, then 2.5 is above 1 and the scale becomes 0.001; a
  // depth of 100 keeps 0.01; a depth of 0.05 gives 100, then 10.
  if (scale * largestDepth > 1.0)
    scale *= 0.1;
  return scale;
}
