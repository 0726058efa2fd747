// Drawing text allocates per text, not per glyph: glyph outlines are decoded once per font and the glyph path
// reuses its buffers, so that regeneration workers drawing text do not queue on the shared heap. Counted through
// this program's operator new, which the library's own allocations reach on this platform.
#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "GiTestSupport.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/text/KvGiTextStyle.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(size_t size) {
  ++g_allocations;
  if (void* block = std::malloc(size ? size : 1))
    return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace {

// Counts what text turns into and allocates nothing of its own: strokes, triangles and poly-draw glyphs.
class CountingGeometry : public KvGiGeometrySimplifier {
 public:
  void polylineOut(uint32_t, const KvGePoint3d*) override { ++primitives; }
  using KvGiGeometrySimplifier::polylineOut;
  void triangleOut(const int32_t*, const KvGeVector3d*) override { ++primitives; }
  void ttfPolyDrawProc(uint32_t, const KvGePoint3d*, uint32_t, const int32_t*, const uint8_t*,
                       const KvGiFaceData*) override {
    ++primitives;
  }
  // Kept glyph shapes are taken by reference, as the metafiles take them.
  void ttfPolyDrawShapeProc(const KvGiTtfShape&, const KvGeMatrix3d*) override { ++primitives; }
  long primitives = 0;
};

class PolyDrawContext : public KvGiDefaultContext {
 public:
  bool ttfPolyDrawMode() const override { return true; }
};

class Context : public TestDrawContext {
 public:
  PolyDrawContext gi;
  KvGiContext* giContext() const override { return const_cast<PolyDrawContext*>(&gi); }
};

struct Case {
  const char* name;
  bool trueType;
};

// The allocations one text of the given characters makes, drawn after the same text has been drawn once.
long allocationsOfText(CountingGeometry& geometry, const std::wstring& text, const KvGiTextStyle& style) {
  geometry.textProc(KvGePoint3d(), KvGeVector3d(2, 0, 0), KvGeVector3d(0, 2, 0), text.c_str(), -1, false, style);
  const long before = g_allocations.load();
  geometry.textProc(KvGePoint3d(0, 5, 0), KvGeVector3d(2, 0, 0), KvGeVector3d(0, 2, 0), text.c_str(), -1, false, style);
  return g_allocations.load() - before;
}

TEST(TextAllocations, DoNotGrowWithTheGlyphsOfAText) {
  for (const Case& c : {Case{"TrueType in the poly-draw form", true}, Case{"stroke font", false}}) {
    SCOPED_TRACE(c.name);
    KvGiTextStyle style;
    if (c.trueType)
      style.setFont(L"DejaVu Sans", false, false);
    ASSERT_NE(KvGiFont::forStyle(style), nullptr);
    Context context;
    CountingGeometry geometry;
    geometry.setDrawContext(&context);
    const double deviations[5] = {0.01, 0.01, 0.01, 0.01, 0.01};
    geometry.setDeviation(deviations);

    const std::wstring shortText = L"Pump 12a";
    std::wstring longText;
    while (longText.size() < 64)
      longText += shortText;
    const long shortCount = allocationsOfText(geometry, shortText, style);
    const long primitivesBefore = geometry.primitives;
    const long longCount = allocationsOfText(geometry, longText, style);
    ASSERT_GE(geometry.primitives - primitivesBefore, 56) << "every glyph but the spaces was drawn";
    EXPECT_GT(shortCount, 0) << "the counter sees the library's allocations";
    EXPECT_LE(longCount, shortCount) << "eight times the glyphs, no more allocations";
  }
}

}  // namespace
