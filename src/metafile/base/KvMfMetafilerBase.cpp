/*
 * Recording calls go to the geometry processor and playback calls to the container, with one busy
 * flag that keeps a playback or pick from starting inside another. Whether a recording is open is
 * asked of the processor, not stored here. Without a processor, isRecording and setPendingTraits
 * answer false and mode gives the default. The flag set by beginSelect decides whether playCached
 * picks or draws.
 */
#include "metafile/base/KvMfMetafilerBase.h"

#include "metafile/base/KvMfGeometryProcessor.h"
#include "metafile/base/KvMfViewAccess.h"
#include "util/KvScopedValue.h"

KVGS_DEFINE_MEMBERS(KvMfMetafilerBase)

void KvMfMetafilerBase::setMode(int32_t mode) {
  if (processor())
    processor()->setMode(mode);
}

int32_t KvMfMetafilerBase::mode() const { return processor() ? processor()->mode() : kKvMfDefaultProcessorMode; }

bool KvMfMetafilerBase::playCached(KvMfGeometryContainer* container, KvMfViewAccess* view) {
  // A nested call during playback answers false and a call while recording answers true, so true
  // alone does not mean that something was drawn.
  if (isRecording() || m_busy)
    return isRecording();
  if (!container)
    return false;
  KvScopedValue busy(m_busy, true);
  if (m_selectMode)
    return container->select(*this);
  KvMfPlayMode mode = KvMfPlayMode::kAll;
  // The fill bit is tested first and wins when both are set; a null view, or neither bit, leaves
  // kAll.
  if (view) {
    const uint32_t state = view->vectorizationState();
    if (state & kKvMfViewFillPass)
      mode = KvMfPlayMode::kFillPass;
    else if (state & kKvMfViewOtherPass)
      mode = KvMfPlayMode::kOtherPass;
  }
  return container->play(*this, mode);
}

bool KvMfMetafilerBase::maySelectCached(KvMfGeometryContainer* container) {
  if (!m_selectMode || isRecording() || m_busy || !container)
    return true;
  KvScopedValue busy(m_busy, true);
  return container->maySelect(*this);
}

void KvMfMetafilerBase::beginRecording(KvMfGeometryContainer* container) {
  if (processor())
    processor()->beginContainer(container);
  if (container)
    container->beginRecord();
}

// Mirrors beginRecording, so the container's record opens and closes inside the processor's
// bracket.
void KvMfMetafilerBase::endRecording(KvMfGeometryContainer* container) {
  if (container)
    container->endRecord();
  if (processor())
    processor()->endContainer();
}

bool KvMfMetafilerBase::isRecording() const { return processor() && processor()->isRecording(); }

bool KvMfMetafilerBase::setPendingTraits(uint32_t changedFlags, const KvGiSubEntityTraitsData* traits,
                                         const KvGiSubEntityTraitsData* blockTraits, const KvPsPlotStyleData* plotStyle,
                                         const KvGeVector3d* fillPlaneNormal) {
  return processor() && processor()->setPendingTraits(changedFlags, traits, blockTraits, plotStyle, fillPlaneNormal);
}

void KvMfMetafilerBase::attachView(KvMfViewAccess* view) {
  m_target = view;
  setDrawContext(view ? view->conveyorDrawContext() : nullptr);
}

void KvMfMetafilerBase::detachView() { m_target = nullptr; }

void KvMfMetafilerBase::beginSelect(KvMfViewAccess* view, KvGiSelectProc* selectProc) {
  m_selectMode = true;
  m_target = view;
}

// The target that beginSelect replaced is not restored: target() is null afterwards until a view
// is attached again.
void KvMfMetafilerBase::endSelect() {
  m_selectMode = false;
  m_target = nullptr;
}
