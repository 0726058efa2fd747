/*
 * Answers the questions a drawable asks about its view and viewport by forwarding them to an
 * existing view, without drawing anything. The outer class covers the context, regeneration and
 * deviation, while the nested Viewport covers the camera, transforms, clipping and layer
 * visibility. Both work on the view given at construction, and most answers are fetched from it at
 * the time of the call, so they follow its current state.
 */
#include "renderer/scenegraph/KvGiLayerTraitsTakerView.h"

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

// The model may be null; viewportId then falls back to the view's own id.
KvGiLayerTraitsTakerView::KvGiLayerTraitsTakerView(const KvGsViewImpl& view, const KvGsModel* model)
    : m_viewport(view, model) {}

KvGiContext* KvGiLayerTraitsTakerView::context() const { return view().userGiContext(); }

KvGiRegenType KvGiLayerTraitsTakerView::regenType() const {
  // The base view has one kind of regeneration: the standard display.
  return KvGiRegenType::kStandardDisplay;
}

bool KvGiLayerTraitsTakerView::regenAbort() const {
  const KvGiContext* context = view().userGiContext();
  // A view without a context never asks for an abort.
  return context && context->regenAbort();
}

double KvGiLayerTraitsTakerView::deviation(KvGiDeviationType type, const KvGePoint3d& point) const {
  // The deviation calculation belongs to the vectorizing view, so a view of another kind yields
  // 0.0. The const_cast serves the cast helper, which is given a non-const pointer here.
  const auto* vectorizeView = kvrxCast<KvGsBaseVectorizeView>(const_cast<KvGsViewImpl*>(&view()));
  return vectorizeView ? vectorizeView->calcDeviation(static_cast<int>(type), point) : 0.0;
}

KvGiObjectId KvGiLayerTraitsTakerView::viewportObjectId() const { return view().getClientViewInfo().viewportObjectId; }

// Model and world coordinates coincide for a layer.
KvGeMatrix3d KvGiLayerTraitsTakerView::Viewport::getModelToEyeTransform() const { return getWorldToEyeTransform(); }

KvGeMatrix3d KvGiLayerTraitsTakerView::Viewport::getEyeToModelTransform() const { return getEyeToWorldTransform(); }

KvGeMatrix3d KvGiLayerTraitsTakerView::Viewport::getWorldToEyeTransform() const { return m_view.worldToEyeMatrix(); }

KvGeMatrix3d KvGiLayerTraitsTakerView::Viewport::getEyeToWorldTransform() const { return m_view.eyeToWorldMatrix(); }

bool KvGiLayerTraitsTakerView::Viewport::isPerspective() const { return m_view.isPerspective(); }

bool KvGiLayerTraitsTakerView::Viewport::doPerspective(KvGePoint3d& point) const {
  return m_view.doPerspectivePt(point);
}

bool KvGiLayerTraitsTakerView::Viewport::doInversePerspective(KvGePoint3d& point) const {
  return m_view.doInversePerspectivePt(point);
}

void KvGiLayerTraitsTakerView::Viewport::getNumPixelsInUnitSquare(const KvGePoint3d* point, KvGePoint2d& pixelArea,
                                                                  bool includePerspective) const {
  // Under perspective the pixel density depends on the point, so a null point is replaced by the
  // camera target.
  m_view.getNumPixelsInUnitSquare(point ? *point : m_view.target(), pixelArea, includePerspective);
}

KvGePoint3d KvGiLayerTraitsTakerView::Viewport::getCameraLocation() const { return m_view.position(); }

KvGePoint3d KvGiLayerTraitsTakerView::Viewport::getCameraTarget() const { return m_view.target(); }

KvGeVector3d KvGiLayerTraitsTakerView::Viewport::getCameraUpVector() const { return m_view.upVector(); }

// Points from the target towards the camera and is not normalised: position (0, 0, 10) and target
// (0, 0, 0) give (0, 0, 10).
KvGeVector3d KvGiLayerTraitsTakerView::Viewport::viewDir() const { return m_view.position() - m_view.target(); }

uint32_t KvGiLayerTraitsTakerView::Viewport::viewportId() const {
  // With a model the id is the one local to that model, so it can differ from the client's
  // viewport id returned below.
  if (m_model)
    return m_view.localViewportId(m_model);
  return static_cast<uint32_t>(m_view.getClientViewInfo().viewportId);
}

int16_t KvGiLayerTraitsTakerView::Viewport::windowNumber() const { return m_view.getClientViewInfo().windowNumber; }

void KvGiLayerTraitsTakerView::Viewport::getViewportDcCorners(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const {
  m_view.viewportDcCorners(lowerLeft, upperRight);
}

bool KvGiLayerTraitsTakerView::Viewport::getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front,
                                                                   double& back) const {
  // Both distances are filled in even when their clip is off, so a caller must check the matching
  // flag before using one. The result is true as soon as either plane clips.
  clipFront = m_view.isFrontClipped();
  clipBack = m_view.isBackClipped();
  front = m_view.frontClip();
  back = m_view.backClip();
  return clipFront || clipBack;
}

bool KvGiLayerTraitsTakerView::Viewport::layerVisible(KvGiObjectId layer) const { return m_view.isLayerVisible(layer); }
