// The UCS icon: choosing the icon, the model-space axes with their letters and origin marker, the axis shafts and
// the paper-space triangle.
#include "decorations/ucsicon/KvGsUcsIcon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "decorations/KvGsDecorationSupport.h"
#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/curves/KvGeCurve3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvcore/CJnHostAppService.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "kvgs/IKvixDrawingSurface.h"

// Draws the coordinate system icon of one viewport, scaled to the viewport's smaller side.
// subViewportDraw finds the active view and hands over to the paper-space or the model-space
// routine. Both follow one path: viewportUcsInfo reads the axes, viewportSize and placeIcon settle
// the IconFrame, and its matrix M is pushed so that plain polylines and polygons are given in icon
// units, while the polylineEye calls take eye coordinates. The host's values live in m_settings;
// drawModelSpaceIcon reads them without refreshing, so colorIndex has to run before it.
KVGS_DEFINE_MEMBERS(KvGsUcsIcon)

namespace {

constexpr double kZero = 1e-10;
// Icon units per unit of the viewport's smaller side, 0.009375. A side of 800 gives a unit of 7.5,
// and an axis of 12 units is then 90 long.
constexpr double kModelUnit = 0.15 * 0.0625;
// 0.0075, so the same side of 800 gives a paper-space unit of 6.
constexpr double kPaperUnit = 0.12 * 0.0625;
constexpr KvGsMarker kNoMarker = -1;
constexpr int kShaftSamples = 8;
// The highlight line pattern of a dashed thin shaft.
constexpr int32_t kDashedLineType2 = 2;

enum AxisColor : uint16_t { kXColor = 10, kYColor = 82, kZColor = 150, kOriginColor = 40 };

// Outside 5..95 the callers ignore the percentage and draw at factor 1. The parameter is unsigned,
// so a negative setting wraps to a large number and is refused as well.
bool sizeInRange(uint32_t percent) { return percent >= 5 && percent <= 95; }

KvGeMatrix3d translation(const KvGeVector3d& v) { return KvGeMatrix3d().setToTranslation(v); }

KvGeVector3d asVector(const KvGePoint3d& p) { return {p.x, p.y, p.z}; }

bool isWorldUcs(const KvGsUcsInfo& info) {
  // The z axis needs no test, since viewportUcsInfo derives it from the other two.
  return info.origin.isEqualTo(KvGePoint3d::kOrigin) && info.xAxis.isEqualTo(KvGeVector3d(1, 0, 0)) &&
         info.yAxis.isEqualTo(KvGeVector3d(0, 1, 0));
}

// The icon's frame: M maps icon units to world coordinates, E icon units to eye coordinates.
struct IconFrame {
  KvGeMatrix3d M;
  KvGeMatrix3d E;
  // The viewport's lower-left and upper-right corners in eye coordinates.
  KvGePoint2d ll, ur;
  double m = 0.0;
  // The length of one icon unit. It scales M and also sizes the insets and letters that are worked
  // out directly in eye coordinates.
  double unit = 0.0;
};

// The smaller side of the viewport in eye units, and its corners; false when the viewport gives none.
bool viewportSize(const KvGiViewport& viewport, IconFrame& frame) {
  if (!kvgsViewportEyeCorners(viewport, frame.ll, frame.ur))
    return false;
  frame.m = std::min(frame.ur.x - frame.ll.x, frame.ur.y - frame.ll.y);
  return true;
}

// Keeps M when the icon box (eye image) lies inside the viewport and the icon may sit at the origin; otherwise
// slides it into the lower-left corner, inset by the given number of icon units.
void placeIcon(const KvGiViewport& viewport, IconFrame& frame, const KvGeExtents3d& box, bool atOrigin, double inset,
               bool slideToZeroZ) {
  const KvGeMatrix3d worldToEye = viewport.getWorldToEyeTransform();
  const KvGeMatrix3d eyeToWorld = viewport.getEyeToWorldTransform();
  KvGeExtents3d eyeBox = box;
  // The box is measured after turning into the eye frame, so lo and hi bound the turned icon as
  // seen on screen.
  eyeBox.transformBy(worldToEye * frame.M);
  const KvGePoint3d lo = eyeBox.minPoint();
  const KvGePoint3d hi = eyeBox.maxPoint();
  // Only x and y decide; depth does not matter for being visible in the viewport.
  const bool inside = frame.ll.x <= lo.x && frame.ll.y <= lo.y && hi.x <= frame.ur.x && hi.y <= frame.ur.y;
  if (!atOrigin || !inside) {
    // Moves lo to the corner plus the inset, and the box's lowest depth to eye z = 0. With ll =
    // (0, 0), lo = (-20, 30), a unit of 7.5 and an inset of 1 the shift is (27.5, -22.5). It is
    // converted as a vector, so the eye's own position stays out of it.
    KvGeVector3d v = eyeToWorld * KvGeVector3d(frame.ll.x - lo.x + inset * frame.unit,
                                               frame.ll.y - lo.y + inset * frame.unit, -lo.z);
    if (slideToZeroZ) {
      const KvGeVector3d d = eyeToWorld * KvGeVector3d(0, 0, 1);
      // Moving along the view direction does not change the place on screen, so it can be used to
      // cancel the shift's world z: v = (3, 1, 2) with d = (0, 0.6, 0.8) becomes (3, -0.5, 0). A
      // view along the horizontal has d.z near 0 and cannot do this, so it keeps v.
      if (std::fabs(d.z) > 1e-6 && std::fabs(v.z) > 1e-6)
        v = v + d * (-v.z / d.z);
    }
    // Multiplied from the left, so the shift acts in world coordinates after the icon's own
    // scaling and turning.
    frame.M = translation(v) * frame.M;
  }
  // Computed after the slide, because the letters are placed through E and must follow the icon.
  frame.E = worldToEye * frame.M;
}

KvGeMatrix3d ucsFrame(const KvGsUcsInfo& info) {
  // Holds the rotation only; the callers multiply the origin in as a separate translation.
  return KvGeMatrix3d().setCoordSystem(KvGePoint3d::kOrigin, info.xAxis, info.yAxis, info.zAxis);
}

void polyline(KvGiViewportDraw& draw, std::initializer_list<KvGePoint3d> points) {
  const std::vector<KvGePoint3d> list(points);
  draw.geometry().polyline(static_cast<uint32_t>(list.size()), list.data(), nullptr, kNoMarker);
}

void polylineEye(KvGiViewportDraw& draw, std::initializer_list<KvGePoint3d> points) {
  const std::vector<KvGePoint3d> list(points);
  draw.geometry().polylineEye(static_cast<uint32_t>(list.size()), list.data());
}

void polygon(KvGiViewportDraw& draw, std::initializer_list<KvGePoint3d> points) {
  const std::vector<KvGePoint3d> list(points);
  draw.geometry().polygon(static_cast<uint32_t>(list.size()), list.data());
}

// Fill switched on for a scope; the former fill type comes back.
class ScopedFill {
 public:
  // The former fill type is read in the initialiser list, before the body overwrites it.
  explicit ScopedFill(KvGiSubEntityTraits& traits) : m_traits(traits), m_saved(traits.fillType()) {
    traits.setFillType(KvGiFillType::kFillAlways);
  }
  ~ScopedFill() { m_traits.setFillType(m_saved); }
  ScopedFill(const ScopedFill&) = delete;
  ScopedFill& operator=(const ScopedFill&) = delete;

 private:
  // Held by reference, so the traits must outlive the scope.
  KvGiSubEntityTraits& m_traits;
  KvGiFillType m_saved;
};

// The base ring of a shaft tube, moved along the axis by offset.
std::vector<KvGePoint3d> ring(const KvGePoint3d& p, const KvGeVector3d& v, double width, double offset) {
  std::vector<KvGePoint3d> points;
  const KvGeVector3d axis = v.normal();
  // The width is the circle's radius, so a shaft is twice as thick as its width. v must not be
  // zero, as its direction is the circle's normal.
  KvGeCircArc3d(p + axis * offset, axis, width).getSamplePoints(kShaftSamples, points);
  return points;
}

void tubeQuads(KvGiViewportDraw& draw, const std::vector<KvGePoint3d>& a, const std::vector<KvGePoint3d>& b) {
  // Joins equal sample numbers of the two rings, which match because both rings are made with the
  // same axis and radius.
  for (size_t i = 0; i + 1 < a.size() && i + 1 < b.size(); ++i)
    polygon(draw, {a[i], b[i], b[i + 1], a[i + 1]});
}

}  // namespace

KvRxObject* KvGsUcsIcon::pseudoConstructor() { return new KvRxObjectImpl<KvGsUcsIcon>(); }

void KvGsUcsIcon::refreshSettings() const {
  // Without host settings m_settings keeps the values it had.
  if (const CJnUcsIconSettings* host = CJnSystem::instance()->ucsIconSettings())
    host->fill(m_settings);
}

uint32_t KvGsUcsIcon::colorIndex(bool paper) const {
  // Besides giving the colour, this call brings m_settings up to date for the drawing that
  // follows.
  refreshSettings();
  return paper ? m_settings.paperColorIndex : m_settings.modelColorIndex;
}

// Returns false with info untouched when the viewport cannot be opened. Without a database or a
// host service modelSpaceCurrent is false.
bool viewportUcsInfo(KvGiViewportDraw& draw, KvGsUcsInfo& info) {
  const KvGsOpenViewport viewport = KvGsOpenViewport::open(draw.viewportObjectId());
  if (!viewport)
    return false;
  const KvDbDatabase* database = viewport.object->database();
  const CJnHostAppService* host = CJnHostAppService::get();
  info.modelSpaceCurrent = database && host && database->currentSpaceId() == host->modelSpaceId(database);
  info.iconVisible = viewport.data->isUcsIconVisible(viewport.object.get());
  info.iconAtOrigin = viewport.data->isUcsIconAtOrigin(viewport.object.get());
  viewport.data->getUcs(viewport.object.get(), info.origin, info.xAxis, info.yAxis);
  info.zAxis = info.xAxis.crossProduct(info.yAxis);
  return true;
}

// Draws one axis from p along v in one of three forms: a line when the width is about zero, a
// filled tube with a cone tip, or, for a dashed thick shaft, short tube pieces without a tip.
void drawUcsAxisShaft(KvGiViewportDraw& draw, const KvGePoint3d& p, const KvGeVector3d& v, double width, bool dashed) {
  KvGiSubEntityTraits& traits = draw.subEntityTraits();
  if (std::fabs(width) <= kZero) {
    // ex stays null for a solid line and for traits without the extended interface; the line is
    // then drawn with the traits as they are.
    auto* ex = dashed ? dynamic_cast<KvGiSubEntityTraitsEx*>(&traits) : nullptr;
    uint32_t savedFlags = 0;
    bool savedOn = false;
    int32_t savedType = 0;
    if (ex) {
      // The flags and the line type are saved before they are set, so that only this one line gets
      // the dashed look.
      savedOn = ex->highlightFlags(&savedFlags);
      savedType = ex->lineType2();
      ex->setHighlightFlags(true, 0);
      ex->setLineType2(kDashedLineType2);
    }
    polyline(draw, {p, p + v});
    if (ex) {
      ex->setHighlightFlags(savedOn, savedFlags);
      ex->setLineType2(savedType);
    }
    return;
  }
  const double length = v.length();
  const std::vector<KvGePoint3d> base = ring(p, v, width, 0.0);
  // Covers both the solid and the dashed tube and ends with the function, the early return
  // included.
  ScopedFill fill(traits);
  draw.geometry().polygon(static_cast<uint32_t>(base.size()), base.data());
  if (!dashed) {
    const std::vector<KvGePoint3d> end = ring(p, v, width, length);
    // The tip reaches beyond the axis end by the width: at length 12 and width 0.5 the tube stops
    // at 12 and the cone at 12.5.
    const KvGePoint3d apex = p + v.normal() * (length + width);
    for (size_t i = 0; i + 1 < end.size(); ++i)
      polygon(draw, {apex, end[i], end[i + 1]});
    tubeQuads(draw, base, end);
    return;
  }
  // One dash is a step long and the gap after it three steps. At width 0.14 and length 12 the step
  // is 0.28, 42 whole steps fit, and k = 0, 4, ... 40 gives 11 dashes. Rounding down keeps the
  // last dash within the length.
  const double step = 2 * width;
  const auto pieces = static_cast<int64_t>(std::floor(length / step));
  for (int64_t k = 0; k < pieces; k += 4)
    tubeQuads(draw, ring(p, v, width, k * step), ring(p, v, width, (k + 1) * step));
}

// Each lookup depends on the one before it, and the icon is left out as soon as one fails.
void KvGsUcsIcon::subViewportDraw(KvGiViewportDraw* draw) const {
  if (!draw || !draw->viewportObjectId())
    return;
  const KvGsOpenViewport viewport = KvGsOpenViewport::open(draw->viewportObjectId());
  if (!viewport || !viewport.object->database())
    return;
  if (!dynamic_cast<KvGiSubEntityTraitsEx*>(&draw->subEntityTraits()))
    return;
  auto* view = kvrxCast<KvGsBaseVectorizeView>(viewport.data->gsView(viewport.object.get()));
  auto* device = view ? kvrxCast<KvGsBaseTraditionalDevice>(view->device()) : nullptr;
  IKvixDrawingSurface* surface = device ? device->drawingSurface() : nullptr;
  if (!surface)
    return;
  KvGsView* active = surface->activeView();
  // The sheet's view of a paper-space layout; null while model space is current.
  KvGsView* paperView = surface->overallView();
  KvGiSubEntityTraits& traits = draw->subEntityTraits();
  // A null active view is not taken for paper space, even though the sheet's view may be null too;
  // no icon is drawn then.
  const bool paper = active && active == paperView;
  // Has to come before drawModelSpaceIcon, since the colorIndex call refreshes the settings that
  // routine reads.
  traits.setTrueColor(KvCmEntityColor::fromIndex(static_cast<uint16_t>(colorIndex(paper))));
  if (paper)
    drawPaperSpaceIcon(*draw);
  else if (active)
    // The style follows the view being drawn: a shaded viewport beside a flat active one still gets its axes.
    drawModelSpaceIcon(*draw, view->mode() > KvGsView::k2DOptimized);
}

void KvGsUcsIcon::drawModelSpaceIcon(KvGiViewportDraw& draw, bool threeD) const {
  KvGsUcsInfo info;
  if (!viewportUcsInfo(draw, info) || !info.iconVisible)
    return;
  const KvGiViewport& viewport = draw.viewport();
  IconFrame frame;
  // A viewport with no extent would scale the icon to nothing, leaving directions that cannot be
  // normalised.
  if (!viewportSize(viewport, frame) || frame.m <= kZero)
    return;
  frame.unit = frame.m * kModelUnit;
  const double u = frame.unit;
  // Read from right to left: scale to the icon unit, turn to the axes, then move to the origin.
  frame.M = translation(asVector(info.origin)) * ucsFrame(info) * KvGeMatrix3d().setToScaling(u);
  // The upper limit of 15 is the axis of 12 plus the letter gap of 3, both at factor 1.
  placeIcon(viewport, frame, KvGeExtents3d({-3, -3, -3}, {15, 15, 15}), info.iconAtOrigin, 1.0, true);
  const KvGeMatrix3d& E = frame.E;

  const CJnUcsIconValues& s = m_settings;
  // The single colour is honoured for the flat-view icon only; the shaded views' icon keeps a
  // colour per axis.
  const bool single = !threeD && s.singleColor != 0;
  const auto model = static_cast<uint16_t>(s.modelColorIndex);
  const uint16_t xColor = single ? model : kXColor;
  const uint16_t yColor = single ? model : kYColor;
  const uint16_t zColor = single ? model : kZColor;
  const uint16_t originColor = single ? model : kOriginColor;

  bool drawX = true, drawY = true, drawZ = true;
  // In a flat view an axis pointing along the view direction would shrink to a dot, so it is left
  // out. Z also needs the 3D style.
  if (!threeD) {
    const KvGeVector3d dir = viewport.viewDir();
    drawX = !info.xAxis.isParallelTo(dir);
    drawY = !info.yAxis.isParallelTo(dir);
    drawZ = s.style3d != 0 && !info.zAxis.isParallelTo(dir);
  }
  if (drawX && drawY && drawZ) {
    // Two axes that land on one screen direction: only the longer of them is drawn.
    auto onScreen = [&E](const KvGeVector3d& axis, double& length) {
      // E turns the axis into the eye frame; dropping z leaves its image on screen.
      KvGeVector3d v = E * axis;
      v.z = 0;
      length = v.length();
      return v.normal();
    };
    double lx = 0, ly = 0, lz = 0;
    const KvGeVector3d dx = onScreen({1, 0, 0}, lx), dy = onScreen({0, 1, 0}, ly), dz = onScreen({0, 0, 1}, lz);
    // At most one axis is dropped. With lx = 5 and ly = 3 it is Y; at equal lengths the first of
    // the pair goes.
    if (dx.isEqualTo(dy)) {
      (lx > ly + kZero ? drawY : drawX) = false;
    } else if (dx.isEqualTo(dz)) {
      (lx > lz + kZero ? drawZ : drawX) = false;
    } else if (dy.isEqualTo(dz)) {
      (ly > lz + kZero ? drawZ : drawY) = false;
    }
  }

  KvGiSubEntityTraits& traits = draw.subEntityTraits();
  traits.setLineType(nullptr);
  KvGiViewportGeometry& geometry = draw.geometry();
  // From here to popModelTransform the polylines and polygons are given in icon units, whatever
  // the drawable's own model transform is.
  geometry.pushModelTransform(geometry.getWorldToModelTransform() * frame.M);

  // A size of 50 percent gives f = 0.9 and an axis of 10.8 units. The shaded views' icon ignores
  // the percentage.
  const double f = threeD ? 1.0 : (sizeInRange(s.sizePercent) ? s.sizePercent * 1.8 / 100 : 1.0);
  const double L = 12 * f;
  // A line width of 3 in the 3D style gives a tube radius of 0.21. A width of 0 selects the thin
  // line in drawUcsAxisShaft and the plain square at the origin.
  const double w = threeD ? 0.5 : (s.style3d != 0 && s.lineWidth > 1 ? s.lineWidth * 0.07 : 0.0);
  const double a = 1.3 * f, b = 3 * f;
  // The letter size and gap again in eye units, for the polylineEye calls that the pushed scale
  // does not reach.
  const double ae = a * u, be = b * u;

  // Only the world coordinate system gets an origin marker: a W in the flat style, else a square
  // around the origin.
  if (!threeD && isWorldUcs(info)) {
    traits.setColor(originColor);
    if (s.style3d == 0) {
      const double e = a / 5;
      polyline(draw, {{e, 2 * a + e, 0},
                      {0.5 * a + e, e, 0},
                      {a + e, 2 * a + e, 0},
                      {1.5 * a + e, e, 0},
                      {2 * a + e, 2 * a + e, 0}});
    } else if (std::fabs(w) <= kZero) {
      polyline(draw, {{-f, -f, 0}, {f, -f, 0}, {f, f, 0}, {-f, f, 0}, {-f, -f, 0}});
    } else {
      ScopedFill fill(traits);
      // Four filled bars replace the lines, each 2 * w thick and centred on a side of the square.
      // With f = 1 and w = 0.14 the lower one spans y from -1.14 to -0.86.
      polygon(draw, {{-f, -f - w, 0}, {f, -f - w, 0}, {f, w - f, 0}, {-f, w - f, 0}});
      polygon(draw, {{f - w, -f, 0}, {f - w, f, 0}, {f + w, f, 0}, {f + w, -f, 0}});
      polygon(draw, {{f, f - w, 0}, {-f, f - w, 0}, {-f, f + w, 0}, {f, f + w, 0}});
      polygon(draw, {{-f - w, f, 0}, {-f - w, -f, 0}, {w - f, -f, 0}, {w - f, f, 0}});
    }
  }

  // The centre of a letter in eye coordinates: beyond the axis end by the gap, along the axis on screen.
  auto eyeLetterCentre = [&](const KvGeVector3d& axis, double length) {
    // Normalising removes the icon scale from the direction, and be brings the gap back in eye
    // units.
    return E * KvGePoint3d(axis.x * length, axis.y * length, axis.z * length) + (E * axis).normal() * be;
  };
  if (drawX) {
    traits.setColor(xColor);
    drawUcsAxisShaft(draw, KvGePoint3d::kOrigin, {L, 0, 0}, w, false);
    // The flat style draws the letter in the UCS plane, so it turns with the axes; otherwise it is
    // drawn in eye coordinates and faces the viewer. Y below follows the same rule.
    if (s.style3d == 0) {
      const KvGePoint3d c(L + b, 0, 0);
      polyline(draw, {{c.x - a, c.y + 2 * a, 0}, {c.x + a, c.y, 0}});
      polyline(draw, {{c.x + a, c.y + 2 * a, 0}, {c.x - a, c.y, 0}});
    } else {
      const KvGePoint3d c = eyeLetterCentre({1, 0, 0}, L);
      polylineEye(draw, {{c.x - ae, c.y + 2 * ae, c.z}, {c.x + ae, c.y, c.z}});
      polylineEye(draw, {{c.x + ae, c.y + 2 * ae, c.z}, {c.x - ae, c.y, c.z}});
    }
  }
  if (drawY) {
    traits.setColor(yColor);
    drawUcsAxisShaft(draw, KvGePoint3d::kOrigin, {0, L, 0}, w, false);
    if (s.style3d == 0) {
      const KvGePoint3d c(0, L + b, 0);
      polyline(draw, {{c.x, c.y + a, 0}, {c.x + a, c.y, 0}, {c.x + a, c.y - a, 0}});
      polyline(draw, {{c.x + 2 * a, c.y + a, 0}, {c.x + a, c.y, 0}});
    } else {
      const KvGePoint3d c = eyeLetterCentre({0, 1, 0}, L);
      polylineEye(draw, {{c.x, c.y + ae, c.z}, {c.x + ae, c.y, c.z}, {c.x + ae, c.y - ae, c.z}});
      polylineEye(draw, {{c.x + 2 * ae, c.y + ae, c.z}, {c.x + ae, c.y, c.z}});
    }
  }
  if (drawZ) {
    // A negative eye z means that the axis runs away from the viewer, which the flat views show
    // with a dashed shaft.
    const bool away = !threeD && (E * KvGeVector3d(0, 0, L)).z < 0;
    traits.setColor(zColor);
    drawUcsAxisShaft(draw, KvGePoint3d::kOrigin, {0, 0, L}, w, away);
    // Z has no form in the UCS plane, so its letter faces the viewer in both styles.
    const KvGePoint3d c = eyeLetterCentre({0, 0, 1}, L);
    polylineEye(
        draw,
        {{c.x, c.y + ae, c.z}, {c.x + 2 * ae, c.y + ae, c.z}, {c.x, c.y - ae, c.z}, {c.x + 2 * ae, c.y - ae, c.z}});
  }
  // Balances the push above; no path between the two leaves the function.
  geometry.popModelTransform();
}

void KvGsUcsIcon::drawPaperSpaceIcon(KvGiViewportDraw& draw) const {
  KvGsUcsInfo info;
  // The triangle is not drawn while the database shows model space.
  if (!viewportUcsInfo(draw, info) || !info.iconVisible || info.modelSpaceCurrent)
    return;
  const KvGiViewport& viewport = draw.viewport();
  IconFrame frame;
  if (!viewportSize(viewport, frame))
    return;
  frame.unit = frame.m * kPaperUnit;
  const double u = frame.unit;
  // An icon that is not to sit at the origin starts at the viewport's lower-left corner; the fit test below then
  // insets it by half an icon unit.
  const KvGePoint3d position =
      info.iconAtOrigin ? info.origin : viewport.getEyeToWorldTransform() * KvGePoint3d(frame.ll.x, frame.ll.y, 0.0);
  frame.M = translation(asVector(position)) * ucsFrame(info) * KvGeMatrix3d().setToScaling(u);
  // The box is flat and the slide to zero z is switched off, so the shift stays the one computed
  // in the eye frame.
  placeIcon(viewport, frame, KvGeExtents3d({-3, -3, 0}, {15, 15, 0}), info.iconAtOrigin, 0.5, false);

  refreshSettings();
  const CJnUcsIconValues& s = m_settings;
  KvGiSubEntityTraits& traits = draw.subEntityTraits();
  traits.setColor(static_cast<uint16_t>(s.paperColorIndex));
  traits.setLineType(nullptr);
  KvGiViewportGeometry& geometry = draw.geometry();
  geometry.pushModelTransform(geometry.getWorldToModelTransform() * frame.M);
  // A size of 50 percent gives f = 1 here, against 0.9 in model space.
  const double f = sizeInRange(s.sizePercent) ? s.sizePercent * 2.0 / 100 : 1.0;
  const double L = 12 * f, H = 20 * f;
  const KvGeVector3d dir = viewport.viewDir();
  // With x or y along the view direction the triangle would collapse to a line, so another sign
  // takes its place.
  if (info.xAxis.isParallelTo(dir) || info.yAxis.isParallelTo(dir)) {
    // Edge-on: a square holding a pencil broken in two, in eye coordinates.
    const KvGePoint3d q = frame.E * KvGePoint3d::kOrigin;
    // The sign is laid out on a grid of 48, scaled to 12 icon units: with f = 1 and u = 6 one grid
    // step is 1.5 and the square 72 wide.
    const double k = 12 * f * u / 48;
    auto strokes = [&](std::initializer_list<std::pair<double, double>> points) {
      std::vector<KvGePoint3d> list;
      for (auto [x, y] : points)
        list.emplace_back(q.x + x * k, q.y + y * k, q.z);
      geometry.polylineEye(static_cast<uint32_t>(list.size()), list.data());
    };
    strokes({{0, 0}, {48, 0}, {48, 48}, {0, 48}, {0, 0}});
    strokes({{4, 44}, {8, 37}, {25, 20}, {22, 26}, {24, 27}, {10, 41}, {4, 44}});
    strokes({{8, 37}, {10, 41}});
    strokes({{10, 38}, {22, 26}});
    strokes({{30, 15}, {41, 4}, {44, 7}, {30, 21}, {35, 14}, {30, 15}});
    strokes({{35, 14}, {37, 11}});
    strokes({{39, 7}, {41, 9}});
  } else {
    // A right triangle with legs of 12 and 20 units along x and y.
    polyline(draw, {{0, 0, 0}, {L, 0, 0}, {0, H, 0}, {0, 0, 0}});
    // The X fits under the slanted side: at x = 10 that side is 20 * (1 - 10 / 12) = 3.33 high,
    // above the letter's 3.
    polyline(draw, {{7 * f, 0, 0}, {10 * f, 3 * f, 0}});
    polyline(draw, {{7 * f, 3 * f, 0}, {10 * f, 0, 0}});
    const bool world = isWorldUcs(info);
    // The 3D style draws a Y on the long leg and marks the world system by a small corner square.
    // The flat style draws a larger corner square in every case and marks the world system by a W.
    if (s.style3d != 0) {
      polyline(draw, {{0, 14 * f, 0}, {1.5 * f, 12.5 * f, 0}, {1.5 * f, 11 * f, 0}});
      polyline(draw, {{1.5 * f, 12.5 * f, 0}, {3 * f, 14 * f, 0}});
      if (world)
        polyline(draw, {{0, 2 * f, 0}, {2 * f, 2 * f, 0}, {2 * f, 0, 0}});
    } else {
      polyline(draw, {{0, 4 * f, 0}, {4 * f, 4 * f, 0}, {4 * f, 0, 0}});
      if (world)
        polyline(draw, {{0.3 * f, 14 * f, 0},
                        {1.05 * f, 11 * f, 0},
                        {1.8 * f, 14 * f, 0},
                        {2.55 * f, 11 * f, 0},
                        {3.3 * f, 14 * f, 0}});
    }
  }
  geometry.popModelTransform();
}
