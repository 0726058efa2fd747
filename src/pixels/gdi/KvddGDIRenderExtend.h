// The GDI render with plot styles: linetypes as user-style pens whose dashes come from the plot-style tables, line
// end and join styles for wide lines (end caps drawn as polygons where GDI has none that matches), and fill styles
// as hatch or pattern brushes. The software render's wrap-up sends it what the rasteriser does not draw itself.
#pragma once

#include "pixels/gdi/KvddGDIRender.h"

// GDI has no triangle end: KvddLineEnd::kTriangle is drawn as a triangle polygon at each end.

// Plot-style fill styles besides the plain solid one.
namespace KvddFillStyles {
constexpr int32_t kCheckerboard = 65;
constexpr int32_t kCrosshatch = 66;
constexpr int32_t kDiamonds = 67;
constexpr int32_t kHorizontalBars = 68;
constexpr int32_t kSlantLeft = 69;
constexpr int32_t kSlantRight = 70;
constexpr int32_t kSquareDots = 71;
constexpr int32_t kVerticalBars = 72;
}  // namespace KvddFillStyles

class KvddGDIRenderExtend : public KvddGDIRender {
 public:
  KvddGDIRenderExtend();
  ~KvddGDIRenderExtend() override;

  void beginDraw(KvddDrawDevice* device) override;
  void endDraw() override;
  using KvddGDIRender::drawPolyline;
  bool drawPolyline(std::span<const KvddPoint> points) override;
  void setLineStyle(int32_t lineType, uint8_t flags, KvddLineEnd end, KvddLineJoin join) override;
  void setFillStyle(int32_t fillStyle) override;
  int32_t lineType() const override { return m_lineType; }
  int32_t fillStyle() const override { return m_fillStyle; }
  void setPen() override;
  void setBrush() override;

  virtual KvddLineEnd lineEndStyle() const { return m_lineEndStyle; }
  virtual KvddLineJoin lineJoinStyle() const { return m_lineJoinStyle; }

 private:
  struct PlotPenCache {
    GdiPen widePen;
    COLORREF wideColor = 0;
    int32_t wideWidth = 0;
    int32_t wideLineType = 0;
    DWORD wideStyle = 0;
    double wideDashScale = 0.0;
    GdiPen thinPen;
    COLORREF thinColor = 0;
    int32_t thinLineType = 0;
    double thinDashScale = 0.0;
    HDC dc = nullptr;
    HGDIOBJ selectedAtBegin = nullptr;
  };
  struct PlotBrushCache {
    GdiBrush brush;
    COLORREF color = 0;
    int32_t fillStyle = 0;
    HDC dc = nullptr;
    HGDIOBJ selectedAtBegin = nullptr;
  };

  bool takesPlotPen() const;
  DWORD endJoinStyleWord() const;
  void drawEndCap(std::span<const KvddPoint> points, bool atStart);

  int32_t m_lineType = 0;
  KvddLineEnd m_lineEndStyle = KvddLineEnd::kRound;
  KvddLineJoin m_lineJoinStyle = KvddLineJoin::kRound;
  int32_t m_fillStyle = kKvddFillSolid;
  double m_selectedDashScale = -1.0;
  PlotPenCache m_plotPens;
  PlotBrushCache m_plotBrush;
};
