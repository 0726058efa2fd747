// Layouts: the model layout and the paper-space layouts of a drawing. A layout is plot settings with a name, a tab
// order and the block record whose entities it shows; a paper-space layout also lists its viewport entities and
// draws its sheet of paper through the layout-paper protocol extension that the graphics module attaches.
#pragma once

#include <string>
#include <vector>

#include "kvdb/layouts/KvDbPlotSettings.h"

class KvGiWorldDraw;

class KvDbLayout : public KvDbPlotSettings {
 public:
  KVRX_DECLARE_MEMBERS(KvDbLayout);

  const std::wstring& layoutName() const { return m_layoutName; }
  void getLayoutName(std::wstring& name) const { name = m_layoutName; }
  // Renaming goes through the layout manager, which keeps the names unique.
  int tabOrder() const { return m_tabOrder; }
  Kvix::ErrorStatus setTabOrder(int order);

  KvDbObjectId getBlockTableRecordId() const { return m_blockId; }
  bool isModelLayout() const;
  // The viewport entities of the layout's block in drawing order, erased ones left out; the first is the sheet.
  KvDbObjectIdArray getViewportArray() const;
  // The viewport the user works in: a viewport of this layout, or the null id for the sheet.
  KvDbObjectId activeViewportId() const { return m_activeViewportId; }
  Kvix::ErrorStatus setActiveViewportId(const KvDbObjectId& viewport);

 protected:
  // Paper-space layouts draw their sheet, its shadow and the printable area through the layout-paper extension of
  // the layout class; nothing without one, and nothing for the model layout.
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  friend class KvDbLayoutManager;
  std::wstring m_layoutName;
  int m_tabOrder = 0;
  KvDbObjectId m_blockId;
  KvDbObjectId m_activeViewportId;
};

using KvDbLayoutPtr = KvSmartPtr<KvDbLayout>;

// Draws the paper of a paper-space layout; the graphics module supplies it. Each operation takes the layout, the
// world draw and the four corners of the rectangle (sheet or printable area) in order around it, and answers whether
// the host's display options could be read.
class KvDbLayoutPaperPE : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbLayoutPaperPE);

  virtual bool drawPaper(const KvDbPlotSettings* layout, KvGiWorldDraw* worldDraw, const KvGePoint3d* corners) = 0;
  virtual bool drawPaperArea(const KvDbPlotSettings* layout, KvGiWorldDraw* worldDraw, const KvGePoint3d* corners) = 0;
  virtual bool drawPrintableArea(const KvDbPlotSettings* layout, KvGiWorldDraw* worldDraw,
                                 const KvGePoint3d* corners) = 0;
};
