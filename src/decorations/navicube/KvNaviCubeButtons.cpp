// The buttons beside the cube: their icons, drawing, extents and hit tests, and the UCS menu's state.
#include "decorations/navicube/KvNaviCubeButtons.h"

#include <array>
#include <cmath>
#include <vector>

#include "decorations/KvGsDecorationSupport.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"

namespace {

// kvNaviDrawButtonSquare chooses between the two by kvNaviUseDarkVariant before it draws anything.
enum OutlineColor : uint16_t { kLightOutline = 255, kDarkOutline = 250 };
// isUnit uses this both as an absolute and as a relative bound.
constexpr double kUnitTolerance = 1e-10;

// The first corner is repeated at the end so that the outline closes; drawIconLine adds no closing
// segment of its own.
constexpr KvGePoint2d kSquare[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

// Icon points are fractions of the button's side, measured from its lower-left corner with y
// upwards. This outline is a single closed polyline, its last point repeating its first.
constexpr KvGePoint2d kHome[] = {{0.4936, 0.8377}, {0.0935, 0.462},  {0.1978, 0.462},  {0.1978, 0.1284},
                                 {0.5258, 0.1284}, {0.5258, 0.3285}, {0.6625, 0.3285}, {0.6625, 0.1284},
                                 {0.7894, 0.1284}, {0.7894, 0.462},  {0.8938, 0.462},  {0.4936, 0.8377}};
constexpr KvGePoint2d kGear[] = {
    {0.5, 0.8883},    {0.6486, 0.8588}, {0.6128, 0.7723}, {0.7084, 0.7084}, {0.7746, 0.7746}, {0.8588, 0.6486},
    {0.7723, 0.6128}, {0.7947, 0.5},    {0.8883, 0.5},    {0.8588, 0.3514}, {0.7723, 0.3872}, {0.7084, 0.2916},
    {0.7746, 0.2254}, {0.6486, 0.1412}, {0.6128, 0.2277}, {0.5, 0.2053},    {0.5, 0.1117},    {0.3514, 0.1412},
    {0.3872, 0.2277}, {0.2916, 0.2916}, {0.2254, 0.2254}, {0.1412, 0.3514}, {0.2277, 0.3872}, {0.2053, 0.5},
    {0.1117, 0.5},    {0.1412, 0.6486}, {0.2277, 0.6128}, {0.2916, 0.7084}, {0.2254, 0.7746}, {0.3514, 0.8588},
    {0.3872, 0.7723}, {0.5, 0.7947},    {0.5, 0.8883}};
// This polyline stays open at (0.8314, 0.7051). The edge from there back to its start (0.5019,
// 0.4855) is drawn by kBoxTop, so the shared corners of both arrays must be changed together.
constexpr KvGePoint2d kBoxSides[] = {{0.5019, 0.4855}, {0.1725, 0.7051}, {0.1725, 0.2996},
                                     {0.5019, 0.08},   {0.8314, 0.2996}, {0.8314, 0.7051}};
constexpr KvGePoint2d kBoxTop[] = {
    {0.1725, 0.7051}, {0.5019, 0.9247}, {0.8314, 0.7051}, {0.5019, 0.4855}, {0.5019, 0.08}};
// One stroke runs from the left barb to the lower tip (0.5, 0.1553), up the shaft to the upper tip
// and out to the other left barb. kInvertLow and kInvertHigh add the right barbs from the same
// tips.
constexpr KvGePoint2d kInvertShaft[] = {{0.3957, 0.304}, {0.5, 0.1553}, {0.5, 0.8244}, {0.3957, 0.6757}};
constexpr KvGePoint2d kInvertLow[] = {{0.5, 0.1553}, {0.5984, 0.304}};
constexpr KvGePoint2d kInvertHigh[] = {{0.5, 0.8244}, {0.5984, 0.6757}};
constexpr KvGePoint2d kTurnPlus[] = {{0.6118, 0.5965}, {0.7902, 0.7217}, {0.2401, 0.7211}, {0.2401, 0.1805}};
constexpr KvGePoint2d kTurnPlusHead[] = {{0.7902, 0.7217}, {0.6118, 0.8398}};
constexpr KvGePoint2d kTurnMinus[] = {{0.3882, 0.5965}, {0.2098, 0.7217}, {0.7599, 0.7211}, {0.7599, 0.1805}};
constexpr KvGePoint2d kTurnMinusHead[] = {{0.2098, 0.7217}, {0.3882, 0.8398}};
constexpr KvGePoint2d kLetterW[] = {
    {0.1537, 0.8032}, {0.3268, 0.1971}, {0.4999, 0.8032}, {0.6729, 0.1971}, {0.8461, 0.8032}};
constexpr KvGePoint2d kLetterU[] = {{0.2424, 0.8864}, {0.2424, 0.3345}, {0.2792, 0.2242}, {0.3527, 0.1506},
                                    {0.4631, 0.1138}, {0.5366, 0.1138}, {0.647, 0.1506},  {0.7205, 0.2242},
                                    {0.7573, 0.3345}, {0.7573, 0.8864}};
constexpr KvGePoint2d kQuestionDot[] = {
    {0.481, 0.1935}, {0.4422, 0.1547}, {0.481, 0.1156}, {0.5198, 0.1547}, {0.481, 0.1935}};
constexpr KvGePoint2d kQuestionHook[] = {
    {0.3251, 0.7289}, {0.3642, 0.6901}, {0.3251, 0.6509}, {0.2863, 0.6901}, {0.2863, 0.7289}, {0.3251, 0.8068},
    {0.3642, 0.8456}, {0.4422, 0.8848}, {0.5589, 0.8848}, {0.6757, 0.8456}, {0.7145, 0.768},  {0.7145, 0.6901},
    {0.6757, 0.6121}, {0.6369, 0.573},  {0.5589, 0.5342}, {0.481, 0.4562},  {0.481, 0.3395}};

// These spans own no points. They view the arrays above, whose static storage keeps them valid for
// as long as a button holds its icon.
const KvNaviIconLine kHomeIcon[] = {kHome};
const KvNaviIconLine kSettingsIcon[] = {kGear};
const KvNaviIconLine kPositionIcon[] = {kBoxSides, kBoxTop};
const KvNaviIconLine kInvertIcon[] = {kInvertShaft, kInvertLow, kInvertHigh};
const KvNaviIconLine kTurnPlusIcon[] = {kTurnPlus, kTurnPlusHead};
const KvNaviIconLine kTurnMinusIcon[] = {kTurnMinus, kTurnMinusHead};
const KvNaviIconLine kWorldIcon[] = {kLetterW};
const KvNaviIconLine kNamedIcon[] = {kLetterU};
const KvNaviIconLine kQuestionIcon[] = {kQuestionDot, kQuestionHook};

// Accepts 1 and -1 alike, so a unit vector with such a component lies along that axis in either
// direction. The relative test divides by at least 1, so it widens the bound just for magnitudes
// above 1.
bool isUnit(double value) {
  const double d = std::fabs(std::fabs(value) - 1.0);
  return d <= kUnitTolerance || d / std::max(std::fabs(value), 1.0) <= kUnitTolerance;
}

// Scales the unit-square points to the button: with x = 10 and side = 20, an icon x of 0.25 lands
// at 15.
void drawIconLine(KvGiViewportDraw& draw, double x, double y, double side, KvNaviIconLine line) {
  std::vector<KvGePoint3d> points;
  points.reserve(line.size());
  for (const KvGePoint2d& g : line)
    points.emplace_back(x + side * g.x, y + side * g.y, 0.0);
  kvNaviPolylineInPlane(draw, points);
}

}  // namespace

KvMainButton::KvMainButton() : KvNaviButton(KvNaviCubeHitKind::kHome, kHomeIcon) {}
KvSettingIcon::KvSettingIcon() : KvNaviButton(KvNaviCubeHitKind::kSettings, kSettingsIcon) {}
KvPosIcon::KvPosIcon() : KvNaviButton(KvNaviCubeHitKind::kPosition, kPositionIcon) {}
KvInvertButton::KvInvertButton() : KvNaviButton(KvNaviCubeHitKind::kInvert, kInvertIcon, true) {}
// The question mark passed to the base is not what drawing reads, because icon() is overridden and
// chooses by m_ucsState. The two agree at first, as the state starts at 0.
KvCoordCombobox::KvCoordCombobox() : KvNaviButton(KvNaviCubeHitKind::kUcsMenu, kQuestionIcon) {}

void kvNaviDrawButtonSquare(KvGiViewportDraw& draw, uint32_t paperSpace, double x, double y, double side,
                            std::span<const KvNaviIconLine> icon, bool hovered) {
  KvGiSubEntityTraits& traits = draw.subEntityTraits();
  traits.setColor(kvNaviUseDarkVariant(paperSpace, draw) ? kDarkOutline : kLightOutline);
  if (hovered) {
    // The four corners run counter-clockwise from the lower left, without the repeated first
    // corner that kSquare needs.
    const std::array<KvGePoint3d, 4> square{KvGePoint3d(x, y, 0), KvGePoint3d(x + side, y, 0),
                                            KvGePoint3d(x + side, y + side, 0), KvGePoint3d(x, y + side, 0)};
    drawHoverHighlight(draw, square, true);
  }
  drawIconLine(draw, x, y, side, kSquare);
  for (KvNaviIconLine line : icon)
    drawIconLine(draw, x, y, side, line);
}

void KvNaviButton::subViewportDraw(KvGiViewportDraw* draw) const {
  if (!draw)
    return;
  // The whole hover id is compared, which is enough for a button with a single hit id;
  // KvRotateButton has to take its id apart.
  kvNaviDrawButtonSquare(*draw, paperSpace(), position().x, position().y, size(), icon(), hoverId() == m_hitId);
  // Recorded on each draw, so the hit search works with the square as last drawn. The member is
  // mutable because drawing is const.
  m_box = {position(), {position().x + size(), position().y + size()}};
}

bool KvNaviButton::screenExtents(KvNaviBox2d& box, KvGiViewportDraw&) const {
  if (!m_alwaysOffered && !m_box.isValid())
    return false;
  addExtents2d(box, m_box);
  return true;
}

std::span<const KvNaviIconLine> KvCoordCombobox::icon() const {
  // Zero and the negative states of orthographic presets match neither case and fall through to
  // the question mark.
  switch (static_cast<KvNaviUcsState>(m_ucsState)) {
    case KvNaviUcsState::kWorld:
      return kWorldIcon;
    case KvNaviUcsState::kNamed:
      return kNamedIcon;
    default:
      return kQuestionIcon;
  }
}

void KvCoordCombobox::updateFromViewport(KvGsView* view) {
  const auto* impl = kvrxCast<KvGsViewImpl>(view);
  if (!impl)
    return;
  KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(
      KvDbObjectId(static_cast<KvDbStub*>(impl->getClientViewInfo().viewportObjectId)));
  if (!object)
    return;
  // Nothing has been stored up to here, so the throw below leaves the previous state, matrix and
  // name in place.
  KvDbAbstractViewportData* data = KvDbAbstractViewportData::of(object.get());
  if (!data)
    throw KvError_NotThatKindOfClass(object->isA()->name(), KvDbAbstractViewportData::desc()->name());
  KvGePoint3d origin;
  KvGeVector3d xAxis, yAxis;
  data->getUcs(object.get(), origin, xAxis, yAxis);
  // The viewport supplies just two axes; the third is their cross product, which gives a
  // right-handed system: (1,0,0) and (0,1,0) yield (0,0,1).
  m_coordSystem.setCoordSystem(origin, xAxis, yAxis, xAxis.crossProduct(yAxis));
  m_ucsName = data->ucsName(object.get());
  // The name is tested before the geometry, so a named UCS that coincides with the world still
  // counts as named. An erased name falls through to the geometry. Negating the preset in the last
  // branch keeps it apart from the positive states: preset 1 is stored as -1, not as kWorld.
  if (m_ucsName.isValid() && !m_ucsName.isErased())
    m_ucsState = static_cast<int32_t>(KvNaviUcsState::kNamed);
  else if (origin.isEqualTo(KvGePoint3d::kOrigin) && xAxis.isEqualTo(KvGeVector3d(1, 0, 0)) &&
           yAxis.isEqualTo(KvGeVector3d(0, 1, 0)))
    m_ucsState = static_cast<int32_t>(KvNaviUcsState::kWorld);
  else
    m_ucsState = -data->orthographicUcs(object.get(), 0);
}

bool KvRotateButton::isAvailable(KvGiViewportDraw& draw) const {
  const KvGeVector3d V = kvNaviViewDir(draw.viewport());
  // Without following the UCS the world axes decide: a view direction of (0,0,-1) qualifies, an
  // oblique one with no component near 1 in magnitude does not.
  if (kvNaviCubeSettings().followUcs != 1)
    return isUnit(V.z) || isUnit(V.x) || isUnit(V.y);
  // The UCS axes are the world axes carried through m_ucsMatrix, so setUcsMatrix must have been
  // called with the current UCS before this is asked.
  for (const KvGeVector3d& axis : {KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), KvGeVector3d(0, 0, 1)})
    if (V.isParallelTo(m_ucsMatrix * axis))
      return true;
  return false;
}

void KvRotateButton::subViewportDraw(KvGiViewportDraw* draw) const {
  // Returning here leaves the boxes of an earlier draw in place, which is why screenExtents and
  // hitTest ask isAvailable again before using them.
  if (!draw || !isAvailable(*draw))
    return;
  const double x = position().x, y = position().y, side = size();
  const uint32_t hover = hoverId();
  // Both squares share one hit kind; byte 1 of the id tells them apart, 0 for the plus turn and 1
  // for the minus turn, so one square at most is highlighted.
  const bool turnHovered = kvNaviHitKind(hover) == KvNaviCubeHitKind::kQuarterTurn;
  kvNaviDrawButtonSquare(*draw, paperSpace(), x, y, side, kTurnPlusIcon, turnHovered && kvNaviHitByte1(hover) == 0);
  kvNaviDrawButtonSquare(*draw, paperSpace(), x + side, y, side, kTurnMinusIcon,
                         turnHovered && kvNaviHitByte1(hover) == 1);
  // The squares touch: with x = 0 and side = 10 the plus box spans 0 to 10 and the minus box 10 to
  // 20. The pair takes two button widths in the row.
  m_plusBox = {{x, y}, {x + side, y + side}};
  m_minusBox = {{x + side, y}, {x + 2 * side, y + side}};
}

bool KvRotateButton::screenExtents(KvNaviBox2d& box, KvGiViewportDraw& draw) const {
  if (!isAvailable(draw))
    return false;
  addExtents2d(box, m_plusBox);
  addExtents2d(box, m_minusBox);
  return true;
}

uint32_t KvRotateButton::hitTest(const KvGePoint2d& point, KvGiViewportDraw& draw) const {
  if (!isAvailable(draw))
    return 0;
  const double tol = KvGeContext::gTol.equalPoint();
  // The plus box is tested first, so a point on the shared edge counts as the plus turn. The
  // result 0 means that neither square was hit.
  if (m_plusBox.isValid() && pointInBox2d(m_plusBox, point, tol))
    return kvNaviHitId(KvNaviCubeHitKind::kQuarterTurn, 0);
  if (m_minusBox.isValid() && pointInBox2d(m_minusBox, point, tol))
    return kvNaviHitId(KvNaviCubeHitKind::kQuarterTurn, 1);
  return 0;
}
