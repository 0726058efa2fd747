// The grid of a view: a lattice of dots, or minor and major lines with the two UCS axes and the limits rectangle,
// recomputed from the viewport's grid and snap settings, the camera, the limits and the host's colours each time
// the grid drawable is drawn, into the view's grid record.
#pragma once

#include "views/KvGiTransientDrawable.h"
#include "kvbase/ge/KvGeVector2d.h"

class KvGsView;
struct KvDbViewParams;

// The viewport's grid spacing before it adapts to the zoom: the snap spacing stands in for a zero grid spacing, 5
// for a zero snap spacing, negative components are negated, and the isometric style widens X by the root of 3.
KvGeVector2d kvgsGridBaseSpacing(const KvDbViewParams& params);

// Fills the view's grid record (empty when the view has no grid now); nothing for a view that is no classic view.
void updateViewGridGeometry(KvGsView* view);

class KvGsGrid : public KvGiTransientDrawable {
 public:
  KVGS_DECLARE_MEMBERS(KvGsGrid);
  // The first grid made installs the grid computation for the views.
  KvGsGrid();
  static KvRxObject* pseudoConstructor();

 protected:
  // What it draws depends on the viewport, so it is drawn again for every view and never cached.
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override {
    return static_cast<uint32_t>(KvGiDrawableFlag::kViewDependentViewportDraw);
  }
  void subViewportDraw(KvGiViewportDraw* viewportDraw) const override;
};
