/*
 * Draws drawables on behalf of one view and answers what they ask about camera, clipping, layers
 * and deviation from that view. Two views are wired in by setUp: m_view answers the questions,
 * while m_walker takes the draw calls and tells whether a node is being recorded.
 * beginViewVectorization then loads context and deviations from m_view and empties the transform
 * stacks. While a node is recorded, model transforms are mirrored on a second stack that serves
 * metafile geometry.
 */
#include "kvbase/gs/vectorize/KvGsBaseVectorizer.h"

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/rx/KvRxClass.h"

KvGsBaseVectorizer::KvGsBaseVectorizer() = default;
KvGsBaseVectorizer::~KvGsBaseVectorizer() = default;

// The parent's descriptor is an argument of the registration, so the parent class is registered
// first; the static makes this happen once, even when threads race to the first call.
KvRxClass* KvGsBaseVectorizer::desc() {
  static KvRxClass* const cls = kvrxEnsureClass(L"KvGsBaseVectorizer", KvGiBaseVectorizer::desc());
  return cls;
}

KvRxClass* KvGsBaseVectorizer::isA() const { return desc(); }

void KvGsBaseVectorizer::setUp(KvGsBaseVectorizeView& drawsFor, KvGsBaseVectorizeView& walksThrough) {
  m_view = &drawsFor;
  m_walker = &walksThrough;
  // The vectorizer is its own viewport, so viewport questions reach the overrides below.
  setViewport(this);
}

bool KvGsBaseVectorizer::draw(const KvGiDrawable* drawable) {
  return m_walker ? m_walker->draw(drawable) : drawDirect(drawable);
}

// Draws through the base class without consulting the walker. The previous m_tracked is put back
// at the end, so a nested call leaves the outer drawable tracked.
bool KvGsBaseVectorizer::drawDirect(const KvGiDrawable* drawable) {
  const KvGiDrawable* outer = m_tracked;
  m_tracked = drawable;
  m_drawnFlags = 0;
  const bool drawn = KvGiBaseVectorizer::draw(drawable);
  // Added after the draw because doDraw assigns m_drawnFlags and would overwrite a bit set
  // earlier.
  if (forceMetafilesDependence())
    m_drawnFlags |= static_cast<uint32_t>(KvGiDrawableFlag::kViewDependentViewportDraw);
  m_tracked = outer;
  return drawn;
}

bool KvGsBaseVectorizer::doDraw(uint32_t drawableFlags, const KvGiDrawable* drawable) {
  // Other drawables that pass through here during the draw must not replace the tracked one's
  // flags.
  if (drawable == m_tracked)
    m_drawnFlags = drawableFlags;
  // A pick of a cached entity plays its metafile inside the descriptor that draw() pushed for it.
  if (const KvRxObject* metafile = m_view ? m_view->metafileInPlaceOf(drawable) : nullptr) {
    m_view->playMetafileInPlace(metafile);
    return true;
  }
  return KvGiBaseVectorizer::doDraw(drawableFlags, drawable);
}

// Each entry holds the whole product down to the base: with base B, pushing T1 and T2 stacks B*T1
// and B*T1*T2, and one pop returns to B*T1. A shared reference stacks nothing, so its pop must
// carry the same flag or it would remove an outer entry.
void KvGsBaseVectorizer::pushMetafileTransform(const KvGeMatrix3d& transform, uint32_t flags) {
  if (flags & kSharedReference)
    return;
  m_metafileStack.push_back((m_metafileStack.empty() ? m_metafileBase : m_metafileStack.back()) * transform);
}

void KvGsBaseVectorizer::popMetafileTransform(uint32_t flags) {
  if (!(flags & kSharedReference) && !m_metafileStack.empty())
    m_metafileStack.pop_back();
}

const KvGeMatrix3d& KvGsBaseVectorizer::metafileTransform() const {
  return m_metafileStack.empty() ? m_metafileBase : m_metafileStack.back();
}

// Entries already stacked keep the product with the earlier base; the new one counts once the
// stack is empty.
void KvGsBaseVectorizer::setTransformForMetafileGeometry(const KvGeMatrix3d& transform) { m_metafileBase = transform; }

KvGeMatrix3d KvGsBaseVectorizer::getTransformForMetafileGeometry() const { return m_metafileBase; }

bool KvGsBaseVectorizer::pushModelTransform(const KvGeMatrix3d& transform) {
  const bool done = KvGiBaseVectorizer::pushModelTransform(transform);
  const bool recording = m_walker && m_walker->recordingNode();
  // Recording may start or stop between a push and its pop, so each level remembers whether it
  // also pushed a metafile transform.
  m_modelPushesMetafile.push_back(recording);
  if (recording)
    pushMetafileTransform(transform, 0);
  return done;
}

bool KvGsBaseVectorizer::popModelTransform() {
  if (!m_modelPushesMetafile.empty()) {
    const bool pushedMetafile = m_modelPushesMetafile.back();
    m_modelPushesMetafile.pop_back();
    if (pushedMetafile)
      popMetafileTransform(0);
  }
  return KvGiBaseVectorizer::popModelTransform();
}

void KvGsBaseVectorizer::beginViewVectorization() {
  KvGiBaseVectorizer::beginViewVectorization();
  // Levels left over from an earlier vectorization would otherwise shift the transforms of this
  // one; m_metafileBase is kept.
  m_modelPushesMetafile.clear();
  m_metafileStack.clear();
  if (!m_view)
    return;
  setContext(m_view->userGiContext());
  double deviations[kKvGiDeviationTypeCount];
  // These deviations are measured at the view's target; deviation() measures at the point it is
  // given.
  m_view->calcDeviations(m_view->target(), deviations);
  setDeviations(deviations);
}

double KvGsBaseVectorizer::deviation(KvGiDeviationType type, const KvGePoint3d& point) const {
  kvgiNoteDeviationAsked();
  if (!m_view)
    return KvGiBaseVectorizer::deviation(type, point);
  // The view's deviation is in world units at a world point; the drawable asks in its model coordinates.
  const KvGePoint3d world = getModelToWorldTransform() * point;
  return m_view->calcDeviation(static_cast<int>(type), world);
}

KvGiObjectId KvGsBaseVectorizer::viewportObjectId() const {
  return m_view ? m_view->getClientViewInfo().viewportObjectId : nullptr;
}

// The right-hand factor applies first: model to world, then world to eye.
KvGeMatrix3d KvGsBaseVectorizer::getModelToEyeTransform() const {
  return getWorldToEyeTransform() * getModelToWorldTransform();
}

KvGeMatrix3d KvGsBaseVectorizer::getEyeToModelTransform() const {
  return getWorldToModelTransform() * getEyeToWorldTransform();
}

KvGeMatrix3d KvGsBaseVectorizer::getWorldToEyeTransform() const {
  return m_view ? m_view->viewingMatrix() : KvGeMatrix3d::kIdentity;
}

KvGeMatrix3d KvGsBaseVectorizer::getEyeToWorldTransform() const {
  return m_view ? m_view->eyeToWorldMatrix() : KvGeMatrix3d::kIdentity;
}

bool KvGsBaseVectorizer::isPerspective() const { return m_view && m_view->isPerspective(); }

bool KvGsBaseVectorizer::doPerspective(KvGePoint3d& point) const { return m_view && m_view->doPerspectivePt(point); }

bool KvGsBaseVectorizer::doInversePerspective(KvGePoint3d& point) const {
  return m_view && m_view->doInversePerspectivePt(point);
}

void KvGsBaseVectorizer::getNumPixelsInUnitSquare(const KvGePoint3d* point, KvGePoint2d& pixelArea,
                                                  bool includePerspective) const {
  if (!m_view) {
    pixelArea = {1.0, 1.0};
    return;
  }
  // A null point means the view's target.
  m_view->getNumPixelsInUnitSquare(point ? *point : m_view->target(), pixelArea, includePerspective);
}

KvGePoint3d KvGsBaseVectorizer::getCameraLocation() const { return m_view ? m_view->position() : KvGePoint3d(); }
KvGePoint3d KvGsBaseVectorizer::getCameraTarget() const { return m_view ? m_view->target() : KvGePoint3d(); }

KvGeVector3d KvGsBaseVectorizer::getCameraUpVector() const {
  return m_view ? m_view->upVector() : KvGeVector3d::kYAxis;
}

// Points from the target towards the camera and is not normalised: position (0,0,10) with target
// (0,0,0) gives (0,0,10).
KvGeVector3d KvGsBaseVectorizer::viewDir() const {
  return m_view ? m_view->position() - m_view->target() : KvGeVector3d::kZAxis;
}

uint32_t KvGsBaseVectorizer::viewportId() const {
  return m_view ? static_cast<uint32_t>(m_view->getClientViewInfo().viewportId) : 0;
}

int16_t KvGsBaseVectorizer::windowNumber() const { return m_view ? m_view->getClientViewInfo().windowNumber : 0; }

// Without a view both corners keep the caller's values.
void KvGsBaseVectorizer::getViewportDcCorners(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const {
  if (m_view)
    m_view->viewportDcCorners(lowerLeft, upperRight);
}

// Front and back are filled even when their clip is off, so each is meaningful only with its flag.
// With only the back clipped, the answer is true and clipFront is false.
bool KvGsBaseVectorizer::getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front, double& back) const {
  if (!m_view)
    return false;
  clipFront = m_view->isFrontClipped();
  clipBack = m_view->isBackClipped();
  front = m_view->frontClip();
  back = m_view->backClip();
  return clipFront || clipBack;
}

bool KvGsBaseVectorizer::getEyeToDeviceTransform(KvGeMatrix3d& transform) const {
  if (!m_view)
    return false;
  transform = m_view->eyeToScreenMatrix();
  return true;
}

// Without a view every layer counts as visible.
bool KvGsBaseVectorizer::layerVisible(KvGiObjectId layer) const { return !m_view || m_view->isLayerVisible(layer); }

bool KvGsBaseVectorizer::displayOffLayers() const {
  const KvGsBaseVectorizeDevice* device = m_view ? m_view->baseDevice() : nullptr;
  return device && device->displayOffLayers();
}
