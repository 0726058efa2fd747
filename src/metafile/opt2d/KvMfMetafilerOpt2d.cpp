/*
 * Keeps one shared transform set and lends its address to both the geometry processor that records
 * and the player that plays, so a change made here reaches both. A view is attached first, which
 * fills the set; starting play or selection then resets the model matrices to identity, and each
 * model transform chooses the mapping to pixels anew. Selection runs through a record selector
 * built on the same player. The trial methods and direct polylines hold the base's busy flag while
 * they work and decline to start when it is already set.
 */
#include "metafile/opt2d/KvMfMetafilerOpt2d.h"

#include "pixels/render/KvddPixelOutput2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "metafile/base/KvMfViewAccess.h"
#include "metafile/opt2d/KvMfGeoContainerOpt2d.h"
#include "metafile/opt2d/KvMfGeometryProcessorOpt2d.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"
#include "metafile/select/KvGsSelectProcessor.h"
#include "metafile/select/KvMfGeoRecordSelector.h"
#include "util/KvScopedValue.h"
#include "util/KvVector.h"

KVGS_DEFINE_MEMBERS(KvMfMetafilerOpt2d)

KvRxObject* kvMfCreateMetafilerOpt2d() { return new KvRxObjectImpl<KvMfMetafilerOpt2d>(); }

KvMfMetafilerOpt2d::KvMfMetafilerOpt2d()
    : KvMfMetafilerBase(nullptr), m_processor(std::make_unique<KvMfGeometryProcessorOpt2d>()) {
  // The base is only handed a pointer; m_processor keeps the ownership, which is why the
  // destructor clears the base's pointer before it frees the object.
  setProcessor(m_processor.get());
  m_player = KvRxObjectImpl<KvMfGeoRecordPlayerOpt2d>::createObject();
  m_player->setTransforms(&m_transforms);
  m_processor->setTransformSet(&m_transforms);
  // The selector is created through its registered class. Without one m_selector stays null, so
  // each use of it has to check first.
  KvRxClass* selectorClass = KvMfGeoRecordSelectorOpt2d::desc();
  KvRxObjectPtr selector(selectorClass ? selectorClass->create() : nullptr, kKvRxObjAttach);
  m_selector = KvSmartPtr<KvMfGeoRecordSelectorOpt2d>::cast(selector.get());
  if (m_selector)
    m_selector->setPlayer(m_player.get());
}

// The processor goes first: it may still refer to the transform set.
KvMfMetafilerOpt2d::~KvMfMetafilerOpt2d() {
  setProcessor(nullptr);
  // Members are destroyed in reverse order of declaration, so without this reset m_transforms
  // would be gone before the processor that points to it.
  m_processor.reset();
}

KvSmartPtr<KvMfGeometryContainer> KvMfMetafilerOpt2d::newContainer() {
  // Entities recorded one after the other tend to be alike (the lines of a drawing): the room of the next container
  // is what the records of the last one asked for.
  return KvMfGeoContainerOpt2d::createWithInlineRecords(m_processor->inlineBytesWanted());
}

// A null view clears the target and the draw context but leaves the transform set as it was.
void KvMfMetafilerOpt2d::attachView(KvMfViewAccess* view) {
  setTarget(view);
  setDrawContext(view ? view->conveyorDrawContext() : nullptr);
  if (view)
    kvMfAttachTransformSet(m_transforms, *view);
}

void KvMfMetafilerOpt2d::detachView() {
  m_player->setOutput(nullptr);
  m_player->setContext(nullptr);
  m_player->connectTarget();
  setTarget(nullptr);
}

// Unlike beginSelect, this does not attach the view's transforms: it starts from the worldToScreen
// already in the set. A null view changes nothing.
void KvMfMetafilerOpt2d::setPlayTarget(KvMfViewAccess* view) {
  if (!view)
    return;
  m_player->connectTarget();
  m_player->setOutput(m_fixedOutput ? m_fixedOutput : view->pixelOutput());
  m_transforms.currentModelMatrix = KvGeMatrix3d::kIdentity;
  m_transforms.firstLevelModelMatrix = KvGeMatrix3d::kIdentity;
  kvMfChooseTransform(m_transforms, m_transforms.worldToScreen);
}

void KvMfMetafilerOpt2d::beginSelect(KvMfViewAccess* view, KvGiSelectProc* selectProc) {
  KvMfMetafilerBase::beginSelect(view, selectProc);
  if (view)
    kvMfAttachTransformSet(m_transforms, *view);
  m_transforms.currentModelMatrix = KvGeMatrix3d::kIdentity;
  m_transforms.firstLevelModelMatrix = KvGeMatrix3d::kIdentity;
  kvMfChooseTransform(m_transforms, m_transforms.worldToScreen);
  // The cast gives null for a select procedure of another class, and the selector is started with
  // that null.
  if (m_selector)
    m_selector->beginSelection(view, dynamic_cast<KvGsSelectProcessor*>(selectProc));
}

// True means that the container cannot be ruled out. That is also the answer outside select mode,
// while recording or when busy, where nothing is tested. An empty container or a missing geometry
// selector gives false, and only then do the trials decide.
bool KvMfMetafilerOpt2d::maySelectOwnCached(const KvMfGeoContainerOpt2d& container) {
  if (!isSelectMode() || isRecording() || isBusy())
    return true;
  KvScopedValue busy(busyFlag(), true);
  KvMfGeoRecordSelectorOpt2d* selector = m_selector.get();
  const KvMfGeoRecord2d* first = container.firstRecord();
  if (!selector || !selector->geometrySelector() || !first)
    return false;
  if (!selector->hasTrials())
    return true;
  return selector->trialRecords(first);
}

bool KvMfMetafilerOpt2d::maySelectOwnLine(const KvGePoint3d (&ends)[2]) {
  if (!isSelectMode() || isRecording() || isBusy())
    return true;
  KvScopedValue busy(busyFlag(), true);
  KvMfGeoRecordSelectorOpt2d* selector = m_selector.get();
  if (!selector || !selector->geometrySelector())
    return false;
  return selector->trialLine(ends);
}

// playCached's checks and busy bracket around the container's select, which hands the records to selectRecords.
bool KvMfMetafilerOpt2d::selectDecidedLine(const KvGePoint3d (&ends)[2], KvGsMarker marker) {
  if (!isSelectMode() || isRecording() || isBusy())
    return false;
  KvMfGeoRecordSelectorOpt2d* selector = m_selector.get();
  if (!selector || !selector->holdsLineHit(ends))
    return false;
  KvScopedValue busy(busyFlag(), true);
  selector->selectDecidedLine(marker);
  return true;
}

void KvMfMetafilerOpt2d::endSelect() {
  if (m_selector && m_selector->processor())
    m_selector->endSelection();
  KvMfMetafilerBase::endSelect();
}

// The matrix replaces the current one and is not multiplied onto it, so a nested call must pass
// the complete model-to-world matrix. With A at depth 1 and then B at depth 2, points map by
// worldToScreen * B while firstLevelModelMatrix stays A; depth -1 resets both to identity.
void KvMfMetafilerOpt2d::setModelTransform(const KvGeMatrix3d& matrix, uint32_t kind, int32_t depth) {
  if (!target())
    return;
  // The records a trial tested map to other pixels now.
  if (m_selector)
    m_selector->dropTrial();
  if (depth == -1) {
    m_transforms.currentModelMatrix = KvGeMatrix3d::kIdentity;
    m_transforms.firstLevelModelMatrix = KvGeMatrix3d::kIdentity;
    kvMfChooseTransform(m_transforms, m_transforms.worldToScreen);
    return;
  }
  kvMfChooseTransform(m_transforms, m_transforms.worldToScreen * matrix);
  m_transforms.currentModelMatrix = matrix;
  if (depth == 1)
    m_transforms.firstLevelModelMatrix = matrix;
}

namespace {

// An axis-aligned view needs one scale and offset per axis: scaleX 2 and originX 10 take x = 3 to
// pixel 16. Otherwise the first two matrix rows are applied, without a perspective divide.
KvddPoint fastPixel(const KvMfFastTransform& t, const KvGePoint3d& p) {
  if (t.axisAligned)
    return {kvMfRoundPixel(t.scaleX * p.x + t.originX), kvMfRoundPixel(t.scaleY * p.y + t.originY)};
  const KvGeMatrix3d& m = t.worldToScreen;
  return {kvMfRoundPixel(m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3)),
          kvMfRoundPixel(m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3))};
}

}  // namespace

void KvMfMetafilerOpt2d::drawPolylineDirect(const KvGePoint3d* points, int32_t count, const KvCmEntityColor& color,
                                            KvGiLineWeight lineWeight) {
  KvMfViewAccess* view = target();
  const KvMfFastTransform* fast = view ? view->fastTransform() : nullptr;
  if (!fast || !fast->valid || !points || count < 1 || isBusy())
    return;
  KvScopedValue busy(busyFlag(), true);
  // Up to 256 points are converted on the stack; from 257 on heapPixels holds them, and it must
  // live as long as the span that views it.
  constexpr int32_t kStackPoints = 256;
  KvddPoint stackPixels[kStackPoints];
  KvVector<KvddPoint> heapPixels;
  KvddPoint* pixels = stackPixels;
  if (count > kStackPoints) {
    heapPixels.resize(count);
    pixels = heapPixels.data();
  }
  for (int32_t i = 0; i < count; ++i)
    pixels[i] = fastPixel(*fast, points[i]);
  const std::span<const KvddPoint> span(pixels, size_t(count));
  // Select mode ends here even without a selector, so a pick never draws to the output.
  if (isSelectMode()) {
    if (m_selector)
      m_selector->selectPixelPoints(span);
    return;
  }
  // The player has no output after detachView, and the converted pixels are then dropped.
  if (KvddPixelOutput2d* output = m_player->output())
    output->directPolyline(span, color, lineWeight);
}
