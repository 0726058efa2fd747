// The GDI geometry drawing into a GDI bitmap device: colours and thin-line pixels, one GradientFill per shaded shell or
// mesh, and shading on metafile contexts written back as rectangles in the right colours.
//
// Sections: the GdiGeometry fixture (a bitmap device and its pixels); thin lines, XOR, outlines, stipples and
// translucent fills; glyphs; gradient-filled shells and meshes; shading on metafiles; shapes wider than 512 pixels
// and scaled blocks.
#include "output/gdi/KvGiGDIGeometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "../output/SelfDrawFixture.h"
#include "devices/gdi/KvGsGDIDevice.h"
#include "gdi/DibCanvas.h"
#include "gdi/ImportRedirect.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/text/KvGiTextStyle.h"

namespace {

using namespace outputtest;

// Counts the GradientFill calls of this program (and the triangles of each) by redirecting its import of it.
class GradientFillCounter {
 public:
  // The records are static and survive from one test to the next, so they are emptied here. The
  // redirect member is already in place when this body runs, and s_real must be set before the
  // first GradientFill call, because the replacement forwards through it. Two counters at once
  // would share these records.
  GradientFillCounter() {
    s_calls.clear();
    s_metafileCalls.clear();
    s_real = m_redirect.original<Fn>();
  }
  bool hooked() const { return m_redirect.hooked(); }
  const std::vector<ULONG>& trianglesPerCall() const { return s_calls; }
  const std::vector<ULONG>& metafileCalls() const { return s_metafileCalls; }

 private:
  using Fn = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
  // Takes the place of the imported function: it notes the triangle count and passes the call on
  // unchanged, so the drawing still happens. Calls on an enhanced metafile context are noted in
  // both lists, the others only in s_calls.
  static BOOL WINAPI counting(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode) {
    if (GetObjectType(dc) == OBJ_ENHMETADC)
      s_metafileCalls.push_back(meshCount);
    s_calls.push_back(meshCount);
    return s_real(dc, vertices, vertexCount, mesh, meshCount, mode);
  }

  // The replacement is called through a plain function pointer without an object, so what it needs
  // has to be static.
  static inline Fn s_real = nullptr;
  static inline std::vector<ULONG> s_calls;
  static inline std::vector<ULONG> s_metafileCalls;
  ImportRedirect m_redirect{"msimg32.dll", "GradientFill", reinterpret_cast<const void*>(&counting)};
};

KvCmEntityColor rgb(uint8_t r, uint8_t g, uint8_t b) {
  KvCmEntityColor color;
  color.setColorMethod(KvCmColorMethod::kByColor);
  color.setRGB(r, g, b);
  return color;
}

// A test calls beginOnBitmap or beginOn, draws through geometry, calls end and then usually reads
// pixels with at. SetUp prepares the device, view and palette once; the output device gets its
// context only in the begin methods, since the target differs between tests.
class GdiGeometry : public ::testing::Test {
 protected:
  static constexpr int kWidth = 40;
  static constexpr int kHeight = 30;

  void SetUp() override {
    palette.fill(kForeground);
    palette[0] = kBackground;
    palette[7] = kForeground;
    device->setLogicalPalette(palette.data(), int(palette.size()));
    device->setBackgroundColor(kBackground);
    device->onSize(KvGsDCRect(0, kWidth, kHeight, 0));
    view = KvRxObjectImpl<TestView>::createObject();
    device->add(view.get());
    view->setViewport(KvGsDCRect(0, kWidth, kHeight, 0));
    geometry.setPalette(palette.data(), uint16_t(palette.size()));
  }
  // Runs even when an assertion ended the test early, so the context is released in that case too.
  void TearDown() override { bitmap.deleteContext(); }

  // Draws into the bitmap device's own 32-bit DIB, cleared to the background.
  void beginOnBitmap() {
    bitmap.setColorDepth(32);
    bitmap.setOutputRect(KvGsDCRect(0, kWidth, kHeight, 0));
    bitmap.createContext(nullptr);
    // The pixel reader at takes four bytes per pixel, so a DIB of another depth would be misread.
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(bitmap.colorDepth(), 32u);
    geometry.setupForView(device.get(), &bitmap);
    geometry.beginViewport(view.get(), true, false);
  }
  // Draws into a device context given from outside, a metafile's for instance.
  void beginOn(HDC dc) {
    // The given context takes the place of the bitmap device's own DIB. The pixels then go to the
    // caller's context, so at cannot be used after this; results are read from the played metafile
    // instead.
    bitmap.setWindowDC(reinterpret_cast<intptr_t>(dc));
    bitmap.setOutputRect(KvGsDCRect(0, kWidth, kHeight, 0));
    bitmap.createContext(nullptr);
    geometry.setupForView(device.get(), &bitmap);
    geometry.beginViewport(view.get(), false, false);
  }
  void end() {
    geometry.endViewport();
    geometry.endView();
  }
  // The bitmap device's pixel at (x, y), y from the top, as 0x00BBGGRR.
  KvddColor at(int x, int y) const {
    GdiFlush();
    const auto* pixels = reinterpret_cast<const uint32_t*>(bitmap.scanLines());
    // The rows are stored bottom-up, so row y from the top is row kHeight - 1 - y in memory: (10,
    // 0) is at index 29 * 40 + 10 = 1170. Rows of 32-bit pixels need no padding, so the step is
    // just the width.
    const uint32_t p = pixels[(kHeight - 1 - y) * kWidth + x];
    // A DIB pixel read as an integer is 0x00RRGGBB, with red and blue the other way round than in
    // KvddColor, hence the reassembly.
    return kvddRgb(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
  }

  void drawShadedQuad(const KvGePoint3d (&corners)[4], const KvCmEntityColor (&colors)[4]) {
    KvGiVertexData vertexData;
    vertexData.setTrueColors(colors);
    // A face list gives the number of corners, then their indices: one face of four corners here.
    const int32_t faces[5] = {4, 0, 1, 2, 3};
    // Filling is forced just for this call and taken back after it, so later drawing in the same
    // test is not affected.
    geometry.forceFill(true);
    geometry.shellProc(4, corners, 5, faces, nullptr, nullptr, &vertexData);
    geometry.unforceFill();
  }

  std::array<KvddColor, 256> palette{};
  KvSmartPtr<TestDevice> device = KvRxObjectImpl<TestDevice>::createObject();
  KvSmartPtr<TestView> view;
  KvStaticRxObject<KvGsGDIBitmapDevice> bitmap;
  // Declared last and so destroyed first, before the bitmap, view and device whose pointers the
  // begin methods pass to it.
  KvGiGDIGeometry geometry;
};

TEST_F(GdiGeometry, ThinLinesKeepTheirLastPixelAndCoincidentPointsMakeADot) {
  beginOnBitmap();
  EXPECT_EQ(at(0, 0), kBackground) << "the viewport is cleared to the background";
  geometry.setRgbColor(kvddRgb(255, 0, 0));
  // GDI's own Polyline leaves out the last pixel, so the check at (10, 2) needs the geometry to
  // add it, and the check at (11, 2) makes sure that it adds no more.
  const POINT line[2] = {{2, 2}, {10, 2}};
  geometry.drawPolyline(2, line, false);
  const POINT same[2] = {{20, 20}, {20, 20}};
  geometry.drawPolyline(2, same, false);
  // The same zero-length line at width 3 has to reach beyond its centre, which the check one pixel
  // to the right, at (31, 20), shows.
  geometry.setPenWidth(3);
  const POINT wide[2] = {{30, 20}, {30, 20}};
  geometry.drawPolyline(2, wide, false);
  end();
  EXPECT_EQ(at(2, 2), kvddRgb(255, 0, 0));
  EXPECT_EQ(at(10, 2), kvddRgb(255, 0, 0)) << "the end point is drawn too";
  EXPECT_EQ(at(11, 2), kBackground);
  EXPECT_EQ(at(20, 20), kvddRgb(255, 0, 0));
  EXPECT_EQ(at(21, 20), kBackground) << "a zero-length thin line is one pixel";
  EXPECT_EQ(at(31, 20), kvddRgb(255, 0, 0)) << "at width 3 it is a dot";
}

TEST_F(GdiGeometry, ExclusiveOrModeWritesTheColourCombinedWithTheBackground) {
  beginOnBitmap();
  geometry.setRgbColor(kvddRgb(255, 0, 0));
  geometry.setDrawModeIfChanged(KvGiDrawMode::kXor);
  EXPECT_EQ(geometry.rop2(), KvGiGDIGeometry::Rop2::kXorPen);
  // With a white background, red 0x0000FF becomes 0xFFFF00. The pen combines that with the white
  // pixel under it, and 0xFFFF00 ^ 0xFFFFFF is 0x0000FF, red again.
  EXPECT_EQ(geometry.drawColor(), kvddRgb(255, 0, 0) ^ kBackground);
  const POINT line[2] = {{2, 5}, {10, 5}};
  geometry.drawPolyline(2, line, false);
  end();
  // Exclusive-or of (red ^ white) over white gives red back.
  EXPECT_EQ(at(5, 5), kvddRgb(255, 0, 0));
}

TEST_F(GdiGeometry, UnfilledPolygonsAreOutlinedOnePixelWideAndFlatTrianglesShowTheirEdge) {
  beginOnBitmap();
  geometry.setRgbColor(kvddRgb(0, 0, 255));
  // A wide pen is set on purpose: the outline of an unfilled polygon must ignore it, so (6, 12),
  // next to the left edge, stays background.
  geometry.setPenWidth(5);
  const POINT square[4] = {{5, 5}, {20, 5}, {20, 20}, {5, 20}};
  geometry.drawPolygon(4, square, false);
  geometry.setPenWidth(1);
  // Two of the corners coincide and all are on row 10, so a fill would cover no pixel; the shape
  // is visible only if its edge is drawn.
  const POINT flat[3] = {{25, 10}, {25, 10}, {35, 10}};
  geometry.drawPolygon(3, flat, true);
  end();
  EXPECT_EQ(at(5, 12), kvddRgb(0, 0, 255));
  EXPECT_EQ(at(6, 12), kBackground) << "outlines are one pixel wide";
  EXPECT_EQ(at(12, 12), kBackground);
  EXPECT_EQ(at(30, 10), kvddRgb(0, 0, 255));
  EXPECT_EQ(geometry.penWidth(), 1);
}

TEST_F(GdiGeometry, HighlightedFillsAreStippledAndTranslucentFillsBlendWithWhatIsUnder) {
  beginOnBitmap();
  geometry.setRgbColor(kvddRgb(255, 0, 0));
  geometry.setHighlight(true, 0);
  const POINT left[4] = {{2, 2}, {18, 2}, {18, 18}, {2, 18}};
  geometry.drawPolygon(4, left, true);
  geometry.setHighlight(false, 0);
  geometry.setTransparencyAlpha(128);
  const POINT right[4] = {{22, 2}, {38, 2}, {38, 18}, {22, 18}};
  geometry.drawPolygon(4, right, true);
  end();
  int red = 0;
  int background = 0;
  // Only the inside of the square, 12 x 12 pixels, is counted, to keep its outline out of the
  // result. The checks ask for some pixels of each colour and so do not depend on the pattern.
  for (int y = 4; y < 16; ++y)
    for (int x = 4; x < 16; ++x) {
      red += at(x, y) == kvddRgb(255, 0, 0);
      background += at(x, y) == kBackground;
    }
  EXPECT_GT(red, 0);
  EXPECT_GT(background, 0) << "the stipple lets the background through";
  // Red over white keeps red at 255, while green falls to (0 * 128 + 255 * 127) / 255 = 127.
  const KvddColor blended = at(30, 10);
  EXPECT_EQ(blended & 0xFF, 0xFFu);
  EXPECT_NEAR(int(blended >> 8 & 0xFF), 127, 2) << "half of the white under it";
}

TEST_F(GdiGeometry, TheTrianglesOfATranslucentShellBlendEachPixelOnce) {
  beginOnBitmap();
  geometry.setRgbColor(kvddRgb(255, 0, 0));
  geometry.setTransparencyAlpha(128);
  const KvGePoint3d corners[4] = {{4, 4, 0}, {24, 4, 0}, {24, 20, 0}, {4, 20, 0}};
  const int32_t faces[8] = {3, 0, 1, 2, 3, 0, 2, 3};  // two triangles sharing the diagonal from (4, 4) to (24, 20)
  geometry.setFill(true);
  geometry.forceFill(true);
  geometry.shellProc(4, corners, 8, faces, nullptr, nullptr, nullptr);
  geometry.unforceFill();
  end();

  // The sample lies off the shared diagonal, which passes column 10 near row 9, so it shows a
  // pixel blended by one triangle only. A pixel blended twice would have a green of about 63.
  const KvddColor once = at(10, 6);
  EXPECT_NEAR(int(once >> 8 & 0xFF), 127, 2) << "half of the white under it";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The comparison is exact, not within a tolerance: 20 x 16 equal pixels, with nothing at the
      // right and bottom edges, where a translucent outline would show up.
      const bool inside = x >= 4 && x < 24 && y >= 4 && y < 20;
      EXPECT_EQ(at(x, y), inside ? once : kBackground) << x << "," << y;
    }
}

TEST_F(GdiGeometry, GlyphModeFollowsTextSizeAndPlaneAndTallGlyphsAreFilled) {
  beginOnBitmap();
  const KvGiTextStyle style;
  struct Case {
    bool checkDirection;
    double height;
    bool outOfPlane;
    int32_t glyphMode;
  };
  // A negative mode is the text height with its sign turned, and the values 1 and 2 are the
  // substitute and the Windows font. The pairs 9 and 1000 against 1001 pin down both ends of the
  // font's range. In the last two cases checkDirection is false, and a height of 9 then gives -9
  // instead of the font.
  const Case cases[] = {
      {true, 4, false, 1},                                // small-text substitute
      {true, 6, false, -6},                               // outlines between the substitute and the font
      {true, 9, false, 2},                                // a Windows font from 9 pixels
      {true, 1000, false, 2},                             // up to 1000
      {true, 1001, false, -1001}, {true, 12, true, -12},  // out of the screen plane: glyphs
      {false, 3, false, 1},       {false, 9, false, -9},
  };
  for (const Case& c : cases) {
    geometry.beginText(style, c.checkDirection);
    // The rotated direction is (6, 0, 8): it keeps the length of 10, so only its z part, which
    // leaves the screen plane, differs from the plain case.
    const KvGeVector3d direction = c.outOfPlane ? KvGeVector3d(0.6, 0, 0.8) * 10.0 : KvGeVector3d(10, 0, 0);
    geometry.setupTextGlyphs(direction, KvGeVector3d(0, -c.height, 0));
    EXPECT_EQ(geometry.glyphMode(), c.glyphMode) << c.height << (c.outOfPlane ? " rotated" : "");
    geometry.endText();
  }

  // A square glyph contour: filled at 9 pixels high, outlined at 8.
  geometry.setRgbColor(kvddRgb(0, 0, 255));
  const KvGePoint3d square[4] = {{2, 2, 0}, {14, 2, 0}, {14, 14, 0}, {2, 14, 0}};
  const KvGePoint3d moved[4] = {{22, 2, 0}, {34, 2, 0}, {34, 14, 0}, {22, 14, 0}};
  // The contour lists five indices because the first corner is repeated to close it.
  const int32_t contour[6] = {5, 0, 1, 2, 3, 0};
  // The same contour is drawn twice, 20 pixels apart, and only the text height differs. The pairs
  // hold pointers to the two arrays, not copies of them.
  for (const auto& [points, height] : {std::pair{square, 9.0}, std::pair{moved, 8.0}}) {
    geometry.beginText(style, false);
    geometry.setupTextGlyphs(KvGeVector3d(10, 0, 0), KvGeVector3d(0, -height, 0));
    geometry.ttfPolyDrawProc(4, points, 6, contour, nullptr, nullptr);
    geometry.endText();
  }
  end();
  EXPECT_EQ(at(8, 8), kvddRgb(0, 0, 255)) << "filled";
  // (28, 8) is the middle of the second square; the check below at its left edge proves that it
  // was drawn at all.
  EXPECT_EQ(at(28, 8), kBackground) << "outlined only";
  EXPECT_EQ(at(22, 8), kvddRgb(0, 0, 255));
}

TEST_F(GdiGeometry, AShadedShellOrMeshIsOneGradientFillOfAllItsTriangles) {
  GradientFillCounter counter;
  // Without the redirect the counts would stay empty whatever the geometry did, so the test stops
  // here.
  ASSERT_TRUE(counter.hooked());
  beginOnBitmap();
  const KvGePoint3d corners[4] = {{0, 0, 0}, {39, 0, 0}, {39, 29, 0}, {0, 29, 0}};
  const KvCmEntityColor colors[4] = {rgb(255, 0, 0), rgb(255, 0, 0), rgb(0, 0, 255), rgb(0, 0, 255)};
  drawShadedQuad(corners, colors);

  KvGiVertexData meshData;
  // One colour for each of the 3 x 3 vertices. They are all equal, since this test counts
  // triangles and does not look at pixels.
  const KvCmEntityColor grid[9] = {rgb(0, 255, 0), rgb(0, 255, 0), rgb(0, 255, 0), rgb(0, 255, 0), rgb(0, 255, 0),
                                   rgb(0, 255, 0), rgb(0, 255, 0), rgb(0, 255, 0), rgb(0, 255, 0)};
  meshData.setTrueColors(grid);
  const KvGePoint3d points[9] = {{0, 0, 0},  {5, 0, 0},  {10, 0, 0}, {0, 5, 0},  {5, 5, 0},
                                 {10, 5, 0}, {0, 10, 0}, {5, 10, 0}, {10, 10, 0}};
  geometry.forceFill(true);
  // 3 x 3 vertices make 2 x 2 cells of two triangles each, so 8 triangles are expected in the one
  // call.
  geometry.meshProc(3, 3, points, nullptr, nullptr, &meshData);
  geometry.unforceFill();

  // Without vertex colours a shell is no gradient.
  geometry.forceFill(true);
  const int32_t faces[5] = {4, 0, 1, 2, 3};
  // This shell passes no vertex data. It must not add a call, so the total below stays at two.
  geometry.shellProc(4, corners, 5, faces, nullptr, nullptr, nullptr);
  geometry.unforceFill();
  end();

  // The size is asserted first, as the two lines after it index into the list.
  ASSERT_EQ(counter.trianglesPerCall().size(), 2u);
  EXPECT_EQ(counter.trianglesPerCall()[0], 2u) << "the quadrilateral shell in one call";
  EXPECT_EQ(counter.trianglesPerCall()[1], 8u) << "the 2 x 2 mesh in one call";
}

TEST_F(GdiGeometry, ShadingOnAMetafileIsWrittenAsRectanglesInTheirOwnColours) {
  GradientFillCounter counter;
  // The frame (hundredths of a millimetre) of exactly the device's pixels, so that the picture plays back 1:1.
  const HDC screen = GetDC(nullptr);
  // HORZSIZE is in millimetres, so times 100 it is in the frame's unit, and dividing by HORZRES
  // gives the size of a pixel. On a screen 500 mm and 2000 pixels wide, 40 pixels are 40 * 50000 /
  // 2000 = 1000 units.
  const RECT frame{0, 0, MulDiv(kWidth, GetDeviceCaps(screen, HORZSIZE) * 100, GetDeviceCaps(screen, HORZRES)),
                   MulDiv(kHeight, GetDeviceCaps(screen, VERTSIZE) * 100, GetDeviceCaps(screen, VERTRES))};
  const HDC metafile = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(metafile, nullptr);
  beginOn(metafile);
  ASSERT_TRUE(geometry.isMetafile());
  // A red block and a blue one: the picture goes through a DIB whose bytes are blue, green, red.
  const KvCmEntityColor red[4] = {rgb(255, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0)};
  drawShadedQuad({{2, 2, 0}, {12, 2, 0}, {12, 12, 0}, {2, 12, 0}}, red);
  const KvCmEntityColor blue[4] = {rgb(0, 0, 255), rgb(0, 0, 255), rgb(0, 0, 255), rgb(0, 0, 255)};
  drawShadedQuad({{20, 2, 0}, {30, 2, 0}, {30, 12, 0}, {20, 12, 0}}, blue);
  end();
  // Closing the metafile ends the recording and gives the handle that can be played; its device
  // context cannot be drawn to afterwards, so end has to come first.
  const HENHMETAFILE picture = CloseEnhMetaFile(metafile);
  bitmap.deleteContext();
  ASSERT_NE(picture, nullptr);
  // Only calls on the metafile's own context count as failures. The geometry may still use
  // GradientFill on a memory context to render the picture that it then writes as rectangles.
  for (ULONG calls : counter.metafileCalls())
    ADD_FAILURE() << "GradientFill reached the metafile with " << calls << " triangles";

  DibCanvas canvas(kWidth, kHeight, true, kBackground);
  const RECT all{0, 0, kWidth, kHeight};
  ASSERT_TRUE(PlayEnhMetaFile(canvas.dc(), picture, &all));
  DeleteEnhMetaFile(picture);
  GdiFlush();
  EXPECT_EQ(canvas.at(7, 7), kvddRgb(255, 0, 0));
  EXPECT_EQ(canvas.at(25, 7), kvddRgb(0, 0, 255));
  // The red block stays left of the blue one.
  auto meanX = [&](KvddColor color) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (canvas.at(x, y) == color) {
          sum += x;
          ++n;
        }
    return n ? sum / n : -1.0;
  };
  const double redX = meanX(kvddRgb(255, 0, 0));
  const double blueX = meanX(kvddRgb(0, 0, 255));
  // On failure the whole canvas is printed as characters, which shows where the blocks went or
  // whether they are missing.
  ASSERT_GE(redX, 0) << "no red pixel in\n"
                     << canvas.picture({{kBackground, '.'}, {kvddRgb(255, 0, 0), 'r'}, {kvddRgb(0, 0, 255), 'b'}});
  ASSERT_GE(blueX, 0) << "no blue pixel";
  EXPECT_LT(redX, blueX) << "red and blue are swapped";
}

TEST(GdiMetafileShading, AShapeWiderThan512PixelsIsRenderedSmallerAndStretchedBackOverItsWidth) {
  // Wider than the 512 pixels up to which a shape is rendered at its own size, so the picture has
  // to be scaled down and back.
  constexpr int kWide = 600;
  constexpr int kTall = 40;
  KvSmartPtr<TestDevice> device = KvRxObjectImpl<TestDevice>::createObject();
  device->setBackgroundColor(kBackground);
  device->onSize(KvGsDCRect(0, kWide, kTall, 0));
  KvSmartPtr<TestView> view = KvRxObjectImpl<TestView>::createObject();
  device->add(view.get());
  view->setViewport(KvGsDCRect(0, kWide, kTall, 0));
  const HDC screen = GetDC(nullptr);
  const RECT frame{0, 0, MulDiv(kWide, GetDeviceCaps(screen, HORZSIZE) * 100, GetDeviceCaps(screen, HORZRES)),
                   MulDiv(kTall, GetDeviceCaps(screen, VERTSIZE) * 100, GetDeviceCaps(screen, VERTRES))};
  const HDC metafile = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
  ReleaseDC(nullptr, screen);
  KvStaticRxObject<KvGsGDIBitmapDevice> output;
  output.setWindowDC(reinterpret_cast<intptr_t>(metafile));
  output.setOutputRect(KvGsDCRect(0, kWide, kTall, 0));
  output.createContext(nullptr);
  KvGiGDIGeometry geometry;
  geometry.setupForView(device.get(), &output);
  geometry.beginViewport(view.get(), false, false);
  // One shell of two faces, red on the left half and blue on the right.
  const KvGePoint3d corners[8] = {{0, 0, 0},   {299, 0, 0}, {299, 39, 0}, {0, 39, 0},
                                  {300, 0, 0}, {599, 0, 0}, {599, 39, 0}, {300, 39, 0}};
  const KvCmEntityColor colors[8] = {rgb(255, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0),
                                     rgb(0, 0, 255), rgb(0, 0, 255), rgb(0, 0, 255), rgb(0, 0, 255)};
  KvGiVertexData vertexData;
  vertexData.setTrueColors(colors);
  // Two faces follow each other in one list, each led by its corner count: 4 with the indices 0 to
  // 3, then 4 with the indices 4 to 7.
  const int32_t faces[10] = {4, 0, 1, 2, 3, 4, 4, 5, 6, 7};
  geometry.forceFill(true);
  geometry.shellProc(8, corners, 10, faces, nullptr, nullptr, &vertexData);
  geometry.endViewport();
  geometry.endView();
  const HENHMETAFILE picture = CloseEnhMetaFile(metafile);
  output.deleteContext();

  DibCanvas canvas(kWide, kTall, true, kBackground);
  const RECT all{0, 0, kWide, kTall};
  ASSERT_TRUE(PlayEnhMetaFile(canvas.dc(), picture, &all));
  DeleteEnhMetaFile(picture);
  GdiFlush();
  // The columns cover both ends and the middle of the red half but stop 10 pixels short of the
  // colour change, where scaling can shift the border. Blue at column 590 shows that the picture
  // reaches its full width again.
  for (int x : {2, 150, 290})
    EXPECT_EQ(canvas.at(x, 20), kvddRgb(255, 0, 0)) << "column " << x;
  for (int x : {310, 450, 590})
    EXPECT_EQ(canvas.at(x, 20), kvddRgb(0, 0, 255)) << "column " << x;
}

TEST(GdiShadingRectangles, AOneToOneBlockCoversAllItsPixelsAndAScaledOneIsStretchedBack) {
  DibCanvas canvas(16, 16, true, kBackground);
  // A 3 x 3 block of green at (1, 1) in a 4 x 4 DIB of background pixels (bytes blue, green, red).
  std::vector<uint32_t> dib(16, 0x00FFFFFF);
  // Rows and columns 1 to 3 up to the last ones of the DIB: the 9 green pixels are lost in part if
  // the rectangles come out one pixel short at the right or bottom.
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 4; ++x)
      dib[y * 4 + x] = 0x0000FF00;
  KvGiGDIGeometry::dibToRectangles(canvas.dc(), 0, 0, 4, 4, dib.data(), 4, 4, kBackground);
  EXPECT_EQ(canvas.count(kvddRgb(0, 255, 0)), 9);
  EXPECT_EQ(canvas.at(0, 0), kBackground);

  // The same picture stretched over twice its size.
  DibCanvas larger(16, 16, true, kBackground);
  std::vector<uint32_t> red(16, 0x00FFFFFF);
  // The DIB value 0x00FF0000 is red, while kvddRgb holds red in the low byte, so the count below
  // fails if the channels are not swapped.
  red[0] = 0x00FF0000;
  // The 4 x 4 picture is stretched over 8 x 8 pixels starting at (4, 4), so the first DIB pixel
  // fills columns 4 and 5 of rows 4 and 5.
  KvGiGDIGeometry::dibToRectangles(larger.dc(), 4, 4, 8, 8, red.data(), 4, 4, kBackground);
  EXPECT_EQ(larger.count(kvddRgb(255, 0, 0)), 4) << "one DIB pixel covers 2 x 2 target pixels";
  // The first element of the array lands at the top left, so the DIB's first row is its top one
  // here, unlike the bitmap device's rows.
  EXPECT_EQ(larger.at(4, 4), kvddRgb(255, 0, 0));
}

}  // namespace
