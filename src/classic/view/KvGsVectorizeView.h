// The view of the classic pipeline on bitmap devices and the base of the window view. It draws wireframe or the
// optimized two-dimensional mode, always through a parallel projection, and chooses at every vectorization which
// metafile its entities are recorded into: the optimized two-dimensional one in render mode 0 with the standard
// display regeneration and a parallel projection, the three-dimensional one otherwise. It tells the device at the
// same time whether the three-dimensional output is needed.
#pragma once

#include "classic/view/KvGsBaseTraditionalView.h"
#include "classic/view/KvGsMetafileChoice.h"

class KvGsVectorizeView : public KvGsBaseTraditionalView {
 public:
  KVGS_DECLARE_MEMBERS(KvGsVectorizeView);
  KvGsVectorizeView();
  ~KvGsVectorizeView() override;

  KvRxObject* clone() const override;

  // Classic windows always project in parallel, whatever the camera asks.
  void setView(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector,
               double fieldWidth, double fieldHeight, Projection projection = kParallel) override;
  void setMode(RenderMode mode) override;
  KvGiRegenType regenType() const { return vectorizerRegenType(); }

  void beginViewVectorization() override;
  void endViewVectorization() override;

  // The metafile that the current (or last) vectorization records.
  virtual KvGsMetafileKind metafileKind() const;
  bool recordsTwoDMetafiles() const { return m_twoDMetafiles; }
  bool isVectorizing() const { return m_vectorizing; }
  // The render mode before the last mode change was the optimized two-dimensional one.
  bool was2dOptimized() const { return m_was2dOptimized; }
  // An offset transform is in force for coordinates too large for the OpenGL output's single precision: the output
  // then receives eye coordinates, the world-to-eye transform kept aside.
  bool hasLargeCoordinateOffset() const { return m_largeCoordinateOffset; }
  const KvGeMatrix3d& offsetMatrix() const { return m_offsetMatrix; }

 protected:
  KvGsViewDeviceTraits deviceTraits() const;
  KvGiRegenType vectorizerRegenType() const;
  // Stores a decided mode and regeneration type; false when both were already in force.
  bool storeMode(const KvGsModeChoice& choice);

  bool m_twoDMetafiles = false;

 private:
  void decideLargeCoordinateOffset();

  bool m_vectorizing = false;
  bool m_was2dOptimized = true;
  bool m_largeCoordinateOffset = false;
  KvGeMatrix3d m_offsetMatrix;
};
