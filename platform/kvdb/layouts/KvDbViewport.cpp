// Viewport entities: their rectangle, switches, clipping, view and per-viewport frozen layers.
#include "kvdb/layouts/KvDbViewport.h"

#include <algorithm>
#include <cmath>

#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/traits/KvGiViewportTraits.h"
#include "kvdb/KvDbDatabase.h"

// Keeps a viewport's rectangle, switches, view and frozen layers behind setters, and draws the
// rectangle as a border on the sheet. Setters that can refuse a value test it before
// assertWriteEnabled, so a refused value changes nothing and needs no write access. A whole view
// goes through kvdbIsValidViewParams, while the narrow setters edit single fields of the same
// stored view. When attributes are collected, that view is also turned into lighting for traits
// that belong to a viewport.
KVRX_DEFINE_MEMBERS(KvDbViewport, KvDbEntity, []() -> KvRxObject* { return new KvRxObjectImpl<KvDbViewport>(); })

namespace {

bool isFinite(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool isFinite(const KvGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// A view is sound when every number is finite, the field is positive and the direction is not zero.
bool kvdbIsValidViewParams(const KvDbViewParams& view) {
  // The finite test can't be left to the range tests below: an infinite height would pass "greater
  // than 0".
  const bool finite =
      isFinite(view.target) && isFinite(view.viewDirection) && std::isfinite(view.viewTwist) &&
      std::isfinite(view.viewCenter.x) && std::isfinite(view.viewCenter.y) && std::isfinite(view.viewHeight) &&
      std::isfinite(view.lensLength) && std::isfinite(view.frontClipDistance) && std::isfinite(view.backClipDistance) &&
      isFinite(view.ucsOrigin) && isFinite(view.ucsXAxis) && isFinite(view.ucsYAxis) && std::isfinite(view.elevation);
  // The comparison with zero is exact and nothing is normalised here, so a direction of (0, 0,
  // 0.001) is accepted and stored at that length.
  const bool hasDirection = view.viewDirection.x != 0.0 || view.viewDirection.y != 0.0 || view.viewDirection.z != 0.0;
  return finite && hasDirection && view.viewHeight > 0.0 && view.lensLength > 0.0 && view.circleSides >= 1 &&
         view.circleSides <= 20000;
}

Kvix::ErrorStatus KvDbViewport::setCenterPoint(const KvGePoint3d& center) {
  if (!isFinite(center))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_center = center;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewport::setWidth(double width) {
  // Zero is refused although it is the initial value: a new viewport stays without area, and so
  // without a border, until both width and height have been set.
  if (!std::isfinite(width) || width <= 0.0)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_width = width;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewport::setHeight(double height) {
  if (!std::isfinite(height) || height <= 0.0)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_height = height;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewport::setNumber(int16_t number) {
  // Zero passes because it marks a viewport that is in no layout. Uniqueness within the layout is
  // not checked here.
  if (number < 0)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_number = number;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewport::setOn(bool on) {
  assertWriteEnabled();
  m_on = on;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewport::setLocked(bool locked) {
  assertWriteEnabled();
  m_locked = locked;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewport::setNonRectClipEntityId(const KvDbObjectId& entity) {
  // A null id is accepted and removes the clip entity. For other ids isValid must come before
  // objectClass, whose result is dereferenced at once. The clip switch is separate and keeps its
  // state either way.
  if (!entity.isNull() && (!entity.isValid() || !entity.objectClass()->isDerivedFrom(KvDbEntity::desc())))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_clipEntityId = entity;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewport::setNonRectClipOn(bool on) {
  assertWriteEnabled();
  m_clipOn = on;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewport::setView(const KvDbViewParams& view) {
  // The view is replaced as a whole, so circle sides and icon flags set earlier through the narrow
  // setters are overwritten. To change one field, copy view(), edit the copy and pass it back.
  if (!kvdbIsValidViewParams(view))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_view = view;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewport::setCircleSides(uint16_t sides) {
  // The same range as in kvdbIsValidViewParams, so a view that was sound stays sound after this
  // edit.
  if (sides < 1 || sides > 20000)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_view.circleSides = sides;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewport::setUcsIconAtCorner() {
  assertWriteEnabled();
  m_view.ucsIconAtOrigin = false;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewport::setUcsIconVisible(bool visible) {
  assertWriteEnabled();
  m_view.ucsIconVisible = visible;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewport::freezeLayer(const KvDbObjectId& layer, bool frozen) {
  if (layer.isNull())
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  // Searching first keeps the list free of duplicates, so one thaw is enough however often the
  // layer was frozen. Repeating a freeze, or thawing a layer that isn't listed, still returns eOk.
  const auto found = std::find(m_frozenLayers.begin(), m_frozenLayers.end(), layer);
  if (frozen && found == m_frozenLayers.end())
    m_frozenLayers.push_back(layer);
  else if (!frozen && found != m_frozenLayers.end())
    m_frozenLayers.erase(found);
  return Kvix::eOk;
}

bool KvDbViewport::isLayerFrozen(const KvDbObjectId& layer) const {
  return std::find(m_frozenLayers.begin(), m_frozenLayers.end(), layer) != m_frozenLayers.end();
}

KvGiViewportLighting kvdbViewportLighting(const KvDbDatabase* database, const KvDbViewParams& view);

uint32_t KvDbViewport::subSetAttributes(KvGiSubEntityTraits* traits) const {
  const uint32_t flags = KvDbEntity::subSetAttributes(traits);
  // Other kinds of traits fail the cast and get just the entity attributes. The lighting does not
  // alter the flags returned.
  if (auto* viewport = dynamic_cast<KvGiViewportTraits*>(traits))
    viewport->setLighting(kvdbViewportLighting(database(), m_view));
  return flags;
}

bool KvDbViewport::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  // The sheet viewport is the view of paper space itself: it has no border on the paper.
  if (!m_on || m_width <= 0.0 || m_height <= 0.0 || m_number == kSheetViewportNumber)
    return true;
  // The centre and half sizes give the corners: centre (100, 50), width 80 and height 40 run from
  // (60, 30) to (140, 70). The fifth point repeats the first, since the polyline needs it to close
  // the rectangle.
  const double hw = m_width / 2.0;
  const double hh = m_height / 2.0;
  const KvGePoint3d border[5] = {
      {m_center.x - hw, m_center.y - hh, m_center.z}, {m_center.x + hw, m_center.y - hh, m_center.z},
      {m_center.x + hw, m_center.y + hh, m_center.z}, {m_center.x - hw, m_center.y + hh, m_center.z},
      {m_center.x - hw, m_center.y - hh, m_center.z},
  };
  worldDraw->geometry().polyline(5, border);
  return true;
}
