// The cursor shape: the dispatch on the cursor type, the cursor colour, the crosshair in its three forms, the
// boxes, the badges, the rubber rectangle and selection area, and the rubber line.
#include "decorations/cursor/KvGsCursorShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "decorations/KvGsDecorationSupport.h"
#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGeVector2d.h"
#include "kvbase/ge/curves/KvGeCurve3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvcore/CJnDecorationSettings.h"
#include "kvcore/CJnHostAppService.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"

KVGS_DEFINE_MEMBERS(KvGsCursorShape)

namespace {

using Type = KvGsCursorType;

constexpr double kZero = 1e-10;
// Colour indices of the cursor's parts.
enum CursorColor : uint16_t {
  kTintedX = 1,
  kTintedY = 3,
  kForeground = 7,
  kArmX = 11,
  kArmY = 91,
  kArmZ = 171,
  kThreeBlades = 140,
  kSecondSquare = 252,
  // Not a colour index but a marker: box() replaces it with the index found for the crosshair.
  kUseCrosshairColor = 0xFFFF,
};
constexpr double kDefaultArmFactor = 10.0;
// A crosshair size of 100 is not read as a factor of 1: it selects the default factor of 10, which
// carries the arms past the screen's edges.
constexpr int16_t kArmsBeyondScreen = 100;
// Sizes in pixels; dividing them by the pixel density gives eye units, so labels and badges keep
// their size on screen at any zoom.
constexpr double kLabelPixels = 8.0;
constexpr double kBadgePixels = 6.0;
constexpr int32_t kDashedLineType2 = 2;
constexpr int32_t kRubberLineFade = 50;

KvGeVector3d rotated(const KvGeVector3d& v, double angle) {
  return KvGeMatrix3d().setToRotation(angle, KvGeVector3d(0, 0, 1)) * v;
}

// Parallel within the global angle tolerance (a unit direction given as b).
bool parallelTo(const KvGeVector2d& a, const KvGeVector2d& b) {
  // The cross product grows with the length of a, so the tolerance is scaled by that length and
  // the test depends on the angle alone. Opposite directions count as parallel. For b = (1, 0) it
  // comes down to |a.y| against the tolerance times the length.
  return std::fabs(a.x * b.y - a.y * b.x) <= KvGeContext::gTol.equalVector() * a.length();
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Fill type and true colour saved for a scope.
class SavedFill {
 public:
  explicit SavedFill(KvGiSubEntityTraits& traits)
      : m_traits(traits), m_fill(traits.fillType()), m_color(traits.trueColor()) {}
  // Runs on leaving the scope, so a badge can change colour and fill freely without affecting
  // whatever is drawn next.
  ~SavedFill() {
    m_traits.setTrueColor(m_color);
    m_traits.setFillType(m_fill);
  }
  // A copy would restore the traits a second time, possibly after later changes.
  SavedFill(const SavedFill&) = delete;
  SavedFill& operator=(const SavedFill&) = delete;

 private:
  KvGiSubEntityTraits& m_traits;
  KvGiFillType m_fill;
  KvCmEntityColor m_color;
};

// One draw of the cursor: the shape, the viewport draw and what every part needs.
class CursorDraw {
 public:
  CursorDraw(const KvGsCursorShape& shape, KvGiViewportDraw& draw)
      : m_shape(shape),
        m_draw(draw),
        m_traits(draw.subEntityTraits()),
        m_geometry(draw.geometry()),
        m_viewport(draw.viewport()) {
    // The boxes and badges are sized at the cursor's world position.
    const KvGePoint3d world = m_viewport.getEyeToWorldTransform() * shape.cursorPoint;
    // The density is in pixels per unit and every pixel size is divided by it. It must be set
    // before any part is drawn.
    m_viewport.getNumPixelsInUnitSquare(&world, m_density, true);
    cursorColor();
  }

  void run();

 private:
  void cursorColor();
  void crosshair(bool pickBox, bool aperture);
  void axisLine(const KvGePoint3d& s, const KvGePoint3d& e, uint16_t color, const std::wstring& label, double t);
  void box(int16_t size, uint16_t color);
  void pickBox(uint16_t color);
  void apertureBox(uint16_t color);
  void badges();
  void rubberBox(bool selection);
  void rubberLine();
  std::array<std::wstring, 3> axisLabels() const;

  void lineEye(std::initializer_list<KvGePoint3d> points) {
    const std::vector<KvGePoint3d> list(points);
    m_geometry.polylineEye(static_cast<uint32_t>(list.size()), list.data());
  }
  void fillEye(std::initializer_list<KvGePoint3d> points) {
    const std::vector<KvGePoint3d> list(points);
    m_geometry.polygonEye(static_cast<uint32_t>(list.size()), list.data());
  }

  const KvGsCursorShape& m_shape;
  KvGiViewportDraw& m_draw;
  KvGiSubEntityTraits& m_traits;
  KvGiViewportGeometry& m_geometry;
  const KvGiViewport& m_viewport;
  KvGePoint2d m_density;
  KvCmEntityColor m_cursorColor;
  bool m_tinted = false;
  uint16_t m_crosshairIndex = kForeground;
};

// Finds the cursor colour twice over: as a true colour for rubber boxes and unfilled selection
// outlines, and as a palette index for the crosshair and the boxes around it. A tinted cursor
// skips the comparison with the background and gets separate indices for its two arms.
void CursorDraw::cursorColor() {
  const CJnInterfaceColors* colors = CJnSystem::instance()->interfaceColors();
  const int32_t context = colors->currentContext(0);
  int32_t flag = 0;
  uint32_t color = colors->elementColor(context, static_cast<int32_t>(CJnInterfaceElement::kCrosshair), flag);
  m_tinted = flag == 1;
  if (!m_tinted) {
    int32_t ignored = 0;
    const uint32_t background =
        colors->elementColor(context, static_cast<int32_t>(CJnInterfaceElement::kBackground), ignored);
    // A cursor in the background's colour would vanish: white on dark backgrounds, black on light ones.
    if (color == background) {
      // Dark means that all three channels are below 128. A black background turns the cursor
      // white, while a pure blue one, with a channel at 255, turns it black.
      const bool dark = kvgsWordRed(color) < 128 && kvgsWordGreen(color) < 128 && kvgsWordBlue(color) < 128;
      color = dark ? 0xFFFFFFu : 0x000000u;
    }
  }
  m_cursorColor = KvCmEntityColor(kvgsWordRed(color), kvgsWordGreen(color), kvgsWordBlue(color));
  // The lines take a colour index: the palette entry nearest to the cursor colour on this background.
  const uint32_t background = colors->background(context);
  m_crosshairIndex = kvcmLookupColorIndex(color, kvcmDispPalette(background));
}

std::array<std::wstring, 3> CursorDraw::axisLabels() const {
  const CJnCursorSettings* settings = CJnSystem::instance()->cursorSettings();
  // Empty strings make axisLine() draw the arm without text.
  if (!settings || !(settings->tipFlags & kCursorTipLabels))
    return {};
  switch (static_cast<CJnAxisLabelMode>(settings->labelMode)) {
    case CJnAxisLabelMode::kXYZ:
      return {L"X", L"Y", L"Z"};
    case CJnAxisLabelMode::kENZ:
      return {L"E", L"N", L"Z"};
    default:
      return settings->customLabels;
  }
}

void CursorDraw::axisLine(const KvGePoint3d& s, const KvGePoint3d& e, uint16_t color, const std::wstring& label,
                          double t) {
  m_traits.setColor(color);
  // An arm pointing straight at the viewer would shrink to a dot, so its line is skipped, though
  // its label may still be drawn.
  if (!(e - s).isParallelTo(KvGeVector3d(0, 0, 1)))
    lineEye({{s.x, s.y, 0}, {e.x, e.y, 0}});
  if (label.empty() || !kvdbHostApplicationServices() || !CJnHostAppService::get() ||
      !CJnHostAppService::get()->workingDatabase())
    return;
  // The label sits one text height to the right of the arm's end and one below it. The offset is
  // made in eye coordinates, then mapped back because text() is given a world position.
  const KvGePoint3d position = m_viewport.getEyeToWorldTransform() * KvGePoint3d(e.x + t, e.y - t, e.z);
  KvGiTextStyle style;
  style.setTextSize(t);
  m_geometry.text(position, KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), label.c_str(), -1, false, style);
}

// Draws the crosshair in one of three forms: two arms turned by the snap angle or isometric plane,
// two arms along the screen's axes, or a tripod of labelled UCS axes. The first form whose
// conditions hold is used, and its choice also settles the colour of the boxes drawn at the end.
void CursorDraw::crosshair(bool withPickBox, bool withAperture) {
  // The UCS and snap settings come from the viewport object. If it cannot be opened nothing is
  // drawn, not even the pick box or aperture asked for.
  const KvGsOpenViewport viewport = KvGsOpenViewport::open(m_draw.viewportObjectId());
  if (!viewport)
    return;
  KvGePoint3d o;
  KvGeVector3d x, y;
  viewport.data->getUcs(viewport.object.get(), o, x, y);
  const KvDbViewParams& params = viewport.params();
  uint16_t boxColor = m_crosshairIndex;
  const uint16_t colorX = m_tinted ? uint16_t(kTintedX) : m_crosshairIndex;
  const uint16_t colorY = m_tinted ? uint16_t(kTintedY) : m_crosshairIndex;

  const CJnCursorSettings* settings = CJnSystem::instance()->cursorSettings();
  const double f =
      !settings || settings->crosshairSize == kArmsBeyondScreen ? kDefaultArmFactor : settings->crosshairSize / 100.0;
  // Half an arm pair, in eye units. With a 1920 by 1080 screen, a density of 2 and a size of 5,
  // the longer side is 960 units, so L = 960 * 0.5 * 0.05 = 24 units, or 48 pixels on each side of
  // the cursor.
  const double L = std::max(m_shape.screenWidth() / m_density.x, m_shape.screenHeight() / m_density.y) * 0.5 * f;

  // Maps UCS coordinates to eye coordinates, the third axis being the cross product of the other
  // two.
  const KvGeMatrix3d M =
      m_viewport.getWorldToEyeTransform() * KvGeMatrix3d().setCoordSystem(o, x, y, x.crossProduct(y));
  // Shifts the UCS origin onto the cursor: at() of a zero vector gives the cursor point itself,
  // and at(q) and at(-q) lie symmetrically around it.
  const KvGeVector3d d = m_shape.cursorPoint - M * KvGePoint3d::kOrigin;
  auto at = [&](const KvGeVector3d& q) { return M * KvGePoint3d(q.x, q.y, q.z) + d; };
  const std::array<KvGeVector3d, 3> E = {M * KvGeVector3d(1, 0, 0), M * KvGeVector3d(0, 1, 0),
                                         M * KvGeVector3d(0, 0, 1)};
  const KvGeVector3d eyeZ(0, 0, 1);
  // Either a snap angle outside the zero tolerance or isometric snap asks for turned arms.
  const bool rotatedSnap = !(params.snapAngle >= -kZero && params.snapAngle <= kZero) || params.isometricSnap;
  bool drawn = false;
  // Seen end-on, a UCS axis would leave an arm without visible length; such views fall through to
  // the other forms.
  if (rotatedSnap && !E[0].isParallelTo(eyeZ) && !E[1].isParallelTo(eyeZ)) {
    boxColor = kForeground;
    KvGeVector3d u = rotated({L, 0, 0}, params.snapAngle);
    KvGeVector3d v = rotated({0, L, 0}, params.snapAngle);
    // With a snap angle of 0, plane 2 puts the arms at 30 and 90 degrees, plane 1 at -30 and 30,
    // and any other value at -30 and 90. A snap angle is added to each of these.
    if (params.isometricSnap) {
      if (params.isometricPlane == 2) {
        u = rotated(u, radians(30));
      } else {
        u = rotated(u, radians(-30));
        if (params.isometricPlane == 1)
          v = rotated(v, radians(-60));
      }
    }
    m_traits.setColor(kArmX);
    lineEye({at(u), at(-u)});
    m_traits.setColor(kArmY);
    lineEye({at(v), at(-v)});
    drawn = true;
  } else {
    // Looks for the UCS axes that appear horizontal and vertical on screen. In a plan view these
    // are X and Y; in a front view they may be X and Z, which is why all three are tried. If two
    // axes share a direction, the later one is kept.
    int horizontal = -1, vertical = -1;
    for (int i = 0; i < 3; ++i) {
      const KvGeVector2d flat(E[i].x, E[i].y);
      if (flat.length() <= kZero)
        continue;
      if (parallelTo(flat, KvGeVector2d(1, 0)))
        horizontal = i;
      else if (parallelTo(flat, KvGeVector2d(0, 1)))
        vertical = i;
    }
    if (horizontal >= 0 && vertical >= 0) {
      auto arm = [&](int i, uint16_t color) {
        const double flat = KvGeVector2d(E[i].x, E[i].y).length();
        // Stretches a foreshortened axis so that its projection is L long: one that appears at
        // half length gets s = 2L.
        const double s = flat <= kZero ? L : L / flat;
        KvGeVector3d e(0, 0, 0);
        (i == 0 ? e.x : i == 1 ? e.y : e.z) = s;
        axisLine(at(-e), at(e), color, std::wstring(), 0.0);
      };
      // The tint goes by screen direction, so the horizontal arm takes the first colour whichever
      // axis it follows.
      arm(horizontal, colorX);
      arm(vertical, colorY);
      drawn = true;
    }
  }
  if (!drawn) {
    // The tripod: no UCS axis lies along the screen's axes.
    const bool uneven = settings && (settings->tipFlags & kCursorTipUnevenZ);
    boxColor = kForeground;
    const double t = kLabelPixels / m_density.x;
    const std::array<std::wstring, 3> labels = axisLabels();
    const std::array<uint16_t, 3> colors = {kArmX, kArmY, kArmZ};
    const int arms = uneven ? 3 : 2;
    // The total arm length is 2L either way. The uneven form moves the cursor off the middle, with
    // 0.7L behind it and 1.3L ahead, and adds the Z arm.
    const double from = uneven ? -0.7 * L : -L;
    const double to = uneven ? 1.3 * L : L;
    for (int i = 0; i < arms; ++i) {
      KvGeVector3d a(0, 0, 0), b(0, 0, 0);
      (i == 0 ? a.x : i == 1 ? a.y : a.z) = from;
      (i == 0 ? b.x : i == 1 ? b.y : b.z) = to;
      // The label belongs to the end point, so it marks the positive direction of its axis.
      axisLine(at(a), at(b), colors[i], labels[i], t);
    }
  }
  if (withPickBox)
    pickBox(boxColor);
  if (withAperture)
    apertureBox(boxColor);
}

void CursorDraw::box(int16_t size, uint16_t color) {
  const CJnPickBoxService* scaling = CJnPickBoxService::get();
  // A size of zero or less ends in no box. Otherwise the pick-box service, when there is one,
  // turns the setting into the half size in pixels, and without it the setting is used as it is.
  const double n = size > 0 ? (scaling ? scaling->pickBoxHalfSize(size) : double(size)) : 0.0;
  if (color == kUseCrosshairColor)
    color = m_crosshairIndex;
  if (n <= 0)
    return;
  // Each direction is divided by its own density, which keeps the box square on screen. A half
  // size of 5 at a density of 2 gives 2.5 units, hence a box 10 pixels wide.
  const double hx = n / m_density.x;
  const double hy = n / m_density.y;
  const KvGePoint3d& c = m_shape.cursorPoint;
  m_traits.setColor(color);
  lineEye({{c.x - hx, c.y - hy, 0},
           {c.x + hx, c.y - hy, 0},
           {c.x + hx, c.y + hy, 0},
           {c.x - hx, c.y + hy, 0},
           {c.x - hx, c.y - hy, 0}});
}

void CursorDraw::pickBox(uint16_t color) {
  if (const KvDbHostApplicationServices* services = kvdbHostApplicationServices())
    box(services->pickBoxSize(), color);
}

void CursorDraw::apertureBox(uint16_t color) {
  const KvDbHostApplicationServices* services = kvdbHostApplicationServices();
  const CJnCursorSettings* settings = CJnSystem::instance()->cursorSettings();
  // The aperture needs both object snap on in the cursor settings and the host's aperture switch;
  // lacking either source, it is left out.
  if (services && settings && settings->snapOn && services->apertureSwitch() != 0)
    box(services->apertureSize(), color);
}

// Adds small signs beside the cursor. The eye is independent of the rest, while the other three
// exclude one another: the padlock comes before the blades and the blades before the squares, so
// only the first one flagged is drawn.
void CursorDraw::badges() {
  const uint32_t flags = m_shape.badgeFlags;
  const KvGePoint3d& c = m_shape.cursorPoint;
  if (flags & kBadgeEye) {
    const KvGeVector2d s(kBadgePixels / m_density.x, kBadgePixels / m_density.y);
    // The eye is centred 18 pixels to the right of the cursor and 18 below it.
    const KvGePoint3d B(c.x + 3 * s.x, c.y - 3 * s.y, c.z);
    m_traits.setColor(kForeground);
    auto drawSamples = [this](const KvGeCircArc3d& arc, int count) {
      std::vector<KvGePoint3d> points;
      arc.getSamplePoints(count, points);
      if (!points.empty())
        m_geometry.polygonEye(static_cast<uint32_t>(points.size()), points.data());
    };
    KvGeCircArc3d outline({B.x - s.x, B.y - s.y, 0}, {B.x + s.x, B.y - s.y, 0}, {B.x + s.x, B.y + s.y, 0});
    // The three points are corners of a square, so the arc through them covers just half the
    // circle; the full interval closes it.
    outline.setInterval(0.0, 2 * std::numbers::pi);
    drawSamples(outline, 16);
    // The lids are two shallow arcs between the same end points, one bulging up and one down by
    // half the badge size. The pupil that follows has a radius of 2 pixels.
    drawSamples(KvGeCircArc3d({B.x - s.x, B.y, 0}, {B.x, B.y + s.y / 2, 0}, {B.x + s.x, B.y, 0}), 8);
    drawSamples(KvGeCircArc3d({B.x - s.x, B.y, 0}, {B.x, B.y - s.y / 2, 0}, {B.x + s.x, B.y, 0}), 8);
    drawSamples(KvGeCircArc3d({B.x, B.y, 0}, KvGeVector3d(0, 0, 1), s.x / 3), 16);
  }
  if (flags & kBadgePadlock) {
    const double u = 1 / m_density.x;
    // The body is a filled square of 6 pixels whose lower-left corner lies 15 pixels right of the
    // cursor and 15 above it; the later lines add the keyhole stroke and the shackle.
    const KvGePoint3d O(c.x + 15 * u, c.y + 15 * u, 0);
    SavedFill saved(m_traits);
    m_traits.setColor(kForeground);
    m_traits.setFillType(KvGiFillType::kFillAlways);
    fillEye({O, {O.x, O.y + 6 * u, 0}, {O.x + 6 * u, O.y + 6 * u, 0}, {O.x + 6 * u, O.y, 0}});
    m_traits.setFillType(KvGiFillType::kFillNever);
    lineEye({{O.x + u, O.y + 2 * u, 0}, {O.x + 6 * u, O.y + 2 * u, 0}});
    lineEye({{O.x + u, O.y + 7 * u, 0},
             {O.x + u, O.y + 9 * u, 0},
             {O.x + 2 * u, O.y + 10 * u, 0},
             {O.x + 4 * u, O.y + 10 * u, 0},
             {O.x + 5 * u, O.y + 9 * u, 0},
             {O.x + 5 * u, O.y + 6 * u, 0}});
  } else if (flags & kBadgeThreeBlades) {
    const KvGeVector2d s(kBadgePixels / m_density.x, kBadgePixels / m_density.y);
    const KvGePoint3d B(c.x + 3 * s.x, c.y + 3 * s.y, 0);
    SavedFill saved(m_traits);
    m_traits.setColor(kThreeBlades);
    m_traits.setFillType(KvGiFillType::kFillAlways);
    // Places a point in multiples of the badge size around the centre, so p(0, 1.2) lies 7.2
    // pixels above it. All three blades start at that centre.
    auto p = [&B, &s](double fx, double fy) { return KvGePoint3d(B.x + fx * s.x, B.y + fy * s.y, 0); };
    fillEye({B, p(-0.2, 0.5), p(0, 1.2), p(0.2, 0.5)});
    fillEye({B, p(-0.5, -0.25), p(-1, -1), p(-0.5, -0.75)});
    fillEye({B, p(0.5, -0.25), p(1, -1), p(0.5, -0.75)});
  } else if (flags & kBadgeSquares) {
    const double u = 1 / m_density.x;
    const KvGePoint3d O(c.x + 12 * u, c.y + 12 * u, 0);
    SavedFill saved(m_traits);
    m_traits.setFillType(KvGiFillType::kFillAlways);
    auto square = [&](const KvGePoint3d& q, uint16_t color) {
      m_traits.setColor(color);
      fillEye({q, {q.x, q.y + 6 * u, 0}, {q.x + 6 * u, q.y + 6 * u, 0}, {q.x + 6 * u, q.y, 0}});
    };
    square(O, kForeground);
    // Drawn second, so it covers part of the first square, shifted 3 pixels to the right and 3
    // down.
    square({O.x + 3 * u, O.y - 3 * u, 0}, kSecondSquare);
    m_traits.setFillType(KvGiFillType::kFillNever);
  }
}

// Compares absolutely near zero and relatively for larger values. 1000000 and 1000000.00001 differ
// by far more than 1e-10, yet relative to their size by about 1e-11, so they count as equal.
bool nearlyEqual(double a, double b) {
  const double diff = std::fabs(a - b);
  if (diff <= kZero)
    return true;
  const double scale = std::max(std::fabs(a), std::fabs(b));
  return scale > 0 && diff / scale <= kZero;
}

// Draws the rectangle between cursor and anchor. Without selection it is a plain outline; with
// selection it is an area that may be filled, outlined solid for a window and dashed for a
// crossing.
void CursorDraw::rubberBox(bool selection) {
  const KvGePoint3d& c = m_shape.cursorPoint;
  const KvGePoint3d& a = m_shape.anchorPoint;
  // P0 to P1 is the vertical edge at the cursor and P1 to P2 the horizontal edge at the anchor's
  // height; the flat cases below rely on this order.
  const KvGePoint3d P0 = c, P1(c.x, a.y, c.z), P2 = a, P3(a.x, c.y, c.z);
  if (!selection) {
    m_traits.setTrueColor(m_cursorColor);
    lineEye({P0, P1, P2, P3, P0});
    return;
  }
  const auto type = static_cast<Type>(m_shape.cursorType());
  // By direction, the cursor's side decides: an anchor at x = 0 with the cursor at 10 gives a
  // solid window, and with the cursor at -10 a dashed crossing.
  bool solid = type == Type::kSelectionWindow || (type == Type::kSelectionByDirection && c.x > a.x);
  const bool zeroWidth = nearlyEqual(c.x, a.x);
  const bool zeroHeight = nearlyEqual(c.y, a.y);
  // Without the host's services there is no selection-area setting: the area is outlined only.
  const KvDbHostApplicationServices* services = kvdbHostApplicationServices();
  const bool fillArea = services && services->selectionAreaFill() > 0;
  std::vector<KvGePoint3d> outline{P0, P1, P2, P3, P0};
  bool filled = false;
  if (fillArea && !zeroWidth && !zeroHeight) {
    const KvCmTransparency savedTransparency = m_traits.transparency();
    KvCmTransparency alpha;
    // The setting is a percentage: 25 becomes 0.25.
    alpha.setAlphaPercent(services->selectionAreaOpacity() / 100.0);
    m_traits.setTransparency(alpha);
    const int16_t index = solid ? services->windowAreaColor() : services->crossingAreaColor();
    m_traits.setTrueColor(KvCmEntityColor::fromIndex(static_cast<uint16_t>(index)));
    const KvGiFillType savedFill = m_traits.fillType();
    m_traits.setFillType(KvGiFillType::kFillAlways);
    fillEye({P0, P1, P2, P3});
    // Restored before the outline is drawn, so the border takes neither the area's transparency
    // nor its fill.
    m_traits.setFillType(savedFill);
    m_traits.setTransparency(savedTransparency);
    m_traits.setColor(kForeground);
    filled = true;
  } else {
    if (zeroWidth) {
      // A flat rectangle is reduced to a single edge, since its full outline would run over the
      // same line twice. If both sides are zero the result is a point, drawn solid unless the type
      // is the crossing one.
      outline = {P0, P1};
      if (zeroHeight && type != Type::kSelectionCrossing)
        solid = true;
    } else if (zeroHeight) {
      outline = {P1, P2};
    }
    if (fillArea)
      m_traits.setColor(kForeground);
    else
      m_traits.setTrueColor(m_cursorColor);
  }
  // The dashed line type needs the extended traits; where the traits lack them the outline is
  // drawn with the line type already set.
  auto* ex = dynamic_cast<KvGiSubEntityTraitsEx*>(&m_traits);
  if (solid) {
    if (filled && ex) {
      ex->setHighlightFlags(true, 0);
      ex->setHighlightFlags(false, 0);
    }
    m_geometry.polylineEye(static_cast<uint32_t>(outline.size()), outline.data());
    return;
  }
  const int32_t saved = ex ? ex->lineType2() : 0;
  if (ex)
    ex->setLineType2(kDashedLineType2);
  m_geometry.polylineEye(static_cast<uint32_t>(outline.size()), outline.data());
  // Put back at once, because the aperture box drawn after the selection would otherwise be dashed
  // too.
  if (ex)
    ex->setLineType2(saved);
}

void CursorDraw::rubberLine() {
  // A line without length is skipped; the crosshair that run() draws afterwards does not depend on
  // it.
  if (m_shape.rubberStart.isEqualTo(m_shape.anchorPoint))
    return;
  const CJnInterfaceColors* colors = CJnSystem::instance()->interfaceColors();
  const uint32_t foreground = kvcmDispPalette(colors->background(colors->currentContext(0)))[kForeground];
  const uint32_t word = colors->faded(foreground, kRubberLineFade);
  m_traits.setTrueColor(KvCmEntityColor(kvgsWordRed(word), kvgsWordGreen(word), kvgsWordBlue(word)));
  lineEye({m_shape.rubberStart, m_shape.anchorPoint});
}

void CursorDraw::run() {
  m_traits.setLineWeight(static_cast<KvGiLineWeight>(0));
  // Suppression hides the crosshair, the pick box and their badges, but not the rubber line, the
  // rubber box or the selection area, which show an operation in progress.
  const bool suppressed = m_shape.suppressLevel > 0;
  switch (static_cast<Type>(m_shape.cursorType())) {
    case Type::kNone:
    case Type::kHidden:
    case Type::kNotDrawn:
      return;
    case Type::kRubberBox:
      rubberBox(false);
      apertureBox(kUseCrosshairColor);
      return;
    case Type::kRubberLine:
    case Type::kRubberLineToo:
      rubberLine();
      if (!suppressed)
        crosshair(false, true);
      return;
    case Type::kPickBox:
    case Type::kPickBoxToo:
      if (suppressed)
        return;
      pickBox(kUseCrosshairColor);
      apertureBox(kUseCrosshairColor);
      badges();
      return;
    case Type::kCrosshairPickBox:
      if (suppressed)
        return;
      crosshair(true, false);
      badges();
      return;
    case Type::kSelectionByDirection:
    case Type::kSelectionWindow:
    case Type::kSelectionCrossing:
      rubberBox(true);
      apertureBox(kUseCrosshairColor);
      return;
    // Any type not named above gets a crosshair with aperture and no badges.
    default:
      if (!suppressed)
        crosshair(false, true);
      return;
  }
}

}  // namespace

// The screen size is taken at construction and later bounds the length of the crosshair's arms.
KvGsCursorShape::KvGsCursorShape() { kvgsFullScreenSize(m_screenWidth, m_screenHeight); }

KvRxObject* KvGsCursorShape::pseudoConstructor() { return new KvRxObjectImpl<KvGsCursorShape>(); }

void KvGsCursorShape::subViewportDraw(KvGiViewportDraw* draw) const {
  if (!draw)
    return;
  // A fresh helper for every draw reads colours and density again, so a changed setting or zoom
  // shows at the next draw.
  CursorDraw(*this, *draw).run();
}
