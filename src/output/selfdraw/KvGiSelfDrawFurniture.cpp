// The viewport furniture of a classic window: tiled-viewport borders with the active mark, splitter handles and the
// crossings of interior borders, paper-space viewport outlines, the special-mode frames and the tracking splitters.
// Every drawing here keeps the geometry's output colour and pen width as it found them.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "output/base/KvGiOutputQueries.h"
#include "output/selfdraw/KvGiSelfDrawGeometry.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

namespace {

constexpr KvddColor kSplitterBorderColor = 0x444444;
constexpr KvddColor kActiveFrameColor = 0xBF640A;
constexpr KvddColor kCompareFrameColor = 0xFF7F00;
constexpr KvddColor kModelSpaceFrameColor = 0xFFC285;
constexpr KvddColor kCrossingDark = 0x343434;
constexpr KvddColor kCrossingLight = 0x505050;
constexpr int32_t kBorderWidth = 3;
constexpr int32_t kSplitterBorderWidth = 5;
constexpr int32_t kActiveFrameWidth = 3;
constexpr int32_t kActiveFrameInset = 5;
constexpr int32_t kCompareFrameWidth = 8;
constexpr int32_t kModelSpaceFrameWidth = 18;
constexpr int16_t kModelSpaceShown = 1;

// Gives null for a view that does not implement these queries; the three helpers below then answer
// false.
const KvGiOutputViewQueries* viewQueries(const KvGsViewImpl& view) {
  return dynamic_cast<const KvGiOutputViewQueries*>(&view);
}
bool isActive(const KvGsViewImpl& view) {
  const auto* q = viewQueries(view);
  return q && q->isActive();
}
bool splitterBoxVisible(const KvGsViewImpl& view) {
  const auto* q = viewQueries(view);
  return q && q->isViewportSplitterBoxVisible();
}
bool isOverallView(const KvGsViewImpl& view) {
  const auto* q = viewQueries(view);
  return q && q->isOverallView();
}

// Puts the output colour and pen width back when a piece of furniture is done.
class KeptPen {
 public:
  // Held as a local in a drawing method, so that early returns restore the pen as well. Restoring
  // goes through the geometry's setters, which keeps its own state and the render's in step.
  explicit KeptPen(KvGiSelfDrawGeometry& geometry)
      : m_geometry(geometry), m_color(geometry.outputColor()), m_width(geometry.penWidth()) {}
  ~KeptPen() {
    m_geometry.setOutputColor(m_color);
    m_geometry.setPenWidth(m_width);
  }

 private:
  KvGiSelfDrawGeometry& m_geometry;
  KvddColor m_color;
  int32_t m_width;
};

}  // namespace

int32_t KvGiSelfDrawGeometry::deviceWidth() const { return m_outputDevice ? m_outputDevice->width() : 0; }
int32_t KvGiSelfDrawGeometry::deviceHeight() const { return m_outputDevice ? m_outputDevice->height() : 0; }

void KvGiSelfDrawGeometry::drawClosedRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const KvddPoint loop[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  m_render->drawPolyline(std::span<const KvddPoint>(loop));
}

// Leaves its colour and pen width set, so the calling method has to hold a KeptPen.
void KvGiSelfDrawGeometry::drawRectOutline(const KvddRect& rect, int32_t penWidth, KvddColor color) {
  if (!m_render)
    return;
  setOutputColor(color);
  setPenWidth(penWidth);
  drawClosedRect(rect.left, rect.top, rect.right, rect.bottom);
}

void KvGiSelfDrawGeometry::drawViewportFrame(KvGsViewImpl* view, bool paperSpace) {
  if (!view || !m_render)
    return;
  KeptPen kept(*this);
  if (paperSpace)
    drawPaperFrame(*view);
  else
    drawTiledFrame(*view);
  // The frame that marks a layout shown while the host works in its model space.
  const KvGiContext* context = view->userGiContext();
  const void* database = context ? context->database() : nullptr;
  // The host may leave this query unset, in which case no such frame is drawn.
  const auto databaseMode = kvgiOutputHostSettings().databaseMode;
  if (databaseMode && databaseMode(database) == kModelSpaceShown && isOverallView(*view)) {
    const KvGsDCRect r = view->screenRect();
    drawRectOutline({r.m_min.x, r.m_min.y, r.m_max.x, r.m_max.y}, kModelSpaceFrameWidth, kModelSpaceFrameColor);
  }
}

void KvGiSelfDrawGeometry::drawTiledFrame(KvGsViewImpl& view) {
  const KvGsDCRect& r = viewScreenRect();
  // Lower-left and upper-right corners; device rows grow downwards.
  int32_t x0 = r.m_min.x, y0 = r.m_max.y, x1 = r.m_max.x, y1 = r.m_min.y;
  const bool splitter = splitterBoxVisible(view);
  // A device with a single view gets no border; the active mark further down does not depend on
  // this count.
  if (view.baseDevice() && view.baseDevice()->numViews() > 1) {
    // A right edge equal to the device width lies one past the last pixel: in a device 800 wide,
    // 800 becomes 799. The bottom edge is treated the same way.
    if (x1 == deviceWidth())
      --x1;
    if (y0 == deviceHeight())
      --y0;
    setPenWidth(splitter ? kSplitterBorderWidth : kBorderWidth);
    setOutputColor(splitter ? kSplitterBorderColor : foregroundColor());
    drawClosedRect(x0, y0, x1, y1);
  }
  if (isActive(view)) {
    setPenWidth(kActiveFrameWidth);
    setOutputColor(kActiveFrameColor);
    // The mark lies 5 pixels inside the border on each side; y0 is the bottom row and so moves up,
    // while y1 moves down.
    drawClosedRect(x0 + kActiveFrameInset, y0 - kActiveFrameInset, x1 - kActiveFrameInset, y1 + kActiveFrameInset);
  }
  if (splitter) {
    drawSplitterHandles(r);
    drawCrossings();
  }
  if (m_compareDrawBorder && device()) {
    // The compare frame runs round the whole device here, not round this view.
    KvGsDCRect size;
    device()->getSize(size);
    drawRectOutline({size.m_min.x, size.m_min.y, size.m_max.x, size.m_max.y}, kCompareFrameWidth, kCompareFrameColor);
  }
}

void KvGiSelfDrawGeometry::drawPaperFrame(KvGsViewImpl& view) {
  if (!isOverallView(view)) {
    if (!view.isViewportBorderVisible() && !isActive(view))
      return;
    std::vector<int> counts;
    std::vector<KvGePoint2d> points;
    view.viewportClipRegion(counts, points);
    uint32_t color = 0;
    int unusedWidth = 0;
    // The width handed back is not used; the pen width follows from the viewport's state below.
    view.getViewportBorderProperties(color, unusedWidth);
    // Getting this far takes a visible border or an active view. Both together give a pen of 3
    // pixels, one alone gives 1.
    const bool thick = view.isViewportBorderVisible() && isActive(view);
    setOutputColor(color);
    setPenWidth(thick ? kBorderWidth : 1);
    if (counts.empty()) {
      const KvGsDCRect& r = viewScreenRect();
      const int32_t w = deviceWidth(), h = deviceHeight();
      // Without clip loops the screen rectangle is the outline. It is skipped when it lies wholly
      // off the device, and also when it surrounds the device on all four sides, since none of its
      // edges could then be seen.
      const bool outside = r.m_max.x < 0 || r.m_min.x > w || r.m_max.y < 0 || r.m_min.y > h;
      const bool enclosing = r.m_min.x < 0 && r.m_max.x > w && r.m_min.y < 0 && r.m_max.y > h;
      if (!outside && !enclosing)
        drawClosedRect(r.m_min.x, r.m_max.y, r.m_max.x, r.m_min.y);
      return;
    }
    std::vector<KvddPoint> pixels;
    pixels.reserve(points.size());
    for (const KvGePoint2d& p : points)
      pixels.push_back({kvddRound(p.x), kvddRound(p.y)});
    // A single loop is drawn with the points as they come; no closing point is added here.
    if (counts.size() == 1) {
      m_render->drawPolyline(std::span<const KvddPoint>(pixels));
      return;
    }
    size_t start = 0;
    for (int count : counts) {
      // A loop's count may be negative, and its size is the absolute value.
      const size_t n = size_t(std::abs(count));
      // Stops at a loop that claims more points than are left, which would otherwise read past the
      // buffer.
      if (start + n > pixels.size())
        break;
      m_render->drawPolygonOutline(std::span<const KvddPoint>(pixels.data() + start, n), true);
      start += n;
    }
    return;
  }
  // Reached only by the overall view, which has no outline of its own and can carry just the
  // compare frame.
  if (m_compareDrawBorder) {
    const KvGsDCRect r = view.screenRect();
    drawRectOutline({r.m_min.x, r.m_min.y, r.m_max.x, r.m_max.y}, kCompareFrameWidth, kCompareFrameColor);
  }
}

// Draws a small plus and a separate stroke across the border, leading away from (x, y). With x = 0
// and d = +1 the plus spans columns 15 to 19 about 17 and the stroke, in the background colour,
// stands at 35; d = -1 mirrors both to the other side.
void KvGiSelfDrawGeometry::drawHandle(int32_t x, int32_t y, int32_t d, bool vertical) {
  // A horizontal handle; the vertical one is the same with x and y exchanged.
  auto line = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    if (vertical)
      m_render->drawLine(x + ay, y + ax, x + by, y + bx);
    else
      m_render->drawLine(x + ax, y + ay, x + bx, y + by);
  };
  setOutputColor(foregroundColor());
  line(15 * d, 0, 19 * d, 0);
  line(17 * d, -2, 17 * d, 2);
  setOutputColor(backgroundColor());
  line(35 * d, -2, 35 * d, 2);
}

void KvGiSelfDrawGeometry::drawSplitterHandles(const KvGsDCRect& r) {
  const int32_t x0 = r.m_min.x, y0 = r.m_max.y, x1 = r.m_max.x, y1 = r.m_min.y;
  const int32_t w = deviceWidth(), h = deviceHeight();
  // setPenWidth() turns a width of 0 into a render line weight of 1.
  setPenWidth(0);
  for (const int32_t y : {y0, y1}) {
    // Only a border inside the device carries handles, and only at an end that reaches the
    // device's edge. In a device of 800 by 600, a border at y = 300 that starts at x = 0 gets one
    // there, while an edge at y = 600 gets none.
    if (1 < y && y < h - 1) {
      if (x0 < 2)
        drawHandle(x0, y, +1, false);
      if (x1 >= w - 1)
        drawHandle(x1, y, -1, false);
    }
  }
  for (const int32_t x : {x1, x0}) {
    if (1 < x && x < w - 1) {
      if (y1 < 2)
        drawHandle(x, y1, +1, true);
      if (y0 >= h - 1)
        drawHandle(x, y0, -1, true);
    }
  }
}

// The crossings are worked out once and kept until resetBorderInfo(). All borders must therefore
// be added before the first drawing that follows a reset.
void KvGiSelfDrawGeometry::drawCrossings() {
  setPenWidth(0);
  if (!m_crossingsValid) {
    for (const auto& [y, xa, xb] : m_horizontalBorders) {
      for (const auto& [x, ya, yb] : m_verticalBorders) {
        // The vertical border has to span the row and stand at one end of the horizontal one. A
        // horizontal border at y = 300 from 0 to 400 and a vertical one at x = 400 from 0 to 600
        // meet at (400, 300).
        if (ya <= y && y <= yb && (x == xa || x == xb)) {
          const KvddPoint point{x, y};
          // Neighbouring viewports share corners, so the same point can turn up several times and
          // must be kept once.
          if (std::find(m_crossings.begin(), m_crossings.end(), point) == m_crossings.end())
            m_crossings.push_back(point);
        }
      }
    }
    m_crossingsValid = true;
  }
  for (const KvddPoint& c : m_crossings) {
    const KvddPoint dark[3] = {{c.x - 2, c.y + 2}, {c.x + 2, c.y + 2}, {c.x + 2, c.y - 2}};
    // Together the two paths outline a square 5 pixels wide, dark at the bottom and right, light
    // at the left and top. The light one is drawn second and so wins where they meet.
    const KvddPoint light[3] = {{c.x - 2, c.y + 2}, {c.x - 2, c.y - 2}, {c.x + 2, c.y - 2}};
    setOutputColor(kCrossingDark);
    m_render->drawPolyline(std::span<const KvddPoint>(dark));
    setOutputColor(kCrossingLight);
    m_render->drawPolyline(std::span<const KvddPoint>(light));
  }
}

void KvGiSelfDrawGeometry::addViewportBorderInfo(KvGsViewImpl* view) {
  if (!view)
    return;
  const KvGsDCRect r = view->screenRect();
  KvGsDCRect size;
  if (view->baseDevice())
    view->baseDevice()->getSize(size);
  // The absolute value is taken because a rectangle whose corners run the other way has a negative
  // extent.
  const int32_t w = int32_t(std::llabs(size.width())), h = int32_t(std::llabs(size.height()));
  // Edges on the device's margin are no splitters and are left out. A view from x = 0 to 400 in a
  // device 800 wide adds only the vertical border at 400.
  for (const int32_t y : {r.m_min.y, r.m_max.y})
    if (y != 0 && y != h)
      m_horizontalBorders.insert({y, r.m_min.x, r.m_max.x});
  for (const int32_t x : {r.m_min.x, r.m_max.x})
    if (x != 0 && x != w)
      m_verticalBorders.insert({x, r.m_min.y, r.m_max.y});
}

// The crossings are derived from the borders, so they and their valid flag have to go with them.
void KvGiSelfDrawGeometry::resetBorderInfo() {
  m_horizontalBorders.clear();
  m_verticalBorders.clear();
  m_crossings.clear();
  m_crossingsValid = false;
}

void KvGiSelfDrawGeometry::drawTrackingSplitter(const KvddRect& rect, KvddColor color, bool thick) {
  // A left side beyond the right marks an empty rectangle, so the form with two rectangles can be
  // given just one to draw.
  if (rect.left > rect.right || !m_render)
    return;
  KeptPen kept(*this);
  const int32_t width = rect.right - rect.left;
  const int32_t height = rect.bottom - rect.top;
  if (thick) {
    setOutputColor(color);
    // A bar 5 pixels across that stays 3 pixels clear of each end: left 100 and right 300 fill
    // columns 103 to 297. A rectangle that measures 4 in neither direction draws nothing in the
    // thick form.
    if (height == 4)
      m_render->fillRect(rect.left + 3, rect.top, width - 5, 5);
    else if (width == 4)
      m_render->fillRect(rect.left, rect.top + 3, 5, height - 5);
    return;
  }
  // The thin form takes the foreground colour; the colour argument serves the thick form alone.
  setPenWidth(kSplitterBorderWidth);
  setOutputColor(foregroundColor());
  const KvddPoint loop[5] = {{rect.right, rect.bottom},
                             {rect.left, rect.bottom},
                             {rect.left, rect.top},
                             {rect.right, rect.top},
                             {rect.right, rect.bottom}};
  m_render->drawPolyline(std::span<const KvddPoint>(loop));
}

void KvGiSelfDrawGeometry::drawTrackingSplitter(const KvddRect& first, const KvddRect& second, KvddColor color,
                                                bool thick) {
  drawTrackingSplitter(first, color, thick);
  drawTrackingSplitter(second, color, thick);
}
