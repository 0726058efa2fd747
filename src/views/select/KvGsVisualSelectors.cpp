// The visual selectors: set-up and conversion of the shape between world points and device pixels, the two select
// runs, the factory, the builder and the class table.
#include "views/select/KvGsVisualSelectors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvResBuf.h"
#include "kvcore/CJnHostAppService.h"
#include "registration/KvGsClassRegistration.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "metafile/select/KvixSelectionReactor.h"
#include "views/KvGsVectorizeView.h"

// Turns a picked shape (a point, box, fence or polygon) into a call to a view's select, with a
// reactor that carries the caller's sink and filter. A selector is made by the factory or the
// builder and then configured with points, options, database and view, which stores the view's
// matrix and keeps the shape both as world points and as device pixels. One run converts the world
// points afresh for the view of a given viewport, the other picks in the configured view with the
// stored shape. Both need the configured view and return 0 without it.
KVGS_DEFINE_MEMBERS(KvGsVisualSelector)
KVGS_DEFINE_MEMBERS(KvGsPointSelector)
KVGS_DEFINE_MEMBERS(KvGsFenceSelector)
KVGS_DEFINE_MEMBERS(KvGsBoxSelector)
KVGS_DEFINE_MEMBERS(KvGsWindowSelector)
KVGS_DEFINE_MEMBERS(KvGsCrossingSelector)
KVGS_DEFINE_MEMBERS(KvGsPolygonSelector)
KVGS_DEFINE_MEMBERS(KvGsCrossingPolygonSelector)
KVGS_DEFINE_MEMBERS(KvGsNonVisualSelection)

namespace {

// Takes a pick's reactor off the view at the end of the scope, unless the view has another by then.
struct ReactorRemoval {
  KvGsBaseTraditionalView* view;
  KvixSelectionReactor* reactor;
  // Runs on an exception too. KvGsVectorizeView::selectEye takes the installed reactor off the
  // view itself once its pick is set up, but it returns before that when the view cannot be
  // picked. The view would then keep a pointer to a reactor on the caller's stack.
  ~ReactorRemoval() {
    if (view && view->selectionReactor() == reactor)
      view->setSelectionReactor(nullptr);
  }
};

// Half away from zero, saturated to the 32-bit range.
int32_t toPixel(double value) {
  // Only NaN differs from itself. It would pass both range tests below and reach the cast, whose
  // result is then undefined.
  if (!(value == value))
    return 0;
  // For example 2.5 gives floor(3.0) = 3, -2.5 gives ceil(-3.0) = -3 and -2.4 gives ceil(-2.9) =
  // -2.
  const double rounded = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
  // The range is tested on the double, before the cast, because converting a value outside the
  // int32 range is undefined. Infinities end here or at the lower limit.
  if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

// The int16 "PICKBOX" of a database, read through the host's application service; 0 without one.
int32_t pickBoxOf(const KvDbDatabase* database) {
  const CJnHostAppService* host = CJnHostAppService::get();
  KvResBufPtr value = host && database ? host->getSysVar(database, L"PICKBOX") : KvResBufPtr();
  return value ? value->getInt16() : 0;
}

// The half size of the pick box in device pixels for a PICKBOX value (the host's conversion; at least 1).
double pickBoxHalfSize(int32_t pickBox) {
  const CJnPickBoxService* service = CJnPickBoxService::get();
  // Without the service the value itself is the half size: 3 stays 3, while 0 is raised to 1
  // below, so that the box around the point keeps an area.
  const double half = service ? service->pickBoxHalfSize(static_cast<int16_t>(pickBox)) : pickBox;
  return std::max(half, 1.0);
}

// The creator that the class table stores for a class. The factory below does not go through it.
template <class T>
KvRxObject* createSelector() {
  return new KvRxObjectImpl<T>();
}

}  // namespace

KvGsVisualSelector::~KvGsVisualSelector() = default;

// A view that is not a KvGsViewImpl has no client view info to read, and the answer is then a
// default-constructed id.
KvDbObjectId KvGsVisualSelector::viewportObject() const {
  const auto* view = kvrxCast<KvGsViewImpl>(m_view);
  return view ? KvDbObjectId(static_cast<KvDbStub*>(view->getClientViewInfo().viewportObjectId)) : KvDbObjectId();
}

void KvGsVisualSelector::points(std::vector<KvGePoint3d>& worldPoints) const { worldPoints = m_world; }

// Worked out from typeId at each call and not stored, so a box whose drag direction made it a
// crossing is also picked as one.
uint32_t KvGsVisualSelector::selectMode() const { return kvGsSelectModeOfType(typeId()); }

bool KvGsVisualSelector::setup(const std::vector<KvGePoint3d>& worldPoints, uint32_t options, KvDbDatabase* database,
                               KvGsView* view) {
  return configure(worldPoints, options, database, view);
}

// The checks come before the first assignment, so a refused call leaves an earlier configuration
// as it was. A polygon needs three points and a fence two; the other types take any count from
// one.
bool KvGsVisualSelector::configure(const std::vector<KvGePoint3d>& worldPoints, uint32_t options,
                                   KvDbDatabase* database, KvGsView* view) {
  if (worldPoints.empty() || !database || !view)
    return false;
  const int32_t type = typeId();
  const bool polygon = type == static_cast<int32_t>(KvDb::SelectorType::kWindowPolygon) ||
                       type == static_cast<int32_t>(KvDb::SelectorType::kCrossingPolygon);
  if (polygon && worldPoints.size() < 3)
    return false;
  if (type == static_cast<int32_t>(KvDb::SelectorType::kFence) && worldPoints.size() < 2)
    return false;
  m_database = database;
  m_view = view;
  // This is the PICKBOX value as read, without the host's conversion that select applies;
  // pickInView uses it directly as a number of pixels.
  m_aperture = (options & kvgsBit(KvGsSelectorOption::kNoAperture)) ? 0 : pickBoxOf(database);
  m_pickStyle = (options & kvgsBit(KvGsSelectorOption::kNoPickStyle)) ? 0 : database->pickstyle();
  // Whole entities win over the two finer modes. Their bits must go before the options are stored,
  // since m_optionBit0 and the reactors are fed from the result.
  if (options & kvgsBit(KvGsSelectorOption::kWholeEntities))
    options &= ~(kvgsBit(KvGsSelectorOption::kSubentities) | kvgsBit(KvGsSelectorOption::kNestedEntities));
  m_options = options;
  m_optionBit0 = static_cast<int32_t>(options & kvgsBit(KvGsSelectorOption::kSubentities));
  m_spaceId = database->currentSpaceId();
  // The space to report is the current one when the option asks for a paper space pick or when
  // tilemode is on. Otherwise it is the paper space, whatever space is current.
  if (options & kvgsBit(KvGsSelectorOption::kPaperSpacePick)) {
    m_paperSpacePick = true;
    m_reportSpace = m_spaceId;
  } else if (database->tilemode()) {
    m_paperSpacePick = false;
    m_reportSpace = m_spaceId;
  } else {
    m_paperSpacePick = true;
    const CJnHostAppService* host = CJnHostAppService::get();
    m_reportSpace = host ? host->paperSpaceId(database) : database->paperSpaceId();
  }
  // The matrix is taken once, here. If the view changes later, the stored pixels and
  // m_deviceToWorld still describe the view as it was at this call.
  m_worldToDevice = view->worldToDeviceMatrix();
  m_deviceToWorld = m_worldToDevice.inverse();
  m_world = worldPoints;
  // The points just given are world points, so they must be the source of the conversion that
  // follows; a flag left set would overwrite them from old pixels.
  m_pointsInPixels = false;
  convertPoints();
  return true;
}

// One of the two lists is the source and the other is rebuilt from it, so they keep the same
// length and order. Pixels are whole numbers, so world points rebuilt from them lie on the pixel
// grid.
void KvGsVisualSelector::convertPoints() {
  if (m_pointsInPixels) {
    m_world.clear();
    for (const KvGsDCPoint& pixel : m_pixels)
      m_world.push_back(m_deviceToWorld * KvGePoint3d(pixel.x, pixel.y, 0.0));
  } else {
    m_pixels.clear();
    for (const KvGePoint3d& world : m_world) {
      const KvGePoint3d device = m_worldToDevice * world;
      m_pixels.push_back({toPixel(device.x), toPixel(device.y)});
    }
  }
  // Called last because the overrides read the converted lists: the point selector copies the
  // first entry of each, and the box compares two pixels.
  onPointsConverted();
}

void KvGsPointSelector::onPointsConverted() {
  if (!worldPoints().empty())
    m_pick = worldPoints().front();
  if (!pixelPoints().empty())
    m_pickPixel = pixelPoints().front();
}

// A non-negative m_fixed keeps m_crossing whatever the drag. Otherwise pixel x going from 300 to
// 120 gives a crossing, and 120 to 300 or two equal values give a window. The test is in pixels,
// so it follows what the screen shows and not the world axes.
void KvGsBoxSelector::onPointsConverted() {
  // A box dragged from right to left is a crossing.
  if (m_fixed < 0 && pixelPoints().size() >= 2)
    m_crossing = pixelPoints()[0].x > pixelPoints()[1].x;
}

// The answer is never kBox: the mode lookup and the checks of configure see a box as a window or a
// crossing.
int32_t KvGsBoxSelector::typeId() const {
  return static_cast<int32_t>(m_crossing ? KvDb::SelectorType::kCrossing : KvDb::SelectorType::kWindow);
}

// The result is 0 on every path, also after a pick; what was found reaches the caller through the
// sink. An object that has no viewport data throws.
int32_t KvGsVisualSelector::select(const KvDbObjectId& viewportId, bool reuse, KvDbSelectionSink* sink,
                                   const KvDbSelectionFilter* filter) {
  if (!m_view)
    return 0;
  const uint32_t mode = selectMode();
  KvDbObjectPtr viewport = KvDbObjectIdImpl::safeOpenObject(viewportId);
  KvGsView* view = nullptr;
  if (viewport) {
    const KvDbAbstractViewportData* data = KvDbAbstractViewportData::of(viewport.get());
    if (!data) {
      viewport->close();
      throw KvError_NotThatKindOfClass(viewport->isA()->name(), KvDbAbstractViewportData::desc()->name());
    }
    // The view is fetched while the viewport object is open, and the object is closed before the
    // pick starts.
    view = data->gsView(viewport.get());
    viewport->close();
  }
  if (!view)
    return 0;
  // The viewport's own view is picked: its shape in device pixels, a point as the pick box of the viewport's
  // database.
  const KvGeMatrix3d toDevice = view->worldToDeviceMatrix();
  std::vector<KvGsDCPoint> device;
  const int32_t type = typeId();
  // A single point or a two-corner box goes this way, and a single point leaves it as two corners.
  // Fences and polygons, and any shape of three or more points, are converted point by point.
  if (m_world.size() < 3 && type < static_cast<int32_t>(KvDb::SelectorType::kFence)) {
    const KvGePoint3d first = toDevice * m_world[0];
    if (m_world.size() == 1) {
      const KvDbDatabase* database = viewportId.database() ? viewportId.database() : m_database;
      // With a half size of 3 and a device x of 100.4 the corners are 97.4 and 103.4, which round
      // to 97 and 103.
      const double half = pickBoxHalfSize(pickBoxOf(database));
      device.push_back({toPixel(first.x - half), toPixel(first.y - half)});
      device.push_back({toPixel(first.x + half), toPixel(first.y + half)});
    } else {
      const KvGePoint3d second = toDevice * m_world[1];
      device.push_back({toPixel(first.x), toPixel(first.y)});
      device.push_back({toPixel(second.x), toPixel(second.y)});
    }
  } else {
    for (const KvGePoint3d& world : m_world) {
      const KvGePoint3d p = toDevice * world;
      device.push_back({toPixel(p.x), toPixel(p.y)});
    }
  }
  // Set before the reactor is made, because the reactor receives the options in its constructor.
  // The bit stays in m_options afterwards.
  m_options |= kvgsBit(KvGsSelectorOption::kFromVisualPick);
  KvixSelectionReactor reactor(this, m_options, m_spaceId, view, sink, filter);
  auto* traditional = kvrxCast<KvGsBaseTraditionalView>(view);
  // With reuse, or for a view of another kind, the reactor is not installed on the view and gets
  // no pick point; it is still passed to the view's select below.
  if (!reuse && traditional) {
    traditional->setSelectionReactor(&reactor);
    m_inUse = true;
    if (const KvGePoint3d* pick = worldPickPoint())
      reactor.setPickPoint(*pick);
  }
  // Declared after the reactor and so destroyed before it: the view lets go of the reactor while
  // it still exists.
  const ReactorRemoval uninstall{traditional, &reactor};
  // The view converts the device pixels into its own selection coordinates.
  view->select(device.data(), static_cast<int>(device.size()), &reactor, static_cast<KvGsView::SelectionMode>(mode));
  return 0;
}

int32_t KvGsVisualSelector::selectInView(KvGsSelectionReactor* given, KvDbSelectionSink* sink,
                                         const KvDbSelectionFilter* filter) {
  if (!m_view)
    return 0;
  KvixSelectionReactor reactor(this, m_options, m_spaceId, m_view, sink, filter);
  auto* traditional = kvrxCast<KvGsBaseTraditionalView>(m_view);
  KvGsSelectionReactor* used = given;
  // A reactor from the caller is used as it is, and installing it stays the caller's business. The
  // local one is then never installed, so the removal below finds no match and leaves the view
  // alone.
  if (!given) {
    if (traditional)
      traditional->setSelectionReactor(&reactor);
    m_inUse = true;
    if (const KvGePoint3d* pick = worldPickPoint())
      reactor.setPickPoint(*pick);
    used = &reactor;
  }
  const ReactorRemoval uninstall{traditional, &reactor};
  pickInView(*used);
  return 1;
}

void KvGsVisualSelector::pickInView(KvGsSelectionReactor& reactor) {
  const auto mode = static_cast<KvGsView::SelectionMode>(selectMode());
  // The shape as the view takes it: the selector's own points, or the two corners of a point's pick box.
  std::span<const KvGePoint3d> world = m_world;
  std::span<const KvGsDCPoint> pixels = m_pixels;
  // Declared outside the branch because the spans only refer to these arrays and are read after it
  // ends.
  std::array<KvGePoint3d, 2> pickBox;
  std::array<KvGsDCPoint, 2> pickBoxPixels;
  if (const KvGePoint3d* pick = worldPickPoint()) {
    // The pick grows by the aperture into a box. No aperture picks the pixel under the point, as the cached
    // two-dimensional records do: a pick box of one pixel either side.
    const double half = m_aperture > 0 ? m_aperture : 1.0;
    // The half size is converted as a vector, a difference between two positions, so it can be
    // taken from and added to the world pick point.
    const KvGeVector3d offset = m_deviceToWorld * KvGeVector3d(half, half, 0.0);
    pickBox = {*pick - offset, *pick + offset};
    const KvGsDCPoint pixel = *pixelPickPoint();
    // An aperture of 3 at pixel (100, 50) gives the corners (97, 47) and (103, 53); an aperture of
    // 0 gives (99, 49) and (101, 51).
    const int32_t step = std::max(m_aperture, 1);
    pickBoxPixels = {{{pixel.x - step, pixel.y - step}, {pixel.x + step, pixel.y + step}}};
    world = pickBox;
    pixels = pickBoxPixels;
  }
  // A classic view can take world points directly, which reach its eye coordinates without being
  // rounded to whole pixels. Pixels are passed only when the shape was given in them. Other views
  // get the pixels in either case.
  if (auto* classic = kvrxCast<KvGsVectorizeView>(m_view)) {
    if (m_pointsInPixels)
      classic->select(pixels.data(), static_cast<int>(pixels.size()), &reactor, mode);
    else
      classic->selectWorld(world.data(), static_cast<int>(world.size()), &reactor, mode);
    return;
  }
  m_view->select(pixels.data(), static_cast<int>(pixels.size()), &reactor, mode);
}

uint32_t kvGsSelectModeOfType(int32_t type) {
  switch (static_cast<KvDb::SelectorType>(type)) {
    case KvDb::SelectorType::kPoint:
      return KvGsView::kPoint;
    case KvDb::SelectorType::kWindow:
      return KvGsView::kWindow;
    case KvDb::SelectorType::kFence:
      return KvGsView::kFence;
    case KvDb::SelectorType::kWindowPolygon:
      return KvGsView::kWPoly;
    case KvDb::SelectorType::kCrossingPolygon:
      return KvGsView::kCPoly;
    // Crossings come here, and so do kBox and unknown values.
    default:
      return KvGsView::kCrossing;
  }
}

// The caller owns the new selector and must release it. It is not configured yet, and an unknown
// type gives null.
KvDbVisualSelection* kvGsCreateVisualSelector(int32_t type) {
  switch (static_cast<KvDb::SelectorType>(type)) {
    case KvDb::SelectorType::kPoint:
      return new KvRxObjectImpl<KvGsPointSelector>();
    case KvDb::SelectorType::kBox:
      return new KvRxObjectImpl<KvGsBoxSelector>();
    case KvDb::SelectorType::kWindow:
      return new KvRxObjectImpl<KvGsWindowSelector>();
    case KvDb::SelectorType::kCrossing:
      return new KvRxObjectImpl<KvGsCrossingSelector>();
    case KvDb::SelectorType::kFence:
      return new KvRxObjectImpl<KvGsFenceSelector>();
    case KvDb::SelectorType::kWindowPolygon:
      return new KvRxObjectImpl<KvGsPolygonSelector>();
    case KvDb::SelectorType::kCrossingPolygon:
      return new KvRxObjectImpl<KvGsCrossingPolygonSelector>();
  }
  return nullptr;
}

KvDbVisualSelection* kvGsBuildVisualSelector(int32_t type, const std::vector<KvGePoint3d>& worldPoints,
                                             uint32_t options, KvDbDatabase* database, KvGsView* view) {
  if (worldPoints.empty() || !database || !view)
    return nullptr;
  const bool polygon = type == static_cast<int32_t>(KvDb::SelectorType::kWindowPolygon) ||
                       type == static_cast<int32_t>(KvDb::SelectorType::kCrossingPolygon);
  if (polygon && worldPoints.size() == 2)
    return nullptr;
  // One point can only be a point pick: a box of one point is made as a point selector, while a
  // window, crossing, fence or polygon of one point is refused.
  if (worldPoints.size() == 1) {
    if (type != static_cast<int32_t>(KvDb::SelectorType::kPoint) &&
        type != static_cast<int32_t>(KvDb::SelectorType::kBox))
      return nullptr;
    type = static_cast<int32_t>(KvDb::SelectorType::kPoint);
  }
  KvDbVisualSelection* made = kvGsCreateVisualSelector(type);
  // The cast holds because each class the factory makes derives from KvGsVisualSelector. A new
  // type in the factory must keep to this. Null stays null and is returned as such.
  auto* selector = static_cast<KvGsVisualSelector*>(made);
  if (selector && !selector->configure(worldPoints, options, database, view)) {
    // Nobody else holds the refused selector yet, so it is released here.
    kvrxRelease(made);
    return nullptr;
  }
  return made;
}

std::span<const KvGsClassRow> kvgsVisualSelectorClasses() {
  // The rows are static because the returned span only refers to them. A base class stands before
  // the classes derived from it, and the first two rows have no creator.
  static const KvGsClassRow rows[] = {
      kvgsClassRow<KvGsNonVisualSelection, KvDbSelectionMethod>(),
      kvgsClassRow<KvGsVisualSelector, KvDbVisualSelection>(),
      kvgsClassRow<KvGsPointSelector, KvGsVisualSelector>(createSelector<KvGsPointSelector>),
      kvgsClassRow<KvGsFenceSelector, KvGsVisualSelector>(createSelector<KvGsFenceSelector>),
      kvgsClassRow<KvGsBoxSelector, KvGsVisualSelector>(createSelector<KvGsBoxSelector>),
      kvgsClassRow<KvGsWindowSelector, KvGsBoxSelector>(createSelector<KvGsWindowSelector>),
      kvgsClassRow<KvGsCrossingSelector, KvGsBoxSelector>(createSelector<KvGsCrossingSelector>),
      kvgsClassRow<KvGsPolygonSelector, KvGsVisualSelector>(createSelector<KvGsPolygonSelector>),
      kvgsClassRow<KvGsCrossingPolygonSelector, KvGsPolygonSelector>(createSelector<KvGsCrossingPolygonSelector>),
  };
  return rows;
}

void kvGsRegisterVisualSelectors() { kvgsRegisterClasses(kvgsVisualSelectorClasses()); }
