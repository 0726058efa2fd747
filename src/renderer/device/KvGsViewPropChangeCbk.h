// Turns every effective change of a view property into one call of propertyChanged with the kind of the change, so
// that the renderer view re-sends to the rendition only what changed. Each setter forwards to the base view and then
// reports, in one of two ways: setters that the base view answers by invalidating the view report when it did
// (the invalidation pattern); the others compare the value before and after (the comparison pattern).
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/rx/KvRxObject.h"

// The kinds of view change; the renderer view keys its synchronisation flags on these numbers.
enum class ViewPropChange : uint32_t {
  kViewport = 0,
  kViewportClip = 1,
  kViewportBorder = 2,
  // Shared by every setter that moves or resizes the camera: setView, dolly, roll, orbit, zoom,
  // zoomExtents, pan and zoomWindow.
  kView = 3,
  kLensLength = 4,
  kFrontClip = 5,
  kBackClip = 6,
  kVisibility = 7,
  kLineweightToDcScale = 8,
  kLineweightEnum = 9,
  kMode = 10,
  kViewport3dClipping = 11,
  kFrozenLayers = 12,
  kLinetypeScale = 13,
  kBackground = 14,
  kVisualStyle = 15,
  kStereo = 16,
  kClearColor = 17,
  kDefaultLighting = 18,
  kAntiAliasing = 19,
  kBackgroundColor = 20,
};

// Base supplies the real setters and the stored state; a derived view overrides propertyChanged.
// The invalidation pattern works only while the base setters reach invalidate by virtual dispatch,
// because the flag is raised in the two overrides here and nowhere else.
template <class Base>
class KvGsViewPropChangeCbk : public Base {
 public:
  using Base::Base;

  // Reports one effective change; nothing here.
  virtual void propertyChanged(ViewPropChange kind) {}

  // The flag goes up before the base call, so a change is still reported if Base::invalidate
  // throws inside a setter. Called outside a setter, this leaves the flag raised without a report;
  // the next ChangeScope clears it.
  void invalidate() override {
    m_invalidated = true;
    Base::invalidate();
  }
  // Invalidating only a rectangle counts as much as invalidating the whole view: a setter whose
  // base call ends here is reported too.
  void invalidate(const KvGsDCRect& screenRect) override {
    m_invalidated = true;
    Base::invalidate(screenRect);
  }

  void setViewport(const KvGsDCRect& screenRect) override {
    reportIfInvalidated(ViewPropChange::kViewport, [&] { Base::setViewport(screenRect); });
  }
  void setViewport(const KvGePoint2d& lowerLeft, const KvGePoint2d& upperRight) override {
    reportIfInvalidated(ViewPropChange::kViewport, [&] { Base::setViewport(lowerLeft, upperRight); });
  }
  void setViewportClipRegion(const std::vector<int>& counts, const std::vector<KvGePoint2d>& points) override {
    reportIfInvalidated(ViewPropChange::kViewportClip, [&] { Base::setViewportClipRegion(counts, points); });
  }
  // The region has to be asked for before the base call, since afterwards there is none left to
  // see. Removing a region that was never set reports nothing.
  void removeViewportClipRegion() override {
    const bool had = Base::hasViewportClipRegion();
    Base::removeViewportClipRegion();
    if (had)
      propertyChanged(ViewPropChange::kViewportClip);
  }
  // The old values must be read first, because the base call overwrites them. They are compared
  // with the arguments, not with what the base stored.
  void setViewportBorderProperties(uint32_t color, int width) override {
    uint32_t oldColor = 0;
    int oldWidth = 0;
    Base::getViewportBorderProperties(oldColor, oldWidth);
    Base::setViewportBorderProperties(color, width);
    // Only red, green and blue count; the fourth byte is not a property of the border.
    constexpr uint32_t kRgb = 0x00FFFFFF;
    // With equal widths, a change from 0xFF0000FF to 0x000000FF masks to 0x0000FF on both sides
    // and stays silent; a change to 0x000001FF is reported.
    if ((oldColor & kRgb) != (color & kRgb) || oldWidth != width)
      propertyChanged(ViewPropChange::kViewportBorder);
  }
  // Shares its kind with the colour and width setter, so a receiver of kViewportBorder has to read
  // all three values again.
  void setViewportBorderVisibility(bool visible) override {
    const bool before = Base::isViewportBorderVisible();
    Base::setViewportBorderVisibility(visible);
    if (before != visible)
      propertyChanged(ViewPropChange::kViewportBorder);
  }
  void setView(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector, double fieldWidth,
               double fieldHeight, typename Base::Projection projection) override {
    reportIfInvalidated(ViewPropChange::kView,
                        [&] { Base::setView(position, target, upVector, fieldWidth, fieldHeight, projection); });
  }
  // Switching the clip and moving its distance report the same kind; the receiver cannot tell from
  // the kind which of the two changed. The back clip works alike.
  void setEnableFrontClip(bool enable) override {
    reportIfInvalidated(ViewPropChange::kFrontClip, [&] { Base::setEnableFrontClip(enable); });
  }
  void setFrontClip(double distance) override {
    reportIfInvalidated(ViewPropChange::kFrontClip, [&] { Base::setFrontClip(distance); });
  }
  void setEnableBackClip(bool enable) override {
    reportIfInvalidated(ViewPropChange::kBackClip, [&] { Base::setEnableBackClip(enable); });
  }
  void setBackClip(double distance) override {
    reportIfInvalidated(ViewPropChange::kBackClip, [&] { Base::setBackClip(distance); });
  }
  // Only the step from visible to hidden reports; hiding a hidden view still reaches the base but
  // stays silent. show mirrors this.
  void hide() override {
    const bool wasVisible = Base::isVisible();
    Base::hide();
    if (wasVisible)
      propertyChanged(ViewPropChange::kVisibility);
  }
  void show() override {
    const bool wasVisible = Base::isVisible();
    Base::show();
    if (!wasVisible)
      propertyChanged(ViewPropChange::kVisibility);
  }
  // Freezing, thawing and clearing all go through the count comparison, so a call that leaves the
  // number of frozen layers as it was, such as clearing an empty list, reports nothing.
  void freezeLayer(KvGiObjectId layer) override {
    reportIfFrozenCountChanged([&] { Base::freezeLayer(layer); });
  }
  void thawLayer(KvGiObjectId layer) override {
    reportIfFrozenCountChanged([&] { Base::thawLayer(layer); });
  }
  void clearFrozenLayers() override {
    reportIfFrozenCountChanged([&] { Base::clearFrozenLayers(); });
  }
  void dolly(double x, double y, double z) override {
    reportIfInvalidated(ViewPropChange::kView, [&] { Base::dolly(x, y, z); });
  }
  void dolly(const KvGeVector3d& eyeVector) override {
    reportIfInvalidated(ViewPropChange::kView, [&] { Base::dolly(eyeVector); });
  }
  void roll(double angle) override {
    reportIfInvalidated(ViewPropChange::kView, [&] { Base::roll(angle); });
  }
  void orbit(double x, double y) override {
    reportIfInvalidated(ViewPropChange::kView, [&] { Base::orbit(x, y); });
  }
  void zoom(double factor) override {
    reportIfInvalidated(ViewPropChange::kView, [&] { Base::zoom(factor); });
  }
  void zoomExtents(const KvGePoint3d& minPoint, const KvGePoint3d& maxPoint) override {
    reportIfInvalidated(ViewPropChange::kView, [&] { Base::zoomExtents(minPoint, maxPoint); });
  }
  void pan(double x, double y) override {
    reportIfInvalidated(ViewPropChange::kView, [&] { Base::pan(x, y); });
  }
  void setLineweightToDcScale(double scale) override {
    reportIfInvalidated(ViewPropChange::kLineweightToDcScale, [&] { Base::setLineweightToDcScale(scale); });
  }
  void setLineweightEnum(const std::vector<uint8_t>& pixelsByIndex) override {
    reportIfInvalidated(ViewPropChange::kLineweightEnum, [&] { Base::setLineweightEnum(pixelsByIndex); });
  }
  void setLensLength(double lensLength) override {
    reportIfInvalidated(ViewPropChange::kLensLength, [&] { Base::setLensLength(lensLength); });
  }
  void setMode(typename Base::RenderMode mode) override {
    reportIfInvalidated(ViewPropChange::kMode, [&] { Base::setMode(mode); });
  }
  // Compares with the argument, so a value that differs from the old one is reported whatever the
  // base makes of it.
  void setClearColor(int clearColor) override {
    const int before = Base::clearColor();
    Base::setClearColor(clearColor);
    if (before != clearColor)
      propertyChanged(ViewPropChange::kClearColor);
  }
  void setViewport(const KvGsDCRectDouble& screenRect) override {
    reportIfInvalidated(ViewPropChange::kViewport, [&] { Base::setViewport(screenRect); });
  }
  void zoomWindow(const KvGePoint2d& lowerLeft, const KvGePoint2d& upperRight) override {
    reportIfInvalidated(ViewPropChange::kView, [&] { Base::zoomWindow(lowerLeft, upperRight); });
  }
  void setVisualStyle(const KvGiVisualStyle& visualStyle) override {
    reportIfInvalidated(ViewPropChange::kVisualStyle, [&] { Base::setVisualStyle(visualStyle); });
  }
  void setVisualStyle(KvGiObjectId visualStyle) override {
    reportIfInvalidated(ViewPropChange::kVisualStyle, [&] { Base::setVisualStyle(visualStyle); });
  }
  void setBackgroundColor(uint32_t color) override {
    reportIfInvalidated(ViewPropChange::kBackgroundColor, [&] { Base::setBackgroundColor(color); });
  }
  void enableDefaultLighting(bool on) override {
    reportIfInvalidated(ViewPropChange::kDefaultLighting, [&] { Base::enableDefaultLighting(on); });
  }
  void enableAntiAliasing(bool on) override {
    reportIfInvalidated(ViewPropChange::kAntiAliasing, [&] { Base::enableAntiAliasing(on); });
  }
  // Both linetype multipliers report kLinetypeScale, so its receiver has to fetch the two of them.
  void setLinetypeScaleMultiplier(double multiplier) override {
    reportIfInvalidated(ViewPropChange::kLinetypeScale, [&] { Base::setLinetypeScaleMultiplier(multiplier); });
  }
  void setAlternateLinetypeScaleMultiplier(double multiplier) override {
    reportIfInvalidated(ViewPropChange::kLinetypeScale, [&] { Base::setAlternateLinetypeScaleMultiplier(multiplier); });
  }
  // Reads the value back after the call instead of trusting the argument: if the base keeps its
  // old background, nothing is reported.
  void setBackground(KvGiObjectId background) override {
    const KvGiObjectId before = Base::background();
    Base::setBackground(background);
    if (Base::background() != before)
      propertyChanged(ViewPropChange::kBackground);
  }
  void enableStereo(bool on) override {
    const bool before = Base::isStereoEnabled();
    Base::enableStereo(on);
    if (Base::isStereoEnabled() != before)
      propertyChanged(ViewPropChange::kStereo);
  }
  // Both pairs come from the base, so a value that it adjusts on storing is compared as stored.
  // One call reports at most once, even when both parameters change: going from (1.0, 0.0) to
  // (2.0, 0.5) gives a single kStereo.
  void setStereoParameters(double magnitude, double parallax) override {
    double magnitudeBefore = 0.0;
    double parallaxBefore = 0.0;
    Base::getStereoParameters(magnitudeBefore, parallaxBefore);
    Base::setStereoParameters(magnitude, parallax);
    double magnitudeAfter = 0.0;
    double parallaxAfter = 0.0;
    Base::getStereoParameters(magnitudeAfter, parallaxAfter);
    // A NaN equals nothing, itself included: a NaN parameter counts as a change on every call.
    if (!(magnitudeAfter == magnitudeBefore) || !(parallaxAfter == parallaxBefore))
      propertyChanged(ViewPropChange::kStereo);
  }
  // Compares addresses, not contents: as long as the base returns the same pointer as before,
  // changes made inside that object are not noticed here.
  void setViewport3dClipping(const KvRxObject* clipping) override {
    const KvRxObject* before = Base::viewport3dClipping();
    Base::setViewport3dClipping(clipping);
    if (Base::viewport3dClipping() != before)
      propertyChanged(ViewPropChange::kViewport3dClipping);
  }

 private:
  // Open around the base setter of the invalidation pattern: clears the invalidated byte and, when the scope ends
  // (also by an exception), reports the kind if the base view invalidated meanwhile. A report that throws here
  // terminates: the setter took effect and view and renderer could no longer be brought back in step.
  class ChangeScope {
   public:
    ChangeScope(KvGsViewPropChangeCbk& view, bool& invalidated, ViewPropChange kind)
        : m_view(view), m_invalidated(invalidated), m_kind(kind) {
      // Drops a flag left by an earlier invalidate or setter; otherwise a base setter that changes
      // nothing would still be reported.
      m_invalidated = false;
    }
    // The flag is not lowered after the report. If a base setter calls another of these setters as
    // its last step and that one invalidates, the inner scope reports its kind first and the outer
    // scope then reports its own.
    ~ChangeScope() {
      if (m_invalidated)
        m_view.propertyChanged(m_kind);
    }
    // A copy would run the destructor a second time and report the same change twice.
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

   private:
    KvGsViewPropChangeCbk& m_view;
    // Refers to the view's own flag, so that an invalidate during the setter is seen when the
    // scope closes; the scope must not outlive the view.
    bool& m_invalidated;
    ViewPropChange m_kind;
  };

  template <class Setter>
  void reportIfInvalidated(ViewPropChange kind, Setter&& setter) {
    // The scope needs a name and must stand before the setter call: an unnamed temporary would end
    // with its own statement and report before the setter had run.
    ChangeScope scope(*this, m_invalidated, kind);
    setter();
  }

  // Comparing sizes is enough while one base call only adds or only removes layers; a call that
  // swapped one layer for another would go unnoticed. With three frozen layers, clearing goes from
  // 3 to 0 and reports once, not once per layer.
  template <class Setter>
  void reportIfFrozenCountChanged(Setter&& setter) {
    const size_t before = Base::frozenLayers().size();
    setter();
    if (Base::frozenLayers().size() != before)
      propertyChanged(ViewPropChange::kFrozenLayers);
  }

  // Has meaning only between the opening and closing of a ChangeScope; at other times it may hold
  // a leftover true.
  bool m_invalidated = false;
};
