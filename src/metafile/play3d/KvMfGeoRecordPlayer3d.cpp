/*
 * Chooses where cached records send their geometry and keeps the transform node's matrix and
 * destination in step with that choice. The setters for target, view and transforms only store
 * values: connectTarget has to follow a new target, and recomputeTransform a new view or matrix.
 * routeThroughView does both itself. Traits and state queries pass on to the kvmfTarget functions.
 */
#include "metafile/play3d/KvMfGeoRecordPlayer3d.h"

#include "kvbase/gs/KvGsView.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/play3d/KvMfPlayTarget3d.h"

KVGS_DEFINE_MEMBERS(KvMfGeoRecordPlayer3d)

KvRxObject* KvMfGeoRecordPlayer3d::pseudoConstructor() { return new KvRxObjectImpl<KvMfGeoRecordPlayer3d>(); }

KvMfGeoRecordPlayer3d::KvMfGeoRecordPlayer3d() : m_transform(std::make_unique<KvGiXform>()) { connectTarget(); }

KvMfGeoRecordPlayer3d::~KvMfGeoRecordPlayer3d() = default;

void KvMfGeoRecordPlayer3d::setEntityColor(const KvCmEntityColor& color) { kvmfTargetSetEntityColor(m_target, color); }

void KvMfGeoRecordPlayer3d::setLineWeight(KvGiLineWeight lineWeight) { kvmfTargetSetLineWeight(m_target, lineWeight); }

void KvMfGeoRecordPlayer3d::setTransparency(const KvCmTransparency& transparency) {
  kvmfTargetSetTransparency(m_target, transparency);
}

bool KvMfGeoRecordPlayer3d::targetHighlighted() const { return m_target && kvmfTargetState(m_target).highlighted; }

void KvMfGeoRecordPlayer3d::connectTarget() {
  // Routed through the view, the node's destination is the view's conveyor.
  if (m_viewInput)
    return;
  // The constructor comes here with no target yet, so the void geometry is the node's first
  // destination.
  m_transform->output().setDestinationGeometry(m_target ? *m_target : KvGiEmptyGeometry::kVoid);
}

void KvMfGeoRecordPlayer3d::routeThroughView(KvGiConveyorInput* eyeInput, const KvGeMatrix3d& worldToEye) {
  // A repeated call with the same input keeps the link and refreshes only the matrix. A changed
  // input is unlinked first, and m_viewInput is set before connectTarget runs, which must see it
  // to leave the conveyor's link alone.
  if (m_viewInput != eyeInput) {
    if (m_viewInput)
      m_viewInput->removeSourceNode(m_transform->output());
    m_viewInput = eyeInput;
    if (m_viewInput)
      m_viewInput->addSourceNode(m_transform->output());
  }
  m_worldToEye = worldToEye;
  connectTarget();
  recomputeTransform();
}

void KvMfGeoRecordPlayer3d::setBlockTransform(const KvGeMatrix3d& transform, bool inUse) {
  m_blockTransform = transform;
  m_blockInUse = inUse;
}

void KvMfGeoRecordPlayer3d::setViewTransform(const KvGeMatrix3d& transform, bool inUse) {
  m_viewTransform = transform;
  m_viewInUse = inUse;
}

void KvMfGeoRecordPlayer3d::recomputeTransform() {
  // Without a view this value goes unused, and the matrix given to setModelToDevice stays in
  // force.
  const KvGeMatrix3d worldToDevice = m_view ? m_view->worldToDeviceMatrix() : m_modelToDevice;
  if (m_viewInput) {
    m_transform->setTransform(m_blockInUse ? m_worldToEye * m_blockTransform : m_worldToEye);
    if (m_view)
      m_modelToDevice = m_blockInUse ? worldToDevice * m_blockTransform : worldToDevice;
    return;
  }
  if (!m_blockInUse && !m_viewInUse) {
    m_transform->setTransform(KvGeMatrix3d());
    if (m_view)
      m_modelToDevice = worldToDevice;
    return;
  }
  KvGeMatrix3d matrix = m_blockInUse ? m_blockTransform : KvGeMatrix3d();
  // The block applies first, then the view: with a block scale of 2 and a view shift of 10, x = 3
  // goes to 6 and then to 16.
  if (m_viewInUse)
    matrix.preMultBy(m_viewTransform);
  m_transform->setTransform(matrix);
  // Records judge their size on screen where they land: through the view's extra transform too.
  if (m_view)
    m_modelToDevice = worldToDevice * matrix;
}

KvGiConveyorGeometry* KvMfGeoRecordPlayer3d::entryGeometry() const {
  if (!m_target)
    return nullptr;
  // Routed playback needs the node even with both flags off, since it carries the world-to-eye
  // matrix.
  return (m_viewInput || m_blockInUse || m_viewInUse) ? static_cast<KvGiConveyorGeometry*>(m_transform.get())
                                                      : m_target;
}

KvGiConveyorContext* KvMfGeoRecordPlayer3d::targetDrawContext() const { return kvmfTargetDrawContext(m_target); }

bool KvMfGeoRecordPlayer3d::isRealtimeDisplay() const { return kvmfTargetState(m_target).realtimeDisplay; }
bool KvMfGeoRecordPlayer3d::isFastDisplay() const { return kvmfTargetState(m_target).fastDisplay; }
bool KvMfGeoRecordPlayer3d::isFastDraw() const { return kvmfTargetState(m_target).fastDraw; }
int32_t KvMfGeoRecordPlayer3d::targetPenWidth() const { return kvmfTargetState(m_target).penWidth; }
