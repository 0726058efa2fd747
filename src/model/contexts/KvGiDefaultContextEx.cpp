// The module's plain graphics context.
#include "model/contexts/KvGiDefaultContextEx.h"

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"

// Supplies text, shape, linetype-scale and circle-zoom answers for drawing, mostly by handing the
// call straight to KvGiDefaultContext. Drawn text takes one extra step: an installed notifier
// hears of it first, then the base class draws it. Shapes and extents queries bypass the notifier,
// so measuring a text is not reported. The notifier pointer and the host flag word are plain state
// that lasts until changed.
KVGS_DEFINE_MEMBERS(KvGiDefaultContextEx)

KvGiDefaultContextEx::KvGiDefaultContextEx() {
  setTtfPolyDrawMode(true);
  // Without host services the host value keeps its initial 0.
  if (KvDbHostApplicationServices* services = kvdbHostApplicationServices()) m_hostValue = services->contextFlags();
}

double KvGiDefaultContextEx::commonLinetypeScale() const {
  const auto* db = static_cast<const KvDbDatabase*>(database());
  return db ? db->ltscale() : 1.0;
}

int32_t KvGiDefaultContextEx::circleZoomPercent(KvGiObjectId viewportId) const {
  const KvDbObjectId id(viewportId);
  // The id may name either kind of viewport, so each type is tried in turn; a null result from
  // both peeks leads to the default.
  if (const auto* record = kvdbPeekObject<KvDbViewportTableRecord>(id))
    return record->circleSides();
  if (const auto* viewport = kvdbPeekObject<KvDbViewport>(id))
    return viewport->circleSides();
  return kDefaultCircleZoomPercent;
}

void KvGiDefaultContextEx::drawText(KvGiConveyorGeometry& geometry, const KvGePoint3d& position,
                                    const KvGeVector3d& direction, const KvGeVector3d& upVector,
                                    const wchar_t* message, int32_t length, bool raw,
                                    const KvGiTextStyle& style) const {
  // Empty text returns before the notifier is told. Only a length of exactly 0 counts as empty
  // here, so a negative length is passed on unchanged.
  if (message == nullptr || message[0] == L'\0' || length == 0) return;
  initTextProc(position, direction, upVector, message, length, 1.0);
  KvGiDefaultContext::drawText(geometry, position, direction, upVector, message, length, raw, style);
}

void KvGiDefaultContextEx::drawShape(KvGiConveyorGeometry& geometry, const KvGePoint3d& position,
                                     const KvGeVector3d& direction, const KvGeVector3d& upVector,
                                     int32_t shapeNumber, const KvGiTextStyle& style) const {
  KvGiDefaultContext::drawShape(geometry, position, direction, upVector, shapeNumber, style);
}

void KvGiDefaultContextEx::textExtentsBox(const KvGiTextStyle& style, const wchar_t* message, int32_t length,
                                          bool raw, KvGePoint3d& min, KvGePoint3d& max) const {
  KvGiDefaultContext::textExtentsBox(style, message, length, raw, min, max);
}

void KvGiDefaultContextEx::shapeExtentsBox(const KvGiTextStyle& style, int32_t shapeNumber, KvGePoint3d& min,
                                           KvGePoint3d& max) const {
  KvGiDefaultContext::shapeExtentsBox(style, shapeNumber, min, max);
}

void KvGiDefaultContextEx::initTextProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                        const KvGeVector3d& upVector, const wchar_t* text, int32_t length,
                                        double scale) const {
  if (m_notifier == nullptr) return;
  // Only the two vectors are scaled; the position goes through as given. drawText passes 1.0,
  // which leaves them unchanged.
  m_notifier->onText(position, direction * scale, upVector * scale, text, length);
}

void KvGiDefaultContextEx::setHostFlag(HostFlag flag, bool on) {
  // Masking first means an unknown bit changes nothing either way: 0x8 is not in 0x7F7, so bit
  // becomes 0.
  const uint32_t bit = static_cast<uint32_t>(flag) & kKnownHostFlags;
  if (on) {
    m_hostFlags |= bit;
  } else {
    m_hostFlags &= ~bit;
  }
}

// The first argument is ignored at this level; KvGiGraphicContext's override reads its mode.
void KvGiDefaultContextEx::setTextProcNotify(KvGiTextProcNotify*, KvGiTextProcNotify* notifier) {
  m_notifier = notifier;
}

void KvGiDefaultContextEx::clearTextProcNotify() { m_notifier = nullptr; }

KvRxObject* createDefaultContextEx() { return new KvRxObjectImpl<KvGiDefaultContextEx>(); }
