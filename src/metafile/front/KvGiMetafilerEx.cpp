/*
 * Switches a view's vectorizer output between two routes: through the world-to-eye node into the
 * view's conveyor, or straight into the current writer while an entity is recorded. setupForView()
 * opens the first route, connectForRecording() and updateTransform() swap back and forth, and
 * endForView() takes everything down. m_connected tells which route is in force, and the stack
 * base follows it: world-to-eye on the first, identity on the second.
 */
#include "metafile/front/KvGiMetafilerEx.h"

#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/rx/KvRxClass.h"
#include "metafile/base/KvMfGeometryProcessor.h"

KVGS_DEFINE_MEMBERS(KvGiMetafilerEx)

namespace {

const wchar_t* writerClassName(int32_t metafileKind) {
  return metafileKind == 0 ? KvGiMetafilerEx::kOpt2dClass : KvGiMetafilerEx::k3dClass;
}

}  // namespace

KvRxObject* createKvGiMetafilerEx() { return KvRxObjectImpl<KvGiMetafilerEx>::createObject().detach(); }

KvGiMetafilerEx::KvGiMetafilerEx() = default;

KvGiMetafilerEx::~KvGiMetafilerEx() = default;

bool KvGiMetafilerEx::canCreateMetafiler(int32_t metafileKind) {
  const KvRxClass* cls = kvrxFindKvRxClass(writerClassName(metafileKind));
  return cls && cls->constructor();
}

// Answers the kept writer of the kind, making it on first need. If the class is missing or its
// object is no metafiler, the slot stays null and the next call tries again.
KvMfMetafilerBase* KvGiMetafilerEx::writerFor(int32_t metafileKind) {
  KvSmartPtr<KvMfMetafilerBase>& writer = metafileKind == 0 ? m_opt2d : m_mf3d;
  if (!writer) {
    // The class is looked up by name each time a writer is first made: the module removes and registers its classes
    // anew across unload and load, so a descriptor kept from an earlier load would be stale.
    const KvRxClass* cls = kvrxFindKvRxClass(writerClassName(metafileKind));
    // Attaching takes over the reference that create() hands out; the slot filled from the cast
    // then holds its own, so the writer outlives this local.
    KvRxObjectPtr object(cls ? cls->create() : nullptr, kKvRxObjAttach);
    writer = kvrxCast<KvMfMetafilerBase>(object.get());
  }
  return writer.get();
}

void KvGiMetafilerEx::chooseMetafiler(KvGiMetafilerExView& view) { m_current = writerFor(view.frontMetafileKind()); }

void KvGiMetafilerEx::releaseCurrent() { m_current = nullptr; }

bool KvGiMetafilerEx::setupForView(KvGiMetafilerExView& view, bool useMetafiles) {
  // Dropped before the early returns, so a pass without metafiles cannot go on using the writer of
  // the previous one.
  releaseCurrent();
  if (!useMetafiles)
    return false;
  chooseMetafiler(view);
  if (!m_current)
    return false;
  // Recorded geometry stays in world coordinates.
  view.setVectorizerEyeToOutput(view.frontEyeToWorld());
  // What is drawn without a metafile reaches the view's conveyor in eye coordinates.
  const KvGeMatrix3d worldToEye = view.frontWorldToEye();
  m_xform.setTransform(worldToEye);
  m_xform.input().addSourceNode(view.vectorizerOutput());
  view.geometryConveyorInput().addSourceNode(m_xform.output());
  m_stack.setBase(worldToEye);
  m_current->attachView(&view);
  m_updateGeometry = view.deviceUpdatesGeometry();
  return true;
}

void KvGiMetafilerEx::connectForRecording(KvGiMetafilerExView& view, const KvGiDeviation* deviation) {
  if (m_connected || !m_current)
    return;
  // The output leaves the transform node before it joins the writer; linked to both, each
  // primitive would be recorded and also drawn.
  m_xform.input().removeSourceNode(view.vectorizerOutput());
  m_current->input().addSourceNode(view.vectorizerOutput());
  m_current->setDeviation(deviation);
  // Recorded geometry is in world coordinates, so no view matrix applies while the writer is
  // connected.
  m_stack.setBase(KvGeMatrix3d::kIdentity);
  m_connected = true;
}

void KvGiMetafilerEx::updateTransform(KvGiMetafilerExView& view) {
  if (!m_connected)
    return;
  if (m_current)
    m_current->input().removeSourceNode(view.vectorizerOutput());
  m_xform.input().addSourceNode(view.vectorizerOutput());
  m_connected = false;
  m_stack.setBase(view.frontWorldToEye());
}

void KvGiMetafilerEx::endForView(KvGiMetafilerExView& view) {
  if (m_current) {
    // Has to come first: if a recording is still connected, this moves the vectorizer's output
    // back to the transform node, where the removal below expects it. Otherwise it does nothing.
    updateTransform(view);
    m_current->detachView();
    m_xform.input().removeSourceNode(view.vectorizerOutput());
    view.geometryConveyorInput().removeSourceNode(m_xform.output());
    m_stack.setBase(KvGeMatrix3d::kIdentity);
  }
  m_updateGeometry = false;
  m_connected = false;
  releaseCurrent();
}

void KvGiMetafilerEx::pushMetafileTransform(const KvGeMatrix3d& matrix, uint32_t flags) {
  if (flags & kSkipStack)
    return;
  // The writer is told the composed matrix, not the one given. The depth after a push is positive,
  // 1 for the first, while a pop passes a negative number, so the sign tells the two apart.
  const KvGiMetafileTransformStack::Node& top = m_stack.push(matrix);
  if (m_current)
    m_current->setModelTransform(top.matrix, flags, static_cast<int32_t>(m_stack.depth()));
}

void KvGiMetafilerEx::popMetafileTransform(uint32_t flags) {
  if ((flags & kSkipStack) || !m_stack.pop())
    return;
  // A pop is told by the complement of the remaining depth: -1 after the last pushed transform went.
  if (m_current)
    m_current->setModelTransform(m_stack.top(), flags, ~static_cast<int32_t>(m_stack.depth()));
}

void KvGiMetafilerEx::beginTtfText(const KvGiTextStyle& style, bool deviceText) {
  if (m_current && m_current->processor())
    m_current->processor()->beginTtfText(style, deviceText);
}

void KvGiMetafilerEx::endTtfText() {
  if (m_current && m_current->processor())
    m_current->processor()->endTtfText();
}
