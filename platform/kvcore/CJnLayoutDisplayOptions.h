// How the host shows paper-space layouts: the sheet of paper, its shadow, the outline of the printable area, and
// whether a new layout gets a viewport. A host without these options leaves the object out (the accessor then
// answers null).
#pragma once

class CJnLayoutDisplayOptions {
 public:
  bool paperShown() const { return m_paper; }
  void setPaperShown(bool on) { m_paper = on; }
  bool paperShadowShown() const { return m_shadow; }
  void setPaperShadowShown(bool on) { m_shadow = on; }
  bool printableAreaShown() const { return m_printableArea; }
  void setPrintableAreaShown(bool on) { m_printableArea = on; }
  bool defaultViewportForNewLayouts() const { return m_defaultViewport; }
  void setDefaultViewportForNewLayouts(bool on) { m_defaultViewport = on; }

 private:
  bool m_paper = true;
  bool m_shadow = true;
  bool m_printableArea = true;
  bool m_defaultViewport = true;
};
