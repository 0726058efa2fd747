// Learns a layer's traits in one view: the layer's drawable draws itself with viewportDraw into this object, which
// collects the traits it sets and answers every viewport question (camera, transforms, clipping, frozen layers)
// from that view. A short-lived object on the stack around one view; never reference counted.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiNullGeometry.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"

class KvGsModel;
class KvGsViewImpl;

class KvGiLayerTraitsTakerView : public KvGiViewportDraw {
 public:
  // `model` names the model whose local viewport ids the viewport answers; without one the view's host number.
  explicit KvGiLayerTraitsTakerView(const KvGsViewImpl& view, const KvGsModel* model = nullptr);

  KvGiLayerTraitsTaker& taker() { return m_taker; }
  const KvGsViewImpl& view() const { return m_viewport.view(); }

  // KvGiViewportDraw
  KvGiGeometry* rawGeometry() const override { return static_cast<KvGiViewportGeometry*>(&m_geometry); }
  KvGiSubEntityTraits& subEntityTraits() const override { return m_taker; }
  KvGiContext* context() const override;
  KvGiRegenType regenType() const override;
  bool regenAbort() const override;
  double deviation(KvGiDeviationType type, const KvGePoint3d& point) const override;
  KvGiViewportGeometry& geometry() const override { return m_geometry; }
  const KvGiViewport& viewport() const override { return m_viewport; }
  KvGiObjectId viewportObjectId() const override;
  uint32_t sequenceNumber() const override { return 0; }
  bool isValidId(uint32_t viewportId) const override { return viewportId == m_viewport.viewportId(); }

 private:
  class Viewport : public KvGiViewport {
   public:
    Viewport(const KvGsViewImpl& view, const KvGsModel* model) : m_view(view), m_model(model) {}
    const KvGsViewImpl& view() const { return m_view; }

    KvGeMatrix3d getModelToEyeTransform() const override;
    KvGeMatrix3d getEyeToModelTransform() const override;
    KvGeMatrix3d getWorldToEyeTransform() const override;
    KvGeMatrix3d getEyeToWorldTransform() const override;
    bool isPerspective() const override;
    bool doPerspective(KvGePoint3d& point) const override;
    bool doInversePerspective(KvGePoint3d& point) const override;
    void getNumPixelsInUnitSquare(const KvGePoint3d* point, KvGePoint2d& pixelArea,
                                  bool includePerspective) const override;
    KvGePoint3d getCameraLocation() const override;
    KvGePoint3d getCameraTarget() const override;
    KvGeVector3d getCameraUpVector() const override;
    KvGeVector3d viewDir() const override;
    uint32_t viewportId() const override;
    int16_t windowNumber() const override;
    void getViewportDcCorners(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const override;
    bool getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front, double& back) const override;
    bool layerVisible(KvGiObjectId layer) const override;

   private:
    const KvGsViewImpl& m_view;
    const KvGsModel* m_model;
  };

  Viewport m_viewport;
  mutable KvGiLayerTraitsTaker m_taker;
  mutable KvGiNullGeometry m_geometry;
};
