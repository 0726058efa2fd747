/*
 * Keeps a view's render mode, regeneration type and metafile choice in step with its device. A
 * requested mode is resolved against the device's traits and stored only when it changes
 * something. Every vectorization then decides anew which metafiles are recorded, and the main view
 * also switches the device's OpenGL output and settles the large-coordinate offset.
 */
#include "classic/view/KvGsVectorizeView.h"

#include <algorithm>

#include "classic/device/KvGsBaseTraditionalDevice.h"

KVGS_DEFINE_MEMBERS(KvGsVectorizeView)

KvGsVectorizeView::KvGsVectorizeView() = default;

KvGsVectorizeView::~KvGsVectorizeView() = default;

KvRxObject* KvGsVectorizeView::clone() const {
  auto* copy = new KvRxObjectImpl<KvGsVectorizeView>();
  copySettingsTo(*copy);
  // The base copy sees the clone as a base view and cannot reach this member, so it is carried
  // over here.
  copy->m_twoDMetafiles = m_twoDMetafiles;
  return copy;
}

void KvGsVectorizeView::setView(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector,
                                double fieldWidth, double fieldHeight, Projection) {
  KvGsBaseTraditionalView::setView(position, target, upVector, fieldWidth, fieldHeight, kParallel);
}

KvGsViewDeviceTraits KvGsVectorizeView::deviceTraits() const {
  KvGsViewDeviceTraits traits;
  KvGsBaseTraditionalDevice* device = traditionalDevice();
  traits.hasDevice = device != nullptr;
  if (device) {
    traits.is3dSupported = device->is3dSupported();
    traits.isOptimized2dSupported = device->isOptimized2dSupported();
  }
  return traits;
}

KvGiRegenType KvGsVectorizeView::vectorizerRegenType() const {
  return const_cast<KvGsVectorizeView*>(this)->vectorizer().regenType();
}

bool KvGsVectorizeView::storeMode(const KvGsModeChoice& choice) {
  if (choice.mode == m_mode && choice.regenType == vectorizerRegenType())
    return false;
  // Has to read the old mode before the next line overwrites it.
  m_was2dOptimized = m_mode == k2DOptimized;
  m_mode = choice.mode;
  vectorizer().setRegenType(choice.regenType);
  invalidate();
  return true;
}

void KvGsVectorizeView::setMode(RenderMode mode) { storeMode(kvgsVectorizeViewMode(mode, deviceTraits())); }

KvGsMetafileKind KvGsVectorizeView::metafileKind() const { return kvgsVectorizeMetafileKind(m_twoDMetafiles); }

void KvGsVectorizeView::beginViewVectorization() {
  m_vectorizing = true;
  KvGsBaseTraditionalView::beginViewVectorization();
  const RenderMode mainMode = mainView()->mode();
  // The mode is the main view's, while the regeneration type and the perspective are this view's
  // own.
  m_twoDMetafiles = kvgsRecordsTwoDMetafiles(mainMode, vectorizerRegenType(), isPerspective());
  // Only the main view switches the device's outputs; clones draw into metafiles.
  if (!isClone())
    if (KvGsBaseTraditionalDevice* device = traditionalDevice())
      device->setOpenGLOutput(mainMode > k2DOptimized);
  // Follows the output switch, because the decision asks the device whether OpenGL output is on.
  decideLargeCoordinateOffset();
}

void KvGsVectorizeView::decideLargeCoordinateOffset() {
  m_largeCoordinateOffset = false;
  m_offsetMatrix = KvGeMatrix3d::kIdentity;
  KvGsBaseTraditionalDevice* device = traditionalDevice();
  if (isClone() || !isDrawingDirectly() || !device || !device->isOpenGLOutput())
    return;
  // World to screen in one matrix; its column 3 holds the translation, where large coordinates
  // show up.
  const KvGeMatrix3d product = screenMatrix() * projectionMatrix() * viewingMatrix();
  double step = 0.0;
  for (int axis = 0; axis < 3; ++axis)
    step = std::max(step, kvgsPrecisionStep(product(axis, 3)));
  if (step >= 1.0) {
    m_largeCoordinateOffset = true;
    m_offsetMatrix = worldToEyeMatrix();
  }
}

void KvGsVectorizeView::endViewVectorization() {
  // The base ends first, so the view still reports itself as vectorizing meanwhile.
  KvGsBaseTraditionalView::endViewVectorization();
  m_vectorizing = false;
  m_largeCoordinateOffset = false;
}
