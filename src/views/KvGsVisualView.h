// The view of classic windows: a vectorize view that keeps the shaded render modes on a device with 3D support
// (regenerating them for rendering, or for hiding in hidden-line mode with software hidden-line removal) and
// records them into three-dimensional metafiles. On a device without 3D support it draws the optimized
// two-dimensional mode whatever it is asked.
#pragma once

#include "views/KvGsVectorizeView.h"
#include "kvdb/KvDbObjectId.h"

class KvGsVisualView : public KvGsVectorizeView {
 public:
  KVGS_DECLARE_MEMBERS(KvGsVisualView);
  KvGsVisualView();
  ~KvGsVisualView() override;

  KvRxObject* clone() const override;

  // A perspective camera keeps its up vector on a 3D device; every other camera gets a unit up vector. The
  // projection stays parallel, as in the vectorize view.
  void setView(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector, double fieldWidth,
               double fieldHeight, Projection projection = kParallel) override;
  void setMode(RenderMode mode) override;
  KvGsMetafileKind metafileKind() const override;
  // Shows the view with a visual style: the style's type sets the render mode unless a caller set the mode, and
  // a two-dimensional wireframe style always returns to mode 0. A style that cannot be read changes nothing.
  void setVisualStyle(const KvDbObjectId& style);
  const KvDbObjectId& visualStyle() const { return m_ownVisualStyle; }
  // The style given to the view, else the style of the drawing's current viewport (for a view of model space).
  KvDbStub* viewVisualStyle() const override;
  // From the model's current viewport, whose view this is.
  bool viewportLighting(KvCmEntityColor& ambient, double& brightness) const override;
  // The display-style trait of the style in force, for the outputs that draw backgrounds, lighting and materials.
  int32_t visualStyleTrait() const;
  // Whether the render mode was last set by a caller, so that a visual style does not override it.
  bool isModeSetByCaller() const { return m_modeSetByCaller; }
  // The depth range of the OpenGL output: none in the two-dimensional mode without depth, else unbounded
  // (usesDept); the eye-z range of the scene widened by the working plane of the viewport's UCS, the scene alone
  // while plotting (sceneDept). Without the OpenGL output, the range of the view's drawables.
  bool usesDept(double* minimum, double* maximum) const override;
  bool sceneDept(double& front, double& back) const override;
  // The world box around the working plane in the viewport, the UCS origin and the UCS axes; false without a
  // viewport object with a UCS.
  bool ucsPlaneExtents(KvGeExtents3d& extents) const;

 protected:
  // Rendering regenerations are drawn as standard display while the main view shows wireframe.
  KvGiRegenType regenKvType() const override;

 private:
  bool hasOpenGLOutput() const;
  bool isFlatWithoutDepth() const;

  bool m_modeSetByCaller = false;
  // The display-style trait of a style that leaves the optimized 2D mode: backgrounds and lighting.
  static constexpr int32_t kDefaultStyleTrait = 2;
  int32_t m_visualStyleTrait = kDefaultStyleTrait;
  KvDbObjectId m_ownVisualStyle;
};
