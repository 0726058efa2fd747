// Speed of the software rasteriser: thin lines in every raster mode, a long polyline, small and large fills, wide
// lines and full clears, each as the median of several timed runs after a warm-up and as a ratio to a plain
// Bresenham loop over the same segments measured in the same run; and the heap allocations of a typical frame.
// Prints one JSON object a line; the last line holds all figures.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "pixels/raster/KvddRasterSurface.h"
#include "pixels/raster/KvddSelfDrawRender.h"
#include "pixels/raster/KvddSelfDrawRenderLine.h"

// Every heap allocation of this program passes through these replacements, so a frame's allocations can be counted.
namespace {
// Counts calls, not bytes, and never goes down, so a reader takes the difference between two
// readings.
size_t gAllocations = 0;
}  // namespace

// A request for zero bytes asks malloc for one, because malloc(0) may return null, which would be
// taken here for exhausted memory and thrown as bad_alloc.
void* operator new(size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, which does the counting, so an array allocation counts once.
void* operator new[](size_t size) { return operator new(size); }
// Counts like the throwing form, but reports failure by returning null.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  ++gAllocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
// All the delete forms end in free because all the new forms above take their memory from malloc;
// change the two sides together. Releases are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

// Both ends are pixels that get drawn, and both must lie on the surface, since plainBresenham
// indexes the buffer without a bounds check.
struct Segment {
  int32_t x0, y0, x1, y1;
};

// One surface and the renders over it, as a draw device holds them.
struct Target {
  // Members are built in the order they are declared, not in the order of this list: the surface
  // must stay before the render made from it, and the render before the line. The buffer must keep
  // its size after the bind, which hands over its raw pointer.
  Target(int32_t width, int32_t height) : pixels(size_t(width) * size_t(height)), render(surface), line(render) {
    kvddBindSurface(surface, pixels.data(), width, height);
    line.beginDraw(nullptr);
    line.setColor(0x00C08040, 0x00C08040);
  }
  std::vector<uint32_t> pixels;
  KvddRasterSurface surface;
  KvddSelfDrawRender render;
  KvddSelfDrawRenderLine line;
};

// The textbook Bresenham loop that every figure is measured against.
void plainBresenham(Target& target, const std::vector<Segment>& segments, uint32_t color) {
  const int32_t width = target.surface.width;
  uint32_t* pixels = target.pixels.data();
  for (const Segment& s : segments) {
    int32_t x = s.x0, y = s.y0;
    // dy is kept negative so that a single error term serves both axes. From (0,0) to (4,2), dx =
    // 4, dy = -2 and err starts at 2; the loop then writes (0,0), (1,1), (2,1), (3,2) and (4,2).
    const int32_t dx = std::abs(s.x1 - s.x0), dy = -std::abs(s.y1 - s.y0);
    const int32_t sx = s.x0 < s.x1 ? 1 : -1, sy = s.y0 < s.y1 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
      pixels[size_t(y) * size_t(width) + size_t(x)] = color;
      // Tested after the write, so the end pixel is included and a segment of zero length still
      // writes one pixel.
      if (x == s.x1 && y == s.y1)
        break;
      // Taken once before either step, so both tests see the same error; when both pass, the move
      // is diagonal.
      const int32_t e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }
}

// Two untimed runs, then nine timed ones; the fifth of the sorted times is the result, so a few
// runs disturbed by the machine do not shift it.
double medianSeconds(const std::function<void()>& run) {
  for (int i = 0; i < 2; ++i)
    run();
  std::vector<double> times;
  for (int i = 0; i < 9; ++i) {
    const auto start = Clock::now();
    run();
    // The clock is read before push_back stores the value, so growth of the vector stays out of
    // the time.
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Picks a direction and a length first, then a start from which both ends fit on the surface. The
// length must stay below both sides, or the range for the start is empty; 1000 fits the 1080 rows
// used here.
std::vector<Segment> randomSegments(std::mt19937& random, size_t count, int32_t minLength, int32_t maxLength,
                                    int32_t width, int32_t height) {
  std::vector<Segment> segments;
  std::uniform_real_distribution<double> angle(0, 2 * 3.141592653589793);
  std::uniform_int_distribution<int32_t> length(minLength, maxLength);
  while (segments.size() < count) {
    const double a = angle(random);
    const int32_t l = length(random);
    const int32_t dx = int32_t(std::lround(std::cos(a) * l)), dy = int32_t(std::lround(std::sin(a) * l));
    // With width 1920, dx = 100 allows starts from 0 to 1819, and dx = -100 allows 100 to 1919.
    std::uniform_int_distribution<int32_t> xs(std::max(0, -dx), std::min(width - 1, width - 1 - dx));
    std::uniform_int_distribution<int32_t> ys(std::max(0, -dy), std::min(height - 1, height - 1 - dy));
    const int32_t x0 = xs(random), y0 = ys(random);
    segments.push_back({x0, y0, x0 + dx, y0 + dy});
  }
  return segments;
}

// Both times cover a whole run over all the primitives; the division by their number happens only
// on printing.
struct Figure {
  std::string name;
  double seconds;
  double baseline;
  size_t primitives;
};

std::vector<Figure> gFigures;

// The count of primitives scales only the nanoseconds; the ratio compares two whole runs and does
// not depend on it.
void report(const std::string& name, size_t primitives, double seconds, double baseline) {
  gFigures.push_back({name, seconds, baseline, primitives});
  std::printf("{\"figure\":\"%s\",\"primitives\":%zu,\"ns_per_primitive\":%.2f,\"ratio_to_bresenham\":%.3f}\n",
              name.c_str(), primitives, seconds * 1e9 / double(primitives), seconds / baseline);
  // Flushed at once, so each figure is visible while the next ones are still being measured.
  std::fflush(stdout);
}

// Times `draw` and the plain loop over `segments` back to back.
void measure(const std::string& name, Target& target, const std::vector<Segment>& segments, size_t primitives,
             const std::function<void()>& draw) {
  // Writes straight into the target's buffer, so the timed drawing starts over the pixels this
  // loop left.
  const double baseline = medianSeconds([&] { plainBresenham(target, segments, 0x00406080); });
  // Lines the render keeps back while it draws count with the run that drew them.
  const double seconds = medianSeconds([&] {
    draw();
    target.render.flushLines();
  });
  report(name, primitives, seconds, baseline);
}

// The name becomes the end of the figure's name; the other fields are what applyMode sets.
struct Mode {
  const char* name;
  KvddRasterMode rop;
  int32_t transparency;
  KvddHighlightStyle style;
  bool antialiased;
};

// The plain copy mode must stay first: thinLines returns to entry 0 when it ends, and the later
// measurements on that target run in it.
const Mode kModes[] = {
    {"copy", KvddRasterMode::kCopy, -1, KvddHighlightStyle::kDashed, false},
    {"xor", KvddRasterMode::kXor, -1, KvddHighlightStyle::kDashed, false},
    {"highlight", KvddRasterMode::kHighlight, -1, KvddHighlightStyle::kDashed, false},
    {"highlight_xor", KvddRasterMode::kHighlightXor, -1, KvddHighlightStyle::kDashed, false},
    {"highlight_triple", KvddRasterMode::kHighlight, -1, KvddHighlightStyle::kTripleDashed, false},
    {"translucent", KvddRasterMode::kCopy, 128, KvddHighlightStyle::kDashed, false},
    {"antialiased", KvddRasterMode::kCopy, -1, KvddHighlightStyle::kDashed, true},
};

// Sets every field of the mode, so nothing of the previous one remains. The writers are selected
// last, once all the settings are in place.
void applyMode(Target& target, const Mode& mode) {
  target.line.setRop2(mode.rop);
  target.line.setTransparency(mode.transparency);
  target.line.setHighlightStyle(mode.style);
  kvddSetAntialiasing(target.surface, mode.antialiased);
  kvddSelectWriters(target.surface);
}

void thinLines(Target& target, std::mt19937& random) {
  struct Length {
    const char* name;
    int32_t min, max;
    size_t count;
  };
  // The counts fall as the lengths rise, so the runs stay of comparable size: 40,000 lines of 10
  // to 100 and 2,000 lines of 1000 both add up to roughly two million pixels of length.
  const Length lengths[] = {{"1-2", 1, 2, 200000}, {"10-100", 10, 100, 40000}, {"1000", 1000, 1000, 2000}};
  for (const Length& length : lengths) {
    // Made once per length and shared by all the modes, so their figures differ by mode and not by
    // the lines drawn.
    const auto segments =
        randomSegments(random, length.count, length.min, length.max, target.surface.width, target.surface.height);
    for (const Mode& mode : kModes) {
      applyMode(target, mode);
      measure(std::string("thin_lines_") + length.name + "_" + mode.name, target, segments, segments.size(), [&] {
        for (const Segment& s : segments)
          target.line.drawLine(s.x0, s.y0, s.x1, s.y1);
      });
    }
  }
  applyMode(target, kModes[0]);
}

// A random walk from the middle of the 1920x1080 surface, clamped to its edges. Two neighbouring
// points can coincide, which gives a segment of zero length.
void longPolyline(Target& target, std::mt19937& random) {
  std::vector<KvddPoint> points{{960, 540}};
  std::uniform_int_distribution<int32_t> step(-12, 12);
  while (points.size() < 200000) {
    const KvddPoint last = points.back();
    points.push_back({std::clamp(last.x + step(random), 0, target.surface.width - 1),
                      std::clamp(last.y + step(random), 0, target.surface.height - 1)});
  }
  std::vector<Segment> segments;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    segments.push_back({points[i].x, points[i].y, points[i + 1].x, points[i + 1].y});
  // Counts as one primitive, so its nanoseconds are for the whole polyline of 199,999 segments.
  measure("long_polyline_200k", target, segments, 1,
          [&] { target.line.drawPolyline(std::span<const KvddPoint>(points)); });
}

void fills(Target& target, std::mt19937& random) {
  // The margins leave room for the offsets: a corner at x = 10 can move to 4 at the least, and one
  // at width - 20 to width - 14 at the most, so the outlines need no clamping.
  std::uniform_int_distribution<int32_t> x(10, target.surface.width - 20), y(10, target.surface.height - 20);
  std::uniform_int_distribution<int32_t> offset(-6, 6);
  std::vector<std::array<KvddPoint, 3>> triangles;
  std::vector<Segment> edges;
  while (triangles.size() < 100000) {
    const KvddPoint a{x(random), y(random)};
    std::array<KvddPoint, 3> t{a, KvddPoint{a.x + offset(random), a.y + offset(random)},
                               KvddPoint{a.x + offset(random), a.y + offset(random)}};
    triangles.push_back(t);
    // The remainder closes the outline with the edge from corner 2 back to corner 0. The ratio of
    // a fill is therefore against drawing its outline, not its area.
    for (int i = 0; i < 3; ++i)
      edges.push_back({t[i].x, t[i].y, t[(i + 1) % 3].x, t[(i + 1) % 3].y});
  }
  measure("fill_small_triangles", target, edges, triangles.size(), [&] {
    for (const auto& t : triangles)
      target.line.fillPolygon(std::span<const KvddPoint>(t.data(), 3));
  });

  std::vector<std::vector<KvddPointD>> large;
  std::vector<Segment> largeEdges;
  std::uniform_real_distribution<double> jitter(-40, 40);
  // Twelve corners, 30 degrees apart, on a circle of radius 500, each moved by up to 40 in x and
  // y.
  for (int i = 0; i < 50; ++i) {
    std::vector<KvddPointD> polygon;
    for (int k = 0; k < 12; ++k) {
      const double a = k * 2 * 3.141592653589793 / 12;
      polygon.push_back({960 + 500 * std::cos(a) + jitter(random), 540 + 500 * std::sin(a) + jitter(random)});
    }
    for (size_t k = 0; k < polygon.size(); ++k) {
      const KvddPointD p = polygon[k], q = polygon[(k + 1) % polygon.size()];
      // A corner can leave the surface: 540 + 500 + 40 is 1080, one past the last row. Only the
      // plain loop's outline is clamped, as it does not check bounds; the fill gets the corners as
      // they are.
      auto clampX = [&](double v) { return std::clamp(int32_t(std::lround(v)), 0, target.surface.width - 1); };
      auto clampY = [&](double v) { return std::clamp(int32_t(std::lround(v)), 0, target.surface.height - 1); };
      largeEdges.push_back({clampX(p.x), clampY(p.y), clampX(q.x), clampY(q.y)});
    }
    large.push_back(std::move(polygon));
  }
  measure("fill_large_polygons", target, largeEdges, large.size(), [&] {
    for (const auto& polygon : large)
      target.line.fillPolygon(std::span<const KvddPointD>(polygon));
  });
}

// The baseline draws the same segments one pixel wide at every weight, so the ratio also reflects
// the additional pixels of a wider line.
void wideLines(Target& target, std::mt19937& random) {
  const auto segments = randomSegments(random, 10000, 10, 100, target.surface.width, target.surface.height);
  for (int32_t weight : {2, 5, 10, 50}) {
    target.line.setLineWeight(weight);
    measure("wide_lines_weight_" + std::to_string(weight), target, segments, segments.size(), [&] {
      for (const Segment& s : segments)
        target.line.drawLine(s.x0, s.y0, s.x1, s.y1);
    });
  }
  target.line.setLineWeight(0);
}

// Uses a target of its own because the sizes differ, and calls no applyMode, so the fill runs in
// the state a new target starts with.
void clear(int32_t width, int32_t height) {
  Target target(width, height);
  // A clear fills the same pixels as one horizontal segment per row.
  std::vector<Segment> rows;
  for (int32_t y = 0; y < height; ++y)
    rows.push_back({0, y, width - 1, y});
  measure("clear_" + std::to_string(width) + "x" + std::to_string(height), target, rows, 1,
          [&] { target.line.fillRect(0, 0, width, height); });
}

// A frame of typical primitives: nothing of it should reach the heap.
size_t allocationsPerFrame(Target& target) {
  // Both shapes are built before the counter is read, so their own allocations stay out of the
  // result.
  std::vector<KvddPoint> polyline;
  std::vector<KvddPointD> polygon;
  for (int i = 0; i < 400; ++i) {
    polyline.push_back({100 + (i * 37) % 900, 100 + (i * 53) % 700});
    polygon.push_back({500 + 300 * std::cos(i * 0.0157), 500 + 300 * std::sin(i * 0.0157)});
  }
  // Splits the polyline's points into three polygons; the counts must add up to its 400 points.
  const int32_t counts[] = {100, 150, 150};
  auto frame = [&] {
    target.line.pushClipRect(10, 10, 1900, 1000);
    for (const Mode& mode : kModes) {
      applyMode(target, mode);
      for (int i = 0; i < 100; ++i)
        target.line.drawLine(i, 0, 1000 - i, 900);
      target.line.drawPolyline(std::span<const KvddPoint>(polyline));
      target.line.fillPolygon(std::span<const KvddPointD>(polygon));
      target.line.fillPolyPolygon(std::span<const KvddPoint>(polyline), counts);
      target.line.fillTriangle(10, 10, 300, 40, 120, 500);
      target.line.fillRect(5, 5, 300, 200);
      // Set back to 0 below, so the next mode starts with thin lines again.
      target.line.setLineWeight(5);
      target.line.drawPolyline(std::span<const KvddPoint>(polyline.data(), 50));
      target.line.setLineWeight(0);
    }
    target.line.popClip();
  };
  // An uncounted first frame lets buffers that grow once and are kept reach their size; the second
  // shows what every further frame would cost.
  frame();
  const size_t before = gAllocations;
  frame();
  return gAllocations - before;
}

}  // namespace

int main() {
  // The fixed seed repeats the same shapes on every run with the same library. The measurements
  // share this generator, so adding, removing or reordering one changes the shapes of those after
  // it.
  std::mt19937 random(1234);
  Target target(1920, 1080);
  thinLines(target, random);
  longPolyline(target, random);
  fills(target, random);
  wideLines(target, random);
  clear(1920, 1080);
  clear(3840, 2160);
  const size_t allocations = allocationsPerFrame(target);
  std::printf("{\"figure\":\"allocations_per_frame\",\"count\":%zu}\n", allocations);

  // Every entry ends in a comma, which is valid only because the allocation count always follows
  // as the last field.
  std::string all = "{\"single_threaded\":true,\"figures\":{";
  for (const Figure& f : gFigures) {
    char entry[256];
    std::snprintf(entry, sizeof entry, "\"%s\":{\"ns_per_primitive\":%.2f,\"ratio_to_bresenham\":%.3f},",
                  f.name.c_str(), f.seconds * 1e9 / double(f.primitives), f.seconds / f.baseline);
    all += entry;
  }
  all += "\"allocations_per_frame\":" + std::to_string(allocations) + "}}";
  std::printf("%s\n", all.c_str());
  return 0;
}
