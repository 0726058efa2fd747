// The tiled viewports of model space and their table.
#include "kvdb/tables/KvDbViewportTableRecord.h"

#include <cmath>

#include "kvbase/gi/traits/KvGiViewportTraits.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbNames.h"

KVRX_DEFINE_MEMBERS(KvDbViewportTableRecord, KvDbSymbolTableRecord, nullptr)
KVRX_DEFINE_MEMBERS(KvDbViewportTable, KvDbSymbolTable, nullptr)

const wchar_t* viewportActiveNameStr() { return L"*Active"; }

namespace {

constexpr uint16_t kMinCircleSides = 1;
constexpr uint16_t kMaxCircleSides = 20000;

bool inUnitRange(double value) { return std::isfinite(value) && value >= 0.0 && value <= 1.0; }

}  // namespace

bool kvdbIsValidViewParams(const KvDbViewParams& view);

// The lighting record of a viewport: its default lights are on while the drawing uses default lighting (otherwise
// its own lights light it); with lighting traits they shine at brightness / 120 in the traits' ambient light,
// without them at full intensity in black ambient light.
KvGiViewportLighting kvdbViewportLighting(const KvDbDatabase* database, const KvDbViewParams& view);

Kvix::ErrorStatus KvDbViewportTableRecord::setCorners(const KvGePoint2d& lowerLeft, const KvGePoint2d& upperRight) {
  if (!inUnitRange(lowerLeft.x) || !inUnitRange(lowerLeft.y) || !inUnitRange(upperRight.x) ||
      !inUnitRange(upperRight.y) || upperRight.x <= lowerLeft.x || upperRight.y <= lowerLeft.y)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_lowerLeft = lowerLeft;
  m_upperRight = upperRight;
  return Kvix::eOk;
}

KvGiViewportLighting kvdbViewportLighting(const KvDbDatabase* database, const KvDbViewParams& view) {
  // The brightness at which the default lights shine at full intensity.
  constexpr double kFullBrightness = 120.0;
  KvGiViewportLighting lighting;
  lighting.defaultLightsOn = database ? database->defaultLighting() : true;
  lighting.type = 0;
  lighting.intensity = 1.0;
  lighting.ambient = KvCmEntityColor(0, 0, 0);
  if (view.lightingTraits) {
    lighting.intensity = view.brightness / kFullBrightness;
    lighting.ambient = view.ambientLightColor;
  }
  return lighting;
}

uint32_t KvDbViewportTableRecord::subSetAttributes(KvGiSubEntityTraits* traits) const {
  auto* viewport = dynamic_cast<KvGiViewportTraits*>(traits);
  if (!viewport)
    return 0;
  viewport->setLighting(kvdbViewportLighting(database(), m_view));
  if (!m_visualStyleId.isNull() && !m_visualStyleId.isErased())
    viewport->setVisualStyle(m_visualStyleId.impl());
  return 0;
}

Kvix::ErrorStatus KvDbViewportTableRecord::setView(const KvDbViewParams& view) {
  if (!kvdbIsValidViewParams(view))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_view = view;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbViewportTableRecord::setCircleSides(uint16_t sides) {
  if (sides < kMinCircleSides || sides > kMaxCircleSides)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_view.circleSides = sides;
  return Kvix::eOk;
}

KvRxClass* KvDbViewportTable::recordClass() const { return KvDbViewportTableRecord::desc(); }

void KvDbViewportTable::onRecordAdded(KvDbSymbolTableRecord* record) {
  static_cast<KvDbViewportTableRecord*>(record)->m_number = m_nextNumber++;
}

KvDbObjectId KvDbViewportTable::currentViewportId() const {
  if (!m_current.isNull() && !m_current.isErased())
    return m_current;
  return getAt(viewportActiveNameStr());
}

Kvix::ErrorStatus KvDbViewportTable::setCurrentViewportId(const KvDbObjectId& id) {
  bool found = false;
  for (const KvDbObjectId& record : recordIds())
    found = found || record == id;
  if (!found || id.isErased())
    return Kvix::eInvalidInput;
  const auto* record = static_cast<const KvDbViewportTableRecord*>(id.impl()->object());
  if (!kvdbNamesEqual(record->getName(), viewportActiveNameStr()))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_current = id;
  return Kvix::eOk;
}
