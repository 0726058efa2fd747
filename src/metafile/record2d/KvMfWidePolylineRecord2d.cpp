#include "metafile/record2d/KvMfWidePolylineRecord2d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "pixels/render/KvddPixelOutput2d.h"
#include "metafile/base/KvMfTransformSet2d.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "metafile/select/KvMfGeoRecordSelector.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint32_t kFilledFlag = 0x1;
constexpr uint32_t kClosedFlag = 0x2;

KvddPointD offset(const KvddPointD& p, double length, double angle) {
  return {p.x + length * std::cos(angle), p.y + length * std::sin(angle)};
}

// Walks the polyline in pixels: each segment becomes a quad between its start edge and its end edge, which are
// the mitre of a join or square ends.
class OutlineBuilder {
 public:
  OutlineBuilder(const KvMfCWPLineRecord2d& record, CWPLinePlayer& player, const KvMfTransformSet2d& set)
      : m_v(record.vertices), m_player(player), m_t(set.active()), m_closed(record.closed) {
    const KvddPointD h = m_t.vectorToPixel(record.halfWidth);
    m_w = std::hypot(h.x, h.y);
  }

  void run() {
    const size_t n = m_v.size();
    if (n < 2)
      return;
    if (m_closed) {
      // The start is the join with the closing segment.
      const Edge start = join(n - 1, 0, 1);
      m_start = start.corners;
      m_squareStart = start.square ? true : false;
      if (start.square)
        m_start = squareEdge(0, angleOf(0, 1));
      m_closingEnd = start.square ? squareEdge(0, angleOf(n - 1, 0)) : start.corners;
    } else {
      if (n == 2 && isSame(0, 1)) {
        const KvddPointD p = pixel(0);
        const KvddPointD corners[4] = {p, p, p, p};
        m_player.takeQuad(corners, true);
        return;
      }
      m_start = squareEdge(0, angleOf(0, 1));
      m_squareStart = true;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
      if (!inner(i - 1, i, i + 1))
        return;
    }
    if (m_closed) {
      if (!inner(n - 2, n - 1, 0))
        return;
      emit(m_closingEnd);
      return;
    }
    if (isSame(n - 2, n - 1))
      return;
    emit(squareEdge(n - 1, angleOf(n - 2, n - 1)));
  }

 private:
  struct Corners {
    KvddPointD left;
    KvddPointD right;
  };
  struct Edge {
    Corners corners;
    bool square;
  };

  KvddPointD pixel(size_t i) const { return m_t.toPixel(m_v[i]); }
  bool isSame(size_t i, size_t j) const { return m_v[i].isEqualTo(m_v[j]); }
  double angleOf(size_t i, size_t j) const {
    const KvddPointD d = m_t.vectorToPixel(m_v[j] - m_v[i]);
    return std::atan2(d.y, d.x);
  }
  Corners squareEdge(size_t i, double angle) const {
    const KvddPointD p = pixel(i);
    return {offset(p, m_w, angle + kPi / 2), offset(p, -m_w, angle + kPi / 2)};
  }
  // The join at vertex i between the segments (prev, i) and (i, next): a mitre when the turn allows it.
  Edge join(size_t prev, size_t i, size_t next) const {
    const double a = angleOf(prev, i);
    const double b = angleOf(i, next);
    double t = a - b + kPi;
    if (t < 0.0)
      t += 2 * kPi;
    else if (t > 2 * kPi)
      t -= 2 * kPi;
    if (!isSame(prev, i) && !isSame(i, next) && t >= kPi / 6 && t <= 11 * kPi / 6) {
      const KvddPointD p = pixel(i);
      const double length = m_w / std::sin(t / 2);
      return {{offset(p, -length, a - t / 2), offset(p, length, a - t / 2)}, false};
    }
    return {squareEdge(i, a), true};
  }
  bool inner(size_t prev, size_t i, size_t next) {
    const Edge edge = join(prev, i, next);
    if (!edge.square)
      return emit(edge.corners) && (m_start = edge.corners, m_squareStart = false, true);
    if (!emit(edge.corners))
      return false;
    m_start = squareEdge(i, angleOf(i, next));
    m_squareStart = true;
    return true;
  }
  bool emit(const Corners& end) {
    const KvddPointD corners[4] = {m_start.left, end.left, end.right, m_start.right};
    return m_player.takeQuad(corners, m_squareStart);
  }

  const std::vector<KvGePoint3d>& m_v;
  CWPLinePlayer& m_player;
  const KvMfTransOpt2d::KvMfPlayerTrans& m_t;
  bool m_closed;
  double m_w = 0.0;
  Corners m_start;
  bool m_squareStart = true;
  Corners m_closingEnd;
};

class CWPLinePlayerFill final : public CWPLinePlayer {
 public:
  explicit CWPLinePlayerFill(KvddPixelOutput2d& output) : m_output(output) {}
  bool takeQuad(const KvddPointD corners[4], bool) override {
    m_output.polygon(std::span<const KvddPointD>(corners, 4));
    return true;
  }

 private:
  KvddPixelOutput2d& m_output;
};

// The lines of an unfilled band: the quad outlines, without the mitre edge a quad shares with the one before it;
// with an extrusion (its offset in pixels) also the extrusion edges and the offset copy of the outline. The
// wireframe player draws each line, the select player tests it.
class CWPLinePlayerExtrusionMesh : public CWPLinePlayer {
 public:
  CWPLinePlayerExtrusionMesh(bool hasExtrusion, KvddPointD extrusion)
      : m_hasExtrusion(hasExtrusion), m_extrusion(extrusion) {}

  // A polyline of pixel doubles; false ends the lines of the quad.
  virtual bool line(int32_t count, const KvddPointD* points) = 0;

  // False when a line ended the quad.
  bool quadLines(const KvddPointD c[4], bool squareStart) {
    KvddPointD outline[5];
    int32_t count = 0;
    if (squareStart) {
      outline[0] = c[0], outline[1] = c[1], outline[2] = c[2], outline[3] = c[3], outline[4] = c[0];
      count = 5;
    } else {
      outline[0] = c[0], outline[1] = c[1], outline[2] = c[2], outline[3] = c[3];
      count = 4;
    }
    if (!line(count, outline))
      return false;
    if (!m_hasExtrusion)
      return true;
    for (int32_t i = squareStart ? 0 : 1; i < 4; ++i) {
      const KvddPointD edge[2] = {c[i], shifted(c[i])};
      if (!line(2, edge))
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
      outline[i] = shifted(outline[i]);
    return line(count, outline);
  }

  KvddPointD shifted(const KvddPointD& p) const { return {p.x + m_extrusion.x, p.y + m_extrusion.y}; }
  bool hasExtrusion() const { return m_hasExtrusion; }

 private:
  bool m_hasExtrusion;
  KvddPointD m_extrusion;
};

// The extrusion offset of an unfilled band in pixels; none when it rounds to no pixel.
bool extrusionOffset(const KvMfCWPLineRecord2d& record, const KvMfTransformSet2d& set, KvddPointD& offset) {
  offset = {};
  if (record.filled || record.extrusion.isZeroLength())
    return false;
  offset = set.active().vectorToPixel(record.extrusion);
  return kvMfRoundPixel(offset.x) != 0 || kvMfRoundPixel(offset.y) != 0;
}

class CWPLinePlayerWireframe final : public CWPLinePlayerExtrusionMesh {
 public:
  CWPLinePlayerWireframe(KvddPixelOutput2d& output, bool hasExtrusion, KvddPointD extrusion)
      : CWPLinePlayerExtrusionMesh(hasExtrusion, extrusion), m_output(output) {}

  bool takeQuad(const KvddPointD c[4], bool squareStart) override {
    quadLines(c, squareStart);
    return true;
  }
  bool line(int32_t count, const KvddPointD* points) override {
    m_output.polyline(std::span(points, size_t(count)));
    return true;
  }

 private:
  KvddPixelOutput2d& m_output;
};

// The thin band's lines: with an extrusion, per segment the face between the segment and its offset copy (and the
// start edge of an open band), else the polyline itself and, closed, its closing segment.
void kvMfThinWidePolyline(KvMfGeoRecordPlayerOpt2d& player, CWPLinePlayerWireframe& wireframe,
                          const KvMfCWPLineRecord2d& record) {
  const std::vector<KvGePoint3d>& v = record.vertices;
  const int32_t n = int32_t(v.size());
  if (n < 1)
    return;
  if (wireframe.hasExtrusion()) {
    const auto& t = player.transforms()->active();
    if (!record.closed) {
      const KvddPointD edge[2] = {t.toPixel(v[0]), wireframe.shifted(t.toPixel(v[0]))};
      wireframe.line(2, edge);
    }
    const auto face = [&](int32_t i, int32_t j) {
      const KvddPointD p = t.toPixel(v[i]), q = t.toPixel(v[j]);
      const KvddPointD line[4] = {p, q, wireframe.shifted(q), wireframe.shifted(p)};
      wireframe.line(4, line);
    };
    for (int32_t i = 1; i < n; ++i)
      face(i - 1, i);
    if (record.closed)
      face(n - 1, 0);
    return;
  }
  kvMfPlayPolylineOpt2d(player, n, v.data(), KvMfClipMode::kUndecided);
  if (record.closed) {
    const KvGePoint3d closing[2] = {v[n - 1], v[0]};
    kvMfPlayPolylineOpt2d(player, 2, closing, KvMfClipMode::kUndecided);
  }
}

// Tests the band quad by quad: a filled band by its quads as areas, an unfilled one by the lines the wireframe
// player draws (a quad's start edge is the end edge of the quad before it, tested there). The first decision ends
// the outline: a hit (the quad's segment index) or, in window modes, a miss.
class CWPLinePlayerSelect final : public CWPLinePlayerExtrusionMesh {
 public:
  CWPLinePlayerSelect(KvMfGeoRecordSelectorOpt2d& selector, bool area, bool window, bool hasExtrusion,
                      KvddPointD extrusion)
      : CWPLinePlayerExtrusionMesh(hasExtrusion, extrusion),
        m_selector(selector),
        m_area(area),
        m_window(window),
        m_result(window ? 0 : -1) {}

  bool takeQuad(const KvddPointD c[4], bool squareStart) override {
    if (m_selector.isHit()) {
      m_result = KvMfGeoRecordSelectorOpt2d::kAlreadyHit;
      return false;
    }
    if (m_area) {
      if (!decide(m_selector.selectPixelArea(std::span<const KvddPointD>(c, 4))))
        return false;
    } else if (!quadLines(c, squareStart)) {
      return false;
    }
    return next();
  }
  // One line of the quad; false once it decided the band.
  bool line(int32_t count, const KvddPointD* points) override {
    return decide(m_selector.selectPixelPolyline(std::span<const KvddPointD>(points, size_t(count))));
  }
  // After a segment without a decision: false when the selector stops.
  bool next() {
    ++m_segment;
    return !m_selector.isStop();
  }
  int32_t result() const { return m_result; }

 private:
  bool decide(int32_t answer) {
    if (m_window ? answer >= 0 : answer < 0)
      return true;
    m_result = m_window ? answer : m_segment;
    return false;
  }

  KvMfGeoRecordSelectorOpt2d& m_selector;
  bool m_area;
  bool m_window;
  int32_t m_result;
  int32_t m_segment = 0;
};

// The thin band for a pick: with an extrusion, per segment the closed outline of the face between the segment and
// its offset copy; else the polyline and, for a closed band in the crossing-type modes, its closing segment.
int32_t kvMfSelectThinWidePolyline(KvMfGeoRecordSelectorOpt2d& selector, CWPLinePlayerSelect& select,
                                   const KvMfCWPLineRecord2d& record, const KvMfTransformSet2d& set, bool window) {
  const std::vector<KvGePoint3d>& v = record.vertices;
  const int32_t n = int32_t(v.size());
  if (select.hasExtrusion()) {
    const auto& t = set.active();
    const auto face = [&](int32_t i, int32_t j) {
      const KvddPointD p = t.toPixel(v[i]), q = t.toPixel(v[j]);
      const KvddPointD outline[5] = {p, q, select.shifted(q), select.shifted(p), p};
      return select.line(5, outline) && select.next();
    };
    bool going = true;
    for (int32_t i = 1; i < n && going; ++i)
      going = face(i - 1, i);
    if (going && record.closed && n > 1)
      face(n - 1, 0);
    return select.result();
  }
  const int32_t r = selector.selectPolylinePoints(n, v.data());
  if (!record.closed || window || r >= 0)
    return r;
  const KvGePoint3d closing[2] = {v[n - 1], v[0]};
  return selector.selectPolylinePoints(2, closing) >= 0 ? n - 1 : -1;
}

}  // namespace

int32_t KvMfCWPLineRecord2d::select(KvMfGeoRecordSelectorOpt2d& selector) const {
  KvMfGeoRecordPlayerOpt2d* player = selector.player();
  const KvMfTransformSet2d* set = player ? player->transforms() : nullptr;
  if (!set || vertices.empty())
    return -1;
  // Segment i is sub-entity i + 1, as the simplifier numbers the bands of a wide polyline; a marker of 0 would
  // name no sub-entity.
  selector.setMarkerPerIndex(1);
  const bool window = selector.mode() == 0 || selector.mode() == 3;
  const KvddPointD h = set->active().vectorToPixel(halfWidth);
  const bool thin = kvMfRoundPixel(h.x) == 0 && kvMfRoundPixel(h.y) == 0;
  KvddPointD offset;
  const bool hasExtrusion = extrusionOffset(*this, *set, offset);
  CWPLinePlayerSelect select(selector, filled, window, hasExtrusion, offset);
  if (thin)
    return kvMfSelectThinWidePolyline(selector, select, *this, *set, window);
  kvMfWidePolylineOutline(*this, select, *set);
  return select.result();
}

void kvMfWidePolylineOutline(const KvMfCWPLineRecord2d& record, CWPLinePlayer& player, const KvMfTransformSet2d& set) {
  OutlineBuilder(record, player, set).run();
}

void KvMfCWPLineRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  KvddPixelOutput2d* output = player.output();
  const KvMfTransformSet2d* set = player.transforms();
  if (!output || !set)
    return;
  const KvddPointD h = set->active().vectorToPixel(halfWidth);
  const bool thin = kvMfRoundPixel(h.x) == 0 && kvMfRoundPixel(h.y) == 0;
  if (!thin && filled) {
    CWPLinePlayerFill fill(*output);
    kvMfWidePolylineOutline(*this, fill, *set);
    return;
  }
  KvddPointD offset;
  const bool hasExtrusion = extrusionOffset(*this, *set, offset);
  CWPLinePlayerWireframe wireframe(*output, hasExtrusion, offset);
  if (thin)
    kvMfThinWidePolyline(player, wireframe, *this);
  else
    kvMfWidePolylineOutline(*this, wireframe, *set);
}

bool KvMfCWPLineRecord2d::readFrom(KvMfByteStream& stream) {
  uint32_t flags = 0;
  KvGeVector3d readHalfWidth;
  KvGeVector3d readExtrusion;
  int32_t count = 0;
  if (!kvMfRead(stream, flags) || !kvMfRead(stream, readHalfWidth) || !kvMfRead(stream, readExtrusion) ||
      !kvMfRead(stream, count))
    return false;
  // A count that no stream of the format can carry is corruption, not a reason to allocate.
  constexpr int32_t kMaxVertices = INT32_MAX / int32_t(sizeof(KvGePoint3d));
  std::vector<uint8_t> bytes;
  if (count < 0 || count > kMaxVertices || !kvMfReadBytes(stream, bytes, size_t(count) * sizeof(KvGePoint3d)))
    return false;
  filled = (flags & kFilledFlag) != 0;
  closed = (flags & kClosedFlag) != 0;
  halfWidth = readHalfWidth;
  extrusion = readExtrusion;
  vertices.assign(size_t(count), KvGePoint3d());
  if (count > 0)
    std::memcpy(vertices.data(), bytes.data(), bytes.size());
  return true;
}

bool KvMfCWPLineRecord2d::writeTo(KvMfByteStream& stream) const {
  if (!kvMfWrite(stream, uint32_t((filled ? kFilledFlag : 0) | (closed ? kClosedFlag : 0))) ||
      !kvMfWrite(stream, halfWidth) || !kvMfWrite(stream, extrusion) || !kvMfWrite(stream, int32_t(vertices.size())))
    return false;
  return vertices.empty() || stream.writeBytes(vertices.data(), uint32_t(vertices.size() * sizeof(KvGePoint3d)));
}
