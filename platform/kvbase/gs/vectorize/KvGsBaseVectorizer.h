// The vectorizer of a graphics-system view, bound to one vectorize view: the graphics-interface vectorizer that also
// answers the viewport questions of drawables from the view's camera, breaks curves at the view's deviation, draws
// against the view's context, and routes the draws of nested drawables back to the view, so that the view's model
// walk sees every entity a block draws. Clones made for worker threads are set up with the view they were cloned
// from, so that every clone draws for that view.
#pragma once

#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/gi/KvGiViewport.h"

#include <vector>

class KvGsBaseVectorizeView;

class KvGsBaseVectorizer : public KvGiBaseVectorizer, public KvGiViewport {
 public:
  KvGsBaseVectorizer();
  ~KvGsBaseVectorizer() override;

  KvRxClass* isA() const override;
  static KvRxClass* desc();

  // Binds the vectorizer to the view it draws for (the view that owns it, or the main view of a clone) and the view
  // whose node walk nested draws go through (the owner).
  void setUp(KvGsBaseVectorizeView& drawsFor, KvGsBaseVectorizeView& walksThrough);
  KvGsBaseVectorizeView* view() const { return m_view; }

  // Nested draws go to the view's model walk; drawDirect runs the vectorizer itself on a drawable (the view's walk
  // calls it for the drawables it vectorizes, top-level and nested).
  bool draw(const KvGiDrawable* drawable) override;
  virtual bool drawDirect(const KvGiDrawable* drawable);
  // What the drawable of the last drawDirect answered to setAttributes (KvGiDrawableFlag bits).
  uint32_t drawnDrawableFlags() const { return m_drawnFlags; }

  // Metafile geometry transforms. A drawable that pushes a model transform while its metafile is recorded (a block
  // reference drawing its block into the reference's metafile) pushes it as a metafile transform as well, and pops
  // it with the model transform. The base keeps the product of the pushed transforms over the transform set for
  // metafile geometry; a push or pop flagged kSharedReference (a shared block's transform, whose geometry is
  // recorded once) leaves the product alone.
  enum MetafileTransformFlag : uint32_t { kSharedReference = 2 };
  virtual void pushMetafileTransform(const KvGeMatrix3d& transform, uint32_t flags);
  virtual void popMetafileTransform(uint32_t flags);
  // The transform of metafile geometry relative to the model.
  virtual const KvGeMatrix3d& metafileTransform() const;
  virtual void setTransformForMetafileGeometry(const KvGeMatrix3d& transform);
  virtual KvGeMatrix3d getTransformForMetafileGeometry() const;
  // True makes every metafile this vectorizer records depend on the view: it is recorded again at each camera
  // change.
  virtual bool forceMetafilesDependence() const { return false; }
  bool pushModelTransform(const KvGeMatrix3d& transform) override;
  using KvGiBaseVectorizer::pushModelTransform;
  bool popModelTransform() override;

  // Takes the view's context and deviations at the start of each view vectorization.
  void beginViewVectorization() override;
  double deviation(KvGiDeviationType type, const KvGePoint3d& point) const override;
  KvGiObjectId viewportObjectId() const override;

  // KvGiViewport, from the view's camera.
  KvGeMatrix3d getModelToEyeTransform() const override;
  KvGeMatrix3d getEyeToModelTransform() const override;
  KvGeMatrix3d getWorldToEyeTransform() const override;
  KvGeMatrix3d getEyeToWorldTransform() const override;
  bool isPerspective() const override;
  bool doPerspective(KvGePoint3d& point) const override;
  bool doInversePerspective(KvGePoint3d& point) const override;
  void getNumPixelsInUnitSquare(const KvGePoint3d* point, KvGePoint2d& pixelArea,
                                bool includePerspective = true) const override;
  KvGePoint3d getCameraLocation() const override;
  KvGePoint3d getCameraTarget() const override;
  KvGeVector3d getCameraUpVector() const override;
  KvGeVector3d viewDir() const override;
  uint32_t viewportId() const override;
  int16_t windowNumber() const override;
  void getViewportDcCorners(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const override;
  bool getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front, double& back) const override;
  bool getEyeToDeviceTransform(KvGeMatrix3d& transform) const override;
  bool layerVisible(KvGiObjectId layer) const override;

 protected:
  bool doDraw(uint32_t drawableFlags, const KvGiDrawable* drawable) override;
  bool displayOffLayers() const override;

 private:
  KvGsBaseVectorizeView* m_view = nullptr;
  const KvGiDrawable* m_tracked = nullptr;
  uint32_t m_drawnFlags = 0;
  KvGsBaseVectorizeView* m_walker = nullptr;
  // Whether each model transform pushed so far also pushed a metafile transform.
  std::vector<bool> m_modelPushesMetafile;
  KvGeMatrix3d m_metafileBase;
  std::vector<KvGeMatrix3d> m_metafileStack;
};
