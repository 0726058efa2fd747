/*
 * Answers a drawable's questions about the viewport it is drawn in, and starts that drawing, by
 * passing both on to views given in setUp. The camera, matrices, clipping, layers and ids come
 * from the view drawn for, while draw goes through the walker view when there is one. setUp has to
 * run first: until then the view queries fall back to neutral answers such as the identity matrix,
 * and draw goes straight to drawDirect. Around each direct draw, drawDirect and doDraw share the
 * tracked drawable and its flags.
 */
#include "kvbase/gs/KvGsViewportVectorizer.h"

#include "kvbase/gs/KvGsBaseVectorizeView.h"
#include "kvbase/rx/KvRxClass.h"

KvGsViewportVectorizer::KvGsViewportVectorizer() = default;
KvGsViewportVectorizer::~KvGsViewportVectorizer() = default;

KvRxClass* KvGsViewportVectorizer::desc() {
  // Fetched once, on the first call; building the argument list asks the base vectorizer for its
  // class first.
  static KvRxClass* const cls = kvrxEnsureClass(L"KvGsViewportVectorizer", KvGsBaseVectorizer::desc());
  return cls;
}

KvRxClass* KvGsViewportVectorizer::isA() const { return desc(); }

void KvGsViewportVectorizer::setUp(KvGsBaseVectorizeView& drawsFor, KvGsBaseVectorizeView& walksThrough) {
  m_view = &drawsFor;
  m_walker = &walksThrough;
  setGsView(&drawsFor);
  setGiViewport(this);
}

bool KvGsViewportVectorizer::draw(const KvGiDrawable* drawable) {
  return m_walker ? m_walker->draw(drawable) : drawDirect(drawable);
}

bool KvGsViewportVectorizer::drawDirect(const KvGiDrawable* drawable) {
  // Kept so that a direct draw started from within another one gives the outer drawable back on
  // return.
  const KvGiDrawable* outer = m_tracked;
  m_tracked = drawable;
  // Cleared first, so that the flags of an earlier drawable are not read as this one's.
  m_drawnFlags = 0;
  const bool drawn = KvGsBaseVectorizer::draw(drawable);
  m_tracked = outer;
  return drawn;
}

bool KvGsViewportVectorizer::doDraw(uint32_t drawableFlags, const KvGiDrawable* drawable) {
  // Drawables nested in the tracked one also pass here; the comparison keeps their flags from
  // replacing its own.
  if (drawable == m_tracked)
    m_drawnFlags = drawableFlags;
  return KvGsBaseVectorizer::doDraw(drawableFlags, drawable);
}

void KvGsViewportVectorizer::beginViewVectorization() {
  KvGsBaseVectorizer::beginViewVectorization();
  if (!m_view)
    return;
  setContext(m_view->userGiContext());
  double deviations[5];
  // Fills one deviation per type, 0 to 4, all measured at the camera target; deviation() answers
  // for a particular point instead.
  for (int type = 0; type < 5; ++type)
    deviations[type] = m_view->calcDeviation(type, m_view->target());
  setDeviations(deviations);
}

double KvGsViewportVectorizer::deviation(KvGiDeviationType type, const KvGePoint3d& point) const {
  if (!m_view)
    return KvGsBaseVectorizer::deviation(type, point);
  // The view's deviation is in world units at a world point; the drawable asks in its model coordinates.
  const KvGePoint3d world = getModelToWorldTransform() * point;
  return m_view->calcDeviation(static_cast<int>(type), world);
}

KvGiObjectId KvGsViewportVectorizer::viewportObjectId() const {
  return m_view ? m_view->getClientViewInfo().viewportObjectId : nullptr;
}

KvGeMatrix3d KvGsViewportVectorizer::getModelToEyeTransform() const {
  // The right-hand matrix applies first: model to world, then world to eye. getEyeToModelTransform
  // runs the same path backwards.
  return getWorldToEyeTransform() * getModelToWorldTransform();
}

KvGeMatrix3d KvGsViewportVectorizer::getEyeToModelTransform() const {
  return getWorldToModelTransform() * getEyeToWorldTransform();
}

KvGeMatrix3d KvGsViewportVectorizer::getWorldToEyeTransform() const {
  return m_view ? m_view->viewingMatrix() : KvGeMatrix3d::kIdentity;
}

KvGeMatrix3d KvGsViewportVectorizer::getEyeToWorldTransform() const {
  return m_view ? m_view->eyeToWorldMatrix() : KvGeMatrix3d::kIdentity;
}

bool KvGsViewportVectorizer::isPerspective() const { return m_view && m_view->isPerspective(); }

// Without a view the answer is false and the point stays as it was.
bool KvGsViewportVectorizer::doPerspective(KvGePoint3d& point) const { return m_view && m_view->doPerspectivePt(point); }

bool KvGsViewportVectorizer::doInversePerspective(KvGePoint3d& point) const {
  return m_view && m_view->doInversePerspectivePt(point);
}

void KvGsViewportVectorizer::getNumPixelsInUnitSquare(const KvGePoint3d* point, KvGePoint2d& pixelArea,
                                                  bool includePerspective) const {
  if (!m_view) {
    pixelArea = {1.0, 1.0};
    return;
  }
  // A null point means the camera target, which matters in perspective, where the density depends
  // on depth.
  m_view->getNumPixelsInUnitSquare(point ? *point : m_view->target(), pixelArea, includePerspective);
}

KvGePoint3d KvGsViewportVectorizer::getCameraLocation() const { return m_view ? m_view->position() : KvGePoint3d(); }
KvGePoint3d KvGsViewportVectorizer::getCameraTarget() const { return m_view ? m_view->target() : KvGePoint3d(); }

KvGeVector3d KvGsViewportVectorizer::getCameraUpVector() const {
  return m_view ? m_view->upVector() : KvGeVector3d::kYAxis;
}

KvGeVector3d KvGsViewportVectorizer::viewDir() const {
  // Points from the target towards the camera and is not normalized: position (0,0,10) and target
  // (0,0,4) give (0,0,6).
  return m_view ? m_view->position() - m_view->target() : KvGeVector3d::kZAxis;
}

uint32_t KvGsViewportVectorizer::viewportId() const {
  return m_view ? static_cast<uint32_t>(m_view->getClientViewInfo().viewportId) : 0;
}

int16_t KvGsViewportVectorizer::acadWindowId() const { return m_view ? m_view->getClientViewInfo().acadWindowId : 0; }

void KvGsViewportVectorizer::getViewportDcCorners(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const {
  // Without a view both corners keep the values the caller put in.
  if (m_view)
    m_view->viewportDcCorners(lowerLeft, upperRight);
}

bool KvGsViewportVectorizer::getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front,
                                                   double& back) const {
  if (!m_view)
    return false;
  // The distances are filled in even for a plane that is switched off, so read them together with
  // their flags. The result is true when at least one plane clips.
  clipFront = m_view->isFrontClipped();
  clipBack = m_view->isBackClipped();
  front = m_view->frontClip();
  back = m_view->backClip();
  return clipFront || clipBack;
}

bool KvGsViewportVectorizer::getEyeToDeviceTransform(KvGeMatrix3d& transform) const {
  if (!m_view)
    return false;
  transform = m_view->eyeToScreenMatrix();
  return true;
}

// Without a view no layer counts as frozen.
bool KvGsViewportVectorizer::layerVisible(KvGiObjectId layer) const { return !m_view || m_view->isLayerVisible(layer); }
