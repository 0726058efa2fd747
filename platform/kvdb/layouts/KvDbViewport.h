// Viewport entities of a paper-space layout: a rectangle on the sheet, centred at a point in paper units, that shows
// model space through its own view, optionally clipped by another entity. The first viewport of a layout is the
// sheet itself (the overall view); those the user adds come after it.
#pragma once

#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/layouts/KvDbViewParams.h"

class KvGsView;

class KvDbViewport : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbViewport);

  // The rectangle on the sheet, in paper-space units; width and height must be positive and finite.
  KvGePoint3d centerPoint() const { return m_center; }
  Kvix::ErrorStatus setCenterPoint(const KvGePoint3d& center);
  double width() const { return m_width; }
  double height() const { return m_height; }
  Kvix::ErrorStatus setWidth(double width);
  Kvix::ErrorStatus setHeight(double height);

  // The viewport's number in its layout (1 the sheet, then 2 and up); 0 while it is not in a layout.
  static constexpr int16_t kSheetViewportNumber = 1;
  int16_t number() const { return m_number; }
  Kvix::ErrorStatus setNumber(int16_t number);

  bool isOn() const { return m_on; }
  Kvix::ErrorStatus setOn(bool on);
  bool isLocked() const { return m_locked; }
  Kvix::ErrorStatus setLocked(bool locked);

  // Non-rectangular clipping by an entity of the same layout.
  KvDbObjectId nonRectClipEntityId() const { return m_clipEntityId; }
  Kvix::ErrorStatus setNonRectClipEntityId(const KvDbObjectId& entity);
  bool isNonRectClipOn() const { return m_clipOn; }
  Kvix::ErrorStatus setNonRectClipOn(bool on);

  const KvDbViewParams& view() const { return m_view; }
  Kvix::ErrorStatus setView(const KvDbViewParams& view);
  uint16_t circleSides() const { return m_view.circleSides; }
  Kvix::ErrorStatus setCircleSides(uint16_t sides);
  // The UCS icon: at the viewport's corner instead of the origin, and shown or not.
  Kvix::ErrorStatus setUcsIconAtCorner();
  Kvix::ErrorStatus setUcsIconVisible(bool visible = true);

  // Layers frozen in this viewport only.
  const std::vector<KvDbObjectId>& frozenLayers() const { return m_frozenLayers; }
  Kvix::ErrorStatus freezeLayer(const KvDbObjectId& layer, bool frozen);
  bool isLayerFrozen(const KvDbObjectId& layer) const;

  KvGsView* gsView() const { return m_gsView; }
  void setGsView(KvGsView* view) { m_gsView = view; }

 protected:
  // The border: a closed rectangle on the sheet (nothing while the viewport is off, nor for the sheet viewport).
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;
  // The entity's traits; viewport traits also receive the viewport's lighting, as a tiled viewport gives it.
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override;

 private:
  KvGePoint3d m_center{0.0, 0.0, 0.0};
  double m_width = 0.0;
  double m_height = 0.0;
  int16_t m_number = 0;
  bool m_on = true;
  bool m_locked = false;
  KvDbObjectId m_clipEntityId;
  bool m_clipOn = false;
  KvDbViewParams m_view;
  std::vector<KvDbObjectId> m_frozenLayers;
  KvGsView* m_gsView = nullptr;
};

using KvDbViewportPtr = KvSmartPtr<KvDbViewport>;
