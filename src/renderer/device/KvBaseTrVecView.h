// The concrete view of the shader renderer. It keeps the pool of vectorizers that the (possibly multithreaded)
// vectorization takes and returns, widens the scene's depth range so that the working plane stays inside it, and
// gives the renderer a depth normalisation factor that maps the largest working-plane depth into (0.1, 1].
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/rx/basics/KvMutex.h"
#include "renderer/device/KvTrVecView.h"

class KvDrawOrderBaseVectorizer;

class KvBaseTrVecView : public KvTrVecView {
 public:
  // A shared reference to a pooled vectorizer: the vectorizer goes with the last reference.
  using VectorizerRef = std::shared_ptr<KvDrawOrderBaseVectorizer>;
  // Makes a vectorizer for a view's pool, set up for the view. The shader module installs the renderer's; without
  // one, views get the draw-order vectorizer, which caches nothing.
  using VectorizerFactory = VectorizerRef (*)(KvBaseTrVecView& view);
  static void setVectorizerFactory(VectorizerFactory factory);
  static VectorizerFactory vectorizerFactory();
  // The number of workers when multithreading is on and the device asks for none.
  static constexpr unsigned kDefaultRegenThreads = 4;

  KvBaseTrVecView();
  ~KvBaseTrVecView() override;

  // Eye-to-screen of overlay 0 times the viewing matrix.
  KvGeMatrix3d worldToDeviceMatrix() const override;
  // Drops the linetype caches of the vectorizers that are not in use.
  virtual void clearLinetypeCache();
  // The depth range of an overlay (eye z, front above back); overlay 0 is widened to the working plane. False when
  // the view has no range to give.
  virtual bool sceneDept(double& front, double& back, int overlay);
  virtual unsigned maxVectorizers() const;

  KvDrawOrderBaseVectorizer* acquireVectorizer(int thread) override;
  void releaseVectorizer(KvDrawOrderBaseVectorizer* vectorizer) override;
  double depthScale(bool cached) override;
  // The power of ten that maps the largest working-plane depth (eye units, positive) into (0.1, 1]; 0 for a depth
  // of at most 1e-10.
  static double depthScaleFor(double largestDepth);

  // The world box around the viewport on the working plane of the viewport's UCS, the UCS origin's neighbourhood
  // and the axes' reach; empty without a viewport record.
  KvGeExtents3d workingPlaneExtents() const;

  // The platform's depth range, before the working plane widens it; the renderer core installs its own.
  virtual bool platformSceneDept(double& front, double& back, int overlay) const;

  size_t numFreeVectorizers() const { return m_free.size(); }
  size_t numVectorizersInUse() const { return m_inUse.size(); }

  bool vectorizeDrawable(const KvGiDrawable* drawable) override;
  // What the drawable vectorized last answered: one whose viewport draw depends on the view, or one vectorized while
  // the vectorizer makes its metafiles depend on the view, is recorded again at every camera change.
  uint32_t drawnDrawableFlags() const override { return m_drawnFlags; }

  // One vectorizer of the pool serves a whole view vectorization: it records the metafiles of the stale entities
  // into the models' element storage and refreshes the layer state of the cached ones.
  void beginViewVectorization() override;
  void endViewVectorization() override;
  KvRxObjectPtr newGsMetafile() override;
  void beginMetafile(KvRxObject* metafile) override;
  void endMetafile(KvRxObject* metafile) override;
  void playMetafile(const KvRxObject* metafile) override;
  // The vectorizer of the running view vectorization, or null outside one.
  KvDrawOrderBaseVectorizer* currentVectorizer() const { return m_current; }

 private:
  // The pool lock while worker threads run, else null.
  KvMutexPtr* poolLockWhileThreaded();
  // The working-plane extents taken into eye space through a vectorizer of the pool.
  KvGeExtents3d toEye(const KvGeExtents3d& world);

  std::vector<VectorizerRef> m_free;
  std::vector<VectorizerRef> m_inUse;
  KvMutexPtr m_poolLock;
  KvDrawOrderBaseVectorizer* m_current = nullptr;
  uint32_t m_drawnFlags = 0;
  double m_depthScale = 0.0;
};
