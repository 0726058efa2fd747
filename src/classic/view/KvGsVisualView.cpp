/*
 * Resolves the modes asked of a window view against the device's 3D support and drops cached
 * viewport geometry when the outcome differs from what is in force. Cameras are normalized here
 * before the vectorize view stores them.
 */
#include "classic/view/KvGsVisualView.h"

#include "classic/device/KvGsBaseTraditionalDevice.h"

KVGS_DEFINE_MEMBERS(KvGsVisualView)

KvGsVisualView::KvGsVisualView() = default;

KvGsVisualView::~KvGsVisualView() = default;

KvRxObject* KvGsVisualView::clone() const {
  auto* copy = new KvRxObjectImpl<KvGsVisualView>();
  copySettingsTo(*copy);
  copy->m_twoDMetafiles = m_twoDMetafiles;
  copy->m_modeSetByCaller = m_modeSetByCaller;
  return copy;
}

void KvGsVisualView::setView(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector,
                             double fieldWidth, double fieldHeight, Projection projection) {
  const KvGsBaseTraditionalDevice* device = traditionalDevice();
  const bool keepUp = projection == kPerspective && (!device || device->is3dSupported());
  const double length = upVector.length();
  // An up vector of (0, 0, 2) becomes (0, 0, 1). One of nearly no length passes unchanged, since
  // dividing by its length would blow up.
  const KvGeVector3d up = keepUp || length <= 1e-10 ? upVector : upVector / length;
  KvGsVectorizeView::setView(position, target, up, fieldWidth, fieldHeight, kParallel);
}

void KvGsVisualView::setMode(RenderMode mode) {
  m_modeSetByCaller = true;
  if (!traditionalDevice())
    return;
  const KvGsModeChoice choice = kvgsVisualViewMode(mode, deviceTraits());
  // Stands before the early return, so the forced metafile choice holds even when mode and
  // regeneration type stay the same.
  if (choice.forcesTwoD)
    m_twoDMetafiles = true;
  if (choice.mode == m_mode && choice.regenType == vectorizerRegenType())
    return;
  invalidateCachedViewportGeometry();
  storeMode(choice);
  traditionalDevice()->setOpenGLOutput(choice.mode > k2DOptimized);
}

KvGsMetafileKind KvGsVisualView::metafileKind() const {
  return kvgsVisualMetafileKind(deviceTraits().is3dSupported, vectorizerRegenType(), m_twoDMetafiles);
}
