/*
 * Joins a recording processor, a record player and a record selector to the view that the
 * metafiler serves. attachView switches the player's transforms off, so it has to run before
 * setPlayTarget, which may switch a view transform on; detachView undoes both. Between beginSelect
 * and endSelect, block transforms and direct polylines go to the selector instead of the player.
 * Player and selector may be null, so the methods test them before use.
 */
#include "metafile/mf3d/KvMfMetafiler3d.h"

#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "metafile/base/KvMfViewAccess.h"
#include "metafile/front/KvGiMetafilerEx.h"
#include "metafile/mf3d/KvMfGeoContainer3d.h"
#include "metafile/play3d/KvMfGeoRecordPlayer3d.h"
#include "metafile/mf3d/KvMfGeometryProcessor3d.h"
#include "metafile/play3d/KvMfPlayTarget3d.h"
#include "metafile/select/KvGsSelectProcessor.h"
#include "metafile/select/KvMfGeoRecordSelector.h"
#include "util/KvScopedValue.h"

KVGS_DEFINE_MEMBERS(KvMfMetafiler3d)

namespace {

// An object of a registered class of this library, or null when the class is not registered.
template <class T>
KvSmartPtr<T> createByName() {
  KvRxClass* cls = T::desc();
  KvRxObjectPtr object(cls ? cls->create() : nullptr, kKvRxObjAttach);
  return KvSmartPtr<T>::cast(object.get());
}

}  // namespace

KvRxObject* KvMfMetafiler3d::pseudoConstructor() { return new KvRxObjectImpl<KvMfMetafiler3d>(); }

// The base is built before the members, so it first gets a null processor; the real one is handed
// over in the body, once m_processor exists.
KvMfMetafiler3d::KvMfMetafiler3d()
    : KvMfMetafilerBase(nullptr),
      m_processor(std::make_unique<KvMfGeometryProcessor3d>()),
      m_player(createByName<KvMfGeoRecordPlayer3d>()),
      m_selector(createByName<KvMfGeoRecordSelector3d>()) {
  setProcessor(m_processor.get());
}

// The processor goes first, while the node that points at it still exists; the player after it.
KvMfMetafiler3d::~KvMfMetafiler3d() {
  setProcessor(nullptr);
  m_processor.reset();
}

KvSmartPtr<KvMfGeometryContainer> KvMfMetafiler3d::newContainer() { return createByName<KvMfGeoContainer3d>(); }

void KvMfMetafiler3d::attachView(KvMfViewAccess* view) {
  KvMfMetafilerBase::attachView(view);
  if (view)
    if (const auto* deviation = dynamic_cast<const KvGiDeviation*>(view->conveyorDrawContext()))
      setDeviation(deviation);
  if (!m_player)
    return;
  // Transforms left from an earlier view are switched off, since records played for the new view
  // must not pass through them.
  m_player->setBlockTransform(KvGeMatrix3d(), false);
  m_player->setViewTransform(KvGeMatrix3d(), false);
  m_player->setView(view ? &view->metafileView() : nullptr);
  if (view)
    m_player->setModelToDevice(view->metafileView().worldToDeviceMatrix());
}

// Takes the player apart before the base class lets go of the view, the reverse of attachView,
// where the base goes first.
void KvMfMetafiler3d::detachView() {
  if (m_player) {
    m_player->routeThroughView(nullptr, KvGeMatrix3d());
    m_player->setTarget(nullptr);
    m_player->connectTarget();
    m_player->setBlockTransform(KvGeMatrix3d(), false);
    m_player->setViewTransform(KvGeMatrix3d(), false);
    m_player->setView(nullptr);
  }
  KvMfMetafilerBase::detachView();
}

void KvMfMetafiler3d::setPlayTarget(KvMfViewAccess* view) {
  if (!m_player || !view)
    return;
  m_player->setTarget(view->outputGeometry());
  m_player->connectTarget();
  // A classic view's conveyor takes eye coordinates and brings them to the output as it does for geometry drawn
  // directly; played records join it there.
  if (auto* frontView = dynamic_cast<KvGiMetafilerExView*>(view)) {
    m_player->routeThroughView(&frontView->geometryConveyorInput(), frontView->frontWorldToEye());
    // The route above already takes in the view's world-to-eye matrix, so the extra output
    // transform is not looked at.
    return;
  }
  KvGeMatrix3d extra;
  if (view->extraOutputTransform(extra)) {
    m_player->setViewTransform(extra, true);
    m_player->recomputeTransform();
  }
}

void KvMfMetafiler3d::beginSelect(KvMfViewAccess* view, KvGiSelectProc* selectProc) {
  KvMfMetafilerBase::beginSelect(view, selectProc);
  // A selectProc of another class reaches the selector as null.
  if (m_selector)
    m_selector->beginSelection(view, dynamic_cast<KvGsSelectProcessor*>(selectProc));
}

void KvMfMetafiler3d::endSelect() {
  if (m_selector)
    m_selector->endSelection();
  KvMfMetafilerBase::endSelect();
}

void KvMfMetafiler3d::setModelTransform(const KvGeMatrix3d& matrix, uint32_t kind, int32_t depth) {
  if (isSelectMode()) {
    // The depth is read as for playback below: a pop that leaves two levels passes -3, whose
    // complement 2 keeps the matrix, while -1 gives 0 and so the identity.
    if (m_selector && kind == kBlockTransform)
      m_selector->setModelTransform((depth < 0 ? ~depth : depth) != 0 ? matrix : KvGeMatrix3d());
    return;
  }
  if (!m_player || kind != kBlockTransform)
    return;
  // A pop passes the complement of the depth it leaves; a pop to the bottom (-1) leaves no transform in force.
  const int32_t remaining = depth < 0 ? ~depth : depth;
  if (remaining != 0)
    m_player->setBlockTransform(matrix, true);
  else
    m_player->setBlockTransform(KvGeMatrix3d(), false);
  m_player->recomputeTransform();
}

void KvMfMetafiler3d::drawPolylineDirect(const KvGePoint3d* points, int32_t count, const KvCmEntityColor& color,
                                         KvGiLineWeight lineWeight) {
  if (isSelectMode()) {
    // Direct polylines of a pick reach the record selector, not the device.
    if (m_selector && m_selector->entryGeometry() && points && count > 0) {
      m_selector->beginRecords();
      m_selector->entryGeometry()->polylineProc(uint32_t(count), points, nullptr, nullptr, kKvGiNoMarker);
    }
    return;
  }
  // A direct polyline that arrives while the metafiler is busy is dropped.
  if (isBusy() || !m_player || !points || count <= 0)
    return;
  setBusy(true);
  // Clears the busy flag on both ways out, the early return below and the end, and also when a
  // call throws.
  struct BusyEnd {
    KvMfMetafiler3d& metafiler;
    ~BusyEnd() { metafiler.setBusy(false); }
  } busyEnd{*this};
  const uint32_t n = static_cast<uint32_t>(count);
  if (!m_player->isBlockTransformInUse() && !m_player->isViewTransformInUse()) {
    kvmfTargetDrawPolyline(m_player->target(), points, n, color, lineWeight);
    return;
  }
  // polylineProc takes no colour or lineweight, so on this route both are set on the player before
  // the polyline enters it.
  m_player->setEntityColor(color);
  m_player->setLineWeight(lineWeight);
  if (KvGiConveyorGeometry* entry = m_player->entryGeometry())
    entry->polylineProc(n, points, nullptr, nullptr, kKvGiNoMarker);
}
