/*
 * Draws lines and fills through KvddGDIRenderExtend onto a bitmap canvas, then checks either the
 * pen left selected in its device context or the pixels painted. The fixture keeps one drawing
 * open around each test, with red as the drawing colour and white as the background. Pen checks
 * set a style, draw a line so that the renderer selects its pen, and read that pen back from GDI.
 */
#include "pixels/gdi/KvddGDIRenderExtend.h"

#include <gtest/gtest.h>

#include <vector>

#include "pixels/gdi/KvddPlotStyleTables.h"
#include "util/KvGsPenPatternScale.h"
#include "gdi/DibCanvas.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

struct PenInfo {
  DWORD style = 0;
  DWORD width = 0;
  std::vector<DWORD> dashes;
};

// An extended pen varies in size with its dash entries, so GDI is asked for the size first. The
// object type then tells which structure was written; a plain pen leaves the dash list empty.
PenInfo selectedPenInfo(HDC dc) {
  HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  const int size = GetObjectW(pen, 0, nullptr);
  std::vector<char> buffer(std::max<size_t>(size, sizeof(EXTLOGPEN)));
  GetObjectW(pen, size, buffer.data());
  PenInfo info;
  if (GetObjectType(pen) == OBJ_EXTPEN) {
    const auto* logPen = reinterpret_cast<const EXTLOGPEN*>(buffer.data());
    info.style = logPen->elpPenStyle;
    info.width = logPen->elpWidth;
    info.dashes.assign(logPen->elpStyleEntry, logPen->elpStyleEntry + logPen->elpNumEntries);
  } else {
    const auto* logPen = reinterpret_cast<const LOGPEN*>(buffer.data());
    info.style = logPen->lopnStyle;
    info.width = logPen->lopnWidth.x;
  }
  return info;
}

class PlotStyleRender : public ::testing::Test {
 protected:
  PlotStyleRender() : canvas(40, 24, true, kWhite), device(canvas) {
    render.beginDraw(&device);
    render.setBackgroundColor(kWhite);
    render.setColor(kRed, kRed);
  }
  ~PlotStyleRender() override {
    render.endDraw();
    // The pattern scale is set through a free function and outlives the renderer, so a scale such
    // as 0.01 would carry over into the next test.
    kvgsSetPenPatternScale(-1.0);
  }

  void lineStyle(int32_t lineType, KvddLineEnd end, KvddLineJoin join = KvddLineJoin::kRound) {
    render.setLineStyle(lineType, 0, end, join);
  }
  PenInfo penAfterLine(int32_t weight) {
    render.setLineWeight(weight);
    const KvddPoint line[2] = {{4, 12}, {30, 12}};
    render.drawPolyline(std::span<const KvddPoint>(line));
    return selectedPenInfo(canvas.dc());
  }

  // Declaration order matters: the device is built on the canvas, and the renderer is destroyed
  // before both.
  DibCanvas canvas;
  CanvasDrawDevice device;
  KvddGDIRenderExtend render;
};

constexpr DWORD kGeometricSolid = PS_GEOMETRIC | PS_SOLID;
constexpr DWORD kGeometricDashed = PS_GEOMETRIC | PS_USERSTYLE;

}  // namespace

TEST_F(PlotStyleRender, PensFollowLinetypeWidthAndEndAndJoinStyles) {
  // GDI caps each dash of a geometric pen, which would eat into the gaps, so dashed rows expect
  // flat caps whatever end is set. PS_ENDCAP_ROUND and PS_JOIN_ROUND are zero, so the linetype 3
  // row stands for round ones as well.
  const struct {
    int32_t lineType;
    KvddLineEnd end;
    KvddLineJoin join;
    int32_t weight;
    DWORD style;
  } cases[] = {
      {0, KvddLineEnd::kRound, KvddLineJoin::kRound, 5, kGeometricSolid | PS_ENDCAP_ROUND | PS_JOIN_ROUND},
      {0, KvddLineEnd::kSquare, KvddLineJoin::kRound, 5, kGeometricSolid | PS_ENDCAP_SQUARE | PS_JOIN_ROUND},
      {0, KvddLineEnd::kFlat, KvddLineJoin::kMiter, 4, kGeometricSolid | PS_ENDCAP_FLAT | PS_JOIN_MITER},
      {0, KvddLineEnd::kTriangle, KvddLineJoin::kBevel, 4, kGeometricSolid | PS_ENDCAP_FLAT | PS_JOIN_BEVEL},
      {7, KvddLineEnd::kRound, KvddLineJoin::kRound, 5, kGeometricDashed | PS_ENDCAP_FLAT | PS_JOIN_ROUND},
      {7, KvddLineEnd::kSquare, KvddLineJoin::kMiter, 5, kGeometricDashed | PS_ENDCAP_FLAT | PS_JOIN_MITER},
      {3, KvddLineEnd::kRound, KvddLineJoin::kRound, 1, kGeometricDashed},
      {0, KvddLineEnd::kSquare, KvddLineJoin::kRound, 1, PS_SOLID},
  };
  for (const auto& c : cases) {
    lineStyle(c.lineType, c.end, c.join);
    const PenInfo pen = penAfterLine(c.weight);
    EXPECT_EQ(pen.style, c.style) << "linetype " << c.lineType << " end " << int(c.end) << " width " << c.weight;
    EXPECT_EQ(pen.width, DWORD(c.weight < 2 ? 0 : c.weight)) << "linetype " << c.lineType;
  }
}

TEST_F(PlotStyleRender, DashLengthsComeFromTheLinetypeAndStretchWithTheDashScale) {
  lineStyle(7, KvddLineEnd::kRound);
  const auto table = kvddPlotLinetypeDashes(7);
  EXPECT_EQ(penAfterLine(5).dashes, std::vector<DWORD>(table.begin(), table.end()));

  kvgsSetPenPatternScale(0.5);
  std::vector<DWORD> halved;
  for (uint32_t dash : table)
    halved.push_back(DWORD(kvddRound(dash * 0.5)));
  EXPECT_EQ(penAfterLine(5).dashes, halved);

  // Long definitions are scaled whole, and tiny scales keep every length at one pixel at least.
  kvgsSetPenPatternScale(0.01);
  lineStyle(30, KvddLineEnd::kRound);
  // The entry count must survive the scaling: a length of 20 becomes 0.2, rounds to 0 and is
  // raised to 1 rather than dropped.
  EXPECT_EQ(penAfterLine(5).dashes, std::vector<DWORD>(kvddPlotLinetypeDashes(30).size(), 1));
}

TEST_F(PlotStyleRender, OpenDashedWideLinesGetRoundCapsAndClosedOnesNone) {
  lineStyle(7, KvddLineEnd::kRound);
  render.setLineWeight(7);
  const KvddPoint open[2] = {{8, 12}, {30, 12}};
  render.drawPolyline(std::span<const KvddPoint>(open));
  // Flat dashed ends stop at the end points; the half-disc caps reach beyond them.
  EXPECT_EQ(canvas.at(6, 12), kRed);
  EXPECT_EQ(canvas.at(31, 12), kRed);
  // This pixel lies about 3.6 from the end point (8, 12), just outside the cap's radius of 3.5; a
  // square cap would have covered it.
  EXPECT_EQ(canvas.at(6, 9), kWhite);  // rounded
  EXPECT_EQ(canvas.at(7, 10), kRed);

  canvas.fill(kWhite);
  // Repeating the first point closes the outline. A half-disc round (8, 4) would reach (5, 4),
  // three pixels to the left, so white there shows that no cap was added.
  const KvddPoint closed[5] = {{8, 4}, {30, 4}, {30, 18}, {8, 18}, {8, 4}};
  render.drawPolyline(std::span<const KvddPoint>(closed));
  EXPECT_EQ(canvas.at(4, 4), kWhite);
  EXPECT_EQ(canvas.at(5, 4), kWhite);
}

TEST_F(PlotStyleRender, TriangleEndsWithoutLinetypeAreDrawnAsTriangles) {
  lineStyle(0, KvddLineEnd::kTriangle);
  render.setLineWeight(8);
  const KvddPoint line[2] = {{10, 12}, {28, 12}};
  render.drawPolyline(std::span<const KvddPoint>(line));
  EXPECT_EQ(canvas.at(12, 12), kRed);
  EXPECT_EQ(canvas.at(7, 12), kRed);   // the tip, beyond the flat end
  EXPECT_EQ(canvas.at(7, 9), kWhite);  // a triangle narrows toward it
  EXPECT_EQ(canvas.at(30, 12), kRed);
  // Only 2.8 from the end point (28, 12), this pixel would be red under a round cap of radius 4.
  EXPECT_EQ(canvas.at(30, 10), kWhite);
  EXPECT_EQ(render.fillStyle(), kKvddFillSolid);
}

TEST_F(PlotStyleRender, HatchFillsPaintTheColourOverATransparentBackground) {
  canvas.fill(kBlue);
  render.setFillStyle(KvddFillStyles::kHorizontalBars);
  render.setLineWeight(3);  // no border
  const KvddPoint box[4] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
  render.fillPolygon(std::span<const KvddPoint>(box));
  int hatchedRows = 0;
  for (int y = 0; y < 16; ++y) {
    const COLORREF first = canvas.at(0, y);
    for (int x = 1; x < 16; ++x)
      EXPECT_EQ(canvas.at(x, y), first) << x << "," << y;
    hatchedRows += first == kRed;
  }
  EXPECT_EQ(hatchedRows, 2);
  // No third colour may appear: the gaps between the bars keep the blue beneath them instead of
  // taking the white background colour.
  EXPECT_EQ(canvas.count(kRed) + canvas.count(kBlue), 40 * 24);

  // Rectangles keep the pattern too.
  canvas.fill(kBlue);
  render.fillRect(0, 0, 16, 16);
  EXPECT_EQ(canvas.count(kRed), 2 * 16);
  EXPECT_EQ(canvas.at(16, 0), kBlue);

  render.setFillStyle(kKvddFillSolid);
  render.fillPolygon(std::span<const KvddPoint>(box));
  EXPECT_EQ(canvas.at(3, 3), kRed);
  // Two neighbouring red rows rule out a leftover hatch, which paints just 2 rows in 16.
  EXPECT_EQ(canvas.at(3, 4), kRed);
}

TEST_F(PlotStyleRender, HighlightModesUseNeitherPlotPensNorPlotBrushes) {
  lineStyle(7, KvddLineEnd::kSquare);
  render.setFillStyle(KvddFillStyles::kHorizontalBars);
  render.setRop2(KvddRasterMode::kHighlight);
  EXPECT_EQ(penAfterLine(1).style, DWORD(PS_DOT));
  EXPECT_EQ(penAfterLine(5).style, kGeometricSolid | PS_ENDCAP_ROUND | PS_JOIN_ROUND);
  canvas.fill(kWhite);
  render.setLineWeight(1);
  const KvddPoint box[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  render.fillPolygon(std::span<const KvddPoint>(box));
  EXPECT_EQ(canvas.count(kWhite) + canvas.count(kRed), 40 * 24);
  // In each 8 by 8 tile the lattice has four rows with 4 background pixels and four with 2, so 24
  // of the 64 pixels stay white and 40 turn red.
  EXPECT_EQ(canvas.count(kWhite), 40 * 24 - 64 + 24);  // the highlight lattice, not hatching
}

TEST_F(PlotStyleRender, EachDrawingStartsWithoutPlotStyles) {
  lineStyle(7, KvddLineEnd::kSquare, KvddLineJoin::kMiter);
  render.setFillStyle(KvddFillStyles::kCrosshatch);
  // The styles must fall back to their defaults on the same renderer and device; the fixture's
  // destructor ends the second drawing.
  render.endDraw();
  render.beginDraw(&device);
  EXPECT_EQ(render.lineType(), 0);
  EXPECT_EQ(render.lineEndStyle(), KvddLineEnd::kRound);
  EXPECT_EQ(render.lineJoinStyle(), KvddLineJoin::kRound);
  EXPECT_EQ(render.fillStyle(), kKvddFillSolid);
}
