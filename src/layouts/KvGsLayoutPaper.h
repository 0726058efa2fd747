// The paper of paper-space layouts: the sheet with its shadow, the paper area and the dashed outline of the
// printable area, each drawn only when the host's layout-display options show it. One object, made by the classic
// module's start-up and attached to the database's layout class as its paper protocol extension.
#pragma once

#include "kvdb/layouts/KvDbLayout.h"

class KvGsLayoutPaper : public KvDbLayoutPaperPE {
 public:
  // Each answers false when the host has no layout-display options, true otherwise (also when nothing is drawn).
  bool drawPaper(const KvDbPlotSettings* layout, KvGiWorldDraw* worldDraw, const KvGePoint3d* corners) override;
  bool drawPaperArea(const KvDbPlotSettings* layout, KvGiWorldDraw* worldDraw, const KvGePoint3d* corners) override;
  bool drawPrintableArea(const KvDbPlotSettings* layout, KvGiWorldDraw* worldDraw, const KvGePoint3d* corners) override;
};

// Attaches a new layout-paper object to the layout class and answers it (the module owns it); detaching hands the
// attached object back for deletion.
KvGsLayoutPaper* kvgsAttachLayoutPaper();
void kvgsDetachLayoutPaper(KvGsLayoutPaper* paper);
