// What the device-pixel face does for an output that implements only its pixel forms: floating pixels rounded ties
// to even, traits set in one order, a direct polyline drawn with its own traits, glyph outlines filled as contours.
#include "pixels/render/KvddPixelOutput2d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"

namespace {

// Writes each call as a line: its name and its pixels, or its value.
class PixelLog final : public KvddPixelOutput2d {
 public:
  // Holds the logged calls in order, so one comparison with the expected list checks the values,
  // the order and that no other logged call was made.
  std::vector<std::string> calls;

  void setColor(const KvCmEntityColor& color) override {
    calls.push_back("color " + std::to_string(color.colorIndex()));
  }
  void setLineWeight(KvGiLineWeight lineWeight) override {
    calls.push_back("lineweight " + std::to_string(int(lineWeight)));
  }
  void setTransparency(const KvCmTransparency& transparency) override {
    calls.push_back("transparency " + std::to_string(transparency.alpha()));
  }
  // An override hides the base class's other overloads of its name. The using declarations below
  // bring the floating forms back; without them a span of KvddPointD would find no matching
  // function on a PixelLog.
  void polyline(std::span<const KvddPoint> points) override { log("polyline", points); }
  void polygon(std::span<const KvddPoint> points) override { log("polygon", points); }
  void points(std::span<const KvddPoint> points) override { log("points", points); }
  void segments(std::span<const KvddPoint> points) override { log("segments", points); }
  // The log line carries the number of contours after the slash, not the counts themselves.
  void polyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) override {
    log("polypolygon/" + std::to_string(counts.size()), points);
  }
  using KvddPixelOutput2d::points;
  using KvddPixelOutput2d::polygon;
  using KvddPixelOutput2d::polyline;
  using KvddPixelOutput2d::segments;

 private:
  void log(const std::string& what, std::span<const KvddPoint> points) {
    std::string line = what;
    for (const KvddPoint& p : points)
      line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    calls.push_back(line);
  }
};

TEST(PixelOutput, FloatingPixelsReachThePixelFormsRoundedTiesToEven) {
  PixelLog output;
  // Ties go to the even neighbour: 0.5 becomes 0, 1.5 and 2.5 both become 2, -1.5 and -2.5 both
  // become -2, and -0.5 becomes 0. Rounding halves up would give 1 and 3 for 0.5 and 2.5. The
  // values 3.49 and 7.51 are no ties and go to the nearest, 3 and 8.
  const KvddPointD halves[4] = {{0.5, 1.5}, {2.5, -0.5}, {-1.5, 3.49}, {7.51, -2.5}};
  output.polyline(std::span<const KvddPointD>(halves));
  output.polygon(std::span<const KvddPointD>(halves, 3));
  output.points(std::span<const KvddPointD>(halves, 1));
  output.segments(std::span<const KvddPointD>(halves));
  // Empty floating calls draw nothing, as a single point does not make a segment.
  output.polyline(std::span<const KvddPointD>());
  output.polygon(std::span<const KvddPointD>());
  output.points(std::span<const KvddPointD>());
  output.segments(std::span<const KvddPointD>(halves, 1));
  EXPECT_EQ(output.calls, (std::vector<std::string>{
                              "polyline 0,2 2,0 -2,3 8,-2",
                              "polygon 0,2 2,0 -2,3",
                              "points 0,2",
                              "segments 0,2 2,0 -2,3 8,-2",
                          }));
}

TEST(PixelOutput, TraitsDirectPolylinesAndGlyphOutlinesGoThroughThePlainCalls) {
  PixelLog output;
  KvGiSubEntityTraitsData traits;
  traits.setTrueColor(KvCmEntityColor::fromIndex(3));
  traits.setLineWeight(KvGiLineWeight::k050);
  traits.setTransparency(KvCmTransparency(128));
  output.setTraits(traits);
  const KvddPoint line[2] = {{1, 1}, {4, 1}};
  // A direct polyline sets the lineweight first and the colour second, the reverse of setTraits.
  // Neither is set back afterwards: the glyph call follows in the log with no trait between, so a
  // caller that needs the earlier traits must set them again.
  output.directPolyline(line, KvCmEntityColor::fromIndex(5), KvGiLineWeight::k020);
  const KvddPoint glyph[7] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {3, 3}, {6, 3}, {6, 6}};
  const int32_t contours[2] = {4, -3};
  // Seven points in contours of four and three go out as a single polyPolygon call, with the
  // points unchanged and in order.
  output.textPolyPolygon(glyph, contours);
  EXPECT_EQ(output.calls, (std::vector<std::string>{
                              "color 3",
                              "lineweight 50",
                              "transparency 128",
                              "lineweight 20",
                              "color 5",
                              "polyline 1,1 4,1",
                              "polypolygon/2 0,0 9,0 9,9 0,9 3,3 6,3 6,6",
                          }));
  // PixelLog overrides none of these three, so the answers are the base class's defaults.
  EXPECT_FALSE(output.isHighlighted()) << "an output without highlighting is never highlighted";
  EXPECT_TRUE(output.drawsDeviceText());
  EXPECT_FALSE(output.refusesRaster());
}

}  // namespace
