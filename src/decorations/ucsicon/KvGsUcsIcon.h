// The UCS icon: the orientation of the current user coordinate system in a viewport. While the paper-space view
// of the window's current layout is active it is the paper-space triangle, otherwise the model-space axes with
// their letters; either is built from lines and filled polygons in icon units and placed at the UCS origin when it
// fits there, else in the viewport's lower-left corner.
#pragma once

#include "views/KvGiTransientDrawable.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvcore/CJnDecorationSettings.h"

class KvGiViewportDraw;

// The UCS of the viewport being drawn and how its icon shows.
struct KvGsUcsInfo {
  KvGePoint3d origin;
  KvGeVector3d xAxis, yAxis;
  KvGeVector3d zAxis;  // xAxis x yAxis, not normalised
  bool iconVisible = false;
  bool iconAtOrigin = false;
  bool modelSpaceCurrent = false;
};

class KvGsUcsIcon : public KvGiTransientDrawable {
 public:
  KVGS_DECLARE_MEMBERS(KvGsUcsIcon);
  static KvRxObject* pseudoConstructor();

  // The host's settings, refreshed before every use; they stay as they were while the host has none.
  const CJnUcsIconValues& settings() const { return m_settings; }
  // Refreshes the settings and answers the colour index of the paper-space or model-space icon.
  uint32_t colorIndex(bool paper) const;

 protected:
  // What it draws depends on the viewport, so it is drawn again for every view and never cached.
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override {
    return static_cast<uint32_t>(KvGiDrawableFlag::kViewDependentViewportDraw);
  }
  void subViewportDraw(KvGiViewportDraw* viewportDraw) const override;

 private:
  void refreshSettings() const;
  void drawModelSpaceIcon(KvGiViewportDraw& draw, bool threeD) const;
  void drawPaperSpaceIcon(KvGiViewportDraw& draw) const;

  mutable CJnUcsIconValues m_settings;
};

// The UCS information of the viewport being drawn; false when its viewport object has no viewport data.
bool viewportUcsInfo(KvGiViewportDraw& draw, KvGsUcsInfo& info);
// One axis shaft from p along v: a line when the width is 0 (dashed: drawn with the highlight pattern), else a
// filled tube of that radius, with a cone tip when not dashed and dashes 2w long every 8w when dashed.
void drawUcsAxisShaft(KvGiViewportDraw& draw, const KvGePoint3d& p, const KvGeVector3d& v, double width, bool dashed);
