// The view of classic windows: a vectorize view that keeps the shaded render modes on a device with 3D support
// (regenerating them for rendering, or for hiding in hidden-line mode with software hidden-line removal) and
// records them into three-dimensional metafiles. On a device without 3D support it draws the optimized
// two-dimensional mode whatever it is asked.
#pragma once

#include "classic/view/KvGsVectorizeView.h"

class KvGsVisualView : public KvGsVectorizeView {
 public:
  KVGS_DECLARE_MEMBERS(KvGsVisualView);
  KvGsVisualView();
  ~KvGsVisualView() override;

  KvRxObject* clone() const override;

  // A perspective camera keeps its up vector on a 3D device; every other camera gets a unit up vector. The
  // projection stays parallel, as in the vectorize view.
  void setView(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector,
               double fieldWidth, double fieldHeight, Projection projection = kParallel) override;
  void setMode(RenderMode mode) override;
  KvGsMetafileKind metafileKind() const override;
  // Whether the render mode was last set by a caller, so that a visual style does not override it.
  bool isModeSetByCaller() const { return m_modeSetByCaller; }

 private:
  bool m_modeSetByCaller = false;
};
