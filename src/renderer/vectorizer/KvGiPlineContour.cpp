/*
 * Turns the faces of a wide polyline into directed edges and outputs the outline that is left once
 * shared edges have cancelled. Faces are split into edges whose ends are welded, and the surviving
 * segments go out singly or joined by chainContour. Segments hold only indices into the welded
 * points, through which the map also compares them, so those points must stay while segments
 * exist.
 */
#include "renderer/vectorizer/KvGiPlineContour.h"

#include <cmath>
#include <cstdlib>

#include "kvbase/ge/KvGeTol.h"

namespace {

// Cells must not be smaller than the tolerance, or weld, which looks one cell to each side, would
// miss close points. The fallback keeps weld from dividing by zero.
double cellSize() {
  const double tol = KvGeContext::gTol.equalPoint();
  return tol > 0.0 ? tol : 1e-10;
}

}  // namespace

size_t KvGiPlineContourCollector::CellHash::operator()(const CellKey& key) const {
  uint64_t h = 1469598103934665603ull;
  for (int64_t c : key)
    h = (h ^ static_cast<uint64_t>(c)) * 1099511628211ull;
  return static_cast<size_t>(h);
}

// No tolerance is used here, because near-equality is not transitive and would break the map's
// ordering. Looking points up by index keeps keys valid when m_welded grows.
bool KvGiPlineContourCollector::KeyLess::operator()(const Key& a, const Key& b) const {
  const KvGePoint3d* pa[2] = {&owner->m_welded[a.start], &owner->m_welded[a.end]};
  const KvGePoint3d* pb[2] = {&owner->m_welded[b.start], &owner->m_welded[b.end]};
  for (int p = 0; p < 2; ++p)
    for (int c = 0; c < 3; ++c) {
      const double x = (*pa[p])[c];
      const double y = (*pb[p])[c];
      if (x != y)
        return x < y;
    }
  return false;
}

// The first point collected within the tolerance of this one, or this one as a new welded point. Two points within
// the tolerance lie in the same or neighbouring cells.
uint32_t KvGiPlineContourCollector::weld(const KvGePoint3d& point) {
  const double size = cellSize();
  // With size 1, floor puts -0.5 in cell -1 and 0.5 in cell 0; a bare cast would put both in 0.
  const CellKey cell{static_cast<int64_t>(std::floor(point.x / size)), static_cast<int64_t>(std::floor(point.y / size)),
                     static_cast<int64_t>(std::floor(point.z / size))};
  for (int64_t dx = -1; dx <= 1; ++dx)
    for (int64_t dy = -1; dy <= 1; ++dy)
      for (int64_t dz = -1; dz <= 1; ++dz) {
        const auto found = m_cells.find({cell[0] + dx, cell[1] + dy, cell[2] + dz});
        if (found == m_cells.end())
          continue;
        for (uint32_t id : found->second)
          if (m_welded[id].isEqualTo(point))
            return id;
      }
  const auto id = static_cast<uint32_t>(m_welded.size());
  m_welded.push_back(point);
  m_cells[cell].push_back(id);
  return id;
}

void KvGiPlineContourCollector::beginPolyline() {
  if (m_flags & kCollectionEnabled)
    m_flags |= kCollecting;
}

void KvGiPlineContourCollector::endPolyline(KvGiPlineContourOutput& output) {
  if ((m_flags & kEdgesCollected) && !m_segments.empty())
    outputContour(output, (m_flags & kChainContour) != 0);
  endCollecting();
}

void KvGiPlineContourCollector::endCollecting() {
  m_flags &= ~(kCollecting | kEdgesCollected);
  clear();
}

void KvGiPlineContourCollector::collectEdge(const KvGePoint3d& start, const KvGePoint3d& end, KvGsMarker marker) {
  const Key key{weld(start), weld(end)};
  // Faces 0 1 2 and 0 2 3 give 2-0 and then 0-2, which cancel and leave 0-1, 1-2, 2-3 and 3-0. An
  // edge repeated in the same direction keeps its first marker, since emplace does not overwrite.
  const auto reverse = m_segments.find(Key{key.end, key.start});
  if (reverse != m_segments.end())
    m_segments.erase(reverse);
  else
    m_segments.emplace(key, marker);
}

void KvGiPlineContourCollector::collectFaces(std::span<const KvGePoint3d> vertices, std::span<const int32_t> faceList,
                                             const uint8_t* edgeVisibility, KvGsMarker marker) {
  size_t at = 0;
  while (at < faceList.size()) {
    const size_t n = static_cast<size_t>(std::abs(faceList[at]));
    ++at;
    if (n == 0 || at + n > faceList.size())
      break;
    for (size_t k = 0; k < n; ++k) {
      // The visibility pointer also advances for edges with bad indices, so later flags stay
      // matched to their edges.
      const bool visible = !edgeVisibility || *edgeVisibility++ != 0;
      const int32_t from = faceList[at + k];
      const int32_t to = faceList[at + (k + 1) % n];
      if (!visible || from < 0 || to < 0 || size_t(from) >= vertices.size() || size_t(to) >= vertices.size())
        continue;
      collectEdge(vertices[size_t(from)], vertices[size_t(to)], marker);
    }
    at += n;
  }
  m_flags |= kEdgesCollected;
}

void KvGiPlineContourCollector::outputContour(KvGiPlineContourOutput& output, bool chain) {
  m_flags |= kOutputInProgress;
  KvGsMarker current = output.currentSelectionMarker();
  auto useMarker = [&](KvGsMarker marker) {
    if (marker != current) {
      output.setSelectionMarker(marker);
      current = marker;
    }
  };
  if (!chain) {
    for (const auto& [key, marker] : m_segments) {
      useMarker(marker);
      const KvGePoint3d points[2] = {m_welded[key.start], m_welded[key.end]};
      output.contourPolylineOut(points);
    }
  } else {
    while (!m_segments.empty()) {
      const KvGsMarker marker = chainContour();
      useMarker(marker);
      output.contourPolylineOut(m_points);
      // chainContour appends to m_points, so it must be empty before the next chain.
      m_points.clear();
    }
  }
  m_flags &= ~kOutputInProgress;
}

// Extends only from the far end of the first segment in map order. The square (0,0), (1,0), (1,1),
// (0,1) gives five points, the first repeated at the end. A touching segment with another marker
// ends the chain and stays in the map for a later one.
KvGsMarker KvGiPlineContourCollector::chainContour() {
  auto current = m_segments.begin();
  const KvGsMarker marker = current->second;
  m_points.push_back(m_welded[current->first.start]);
  m_points.push_back(m_welded[current->first.end]);
  uint32_t freeEnd = current->first.end;
  for (;;) {
    auto next = m_segments.end();
    bool forwards = true;
    for (auto it = m_segments.begin(); it != m_segments.end(); ++it) {
      if (it == current)
        continue;
      if (it->first.start == freeEnd) {
        next = it;
        forwards = true;
        break;
      }
      if (it->first.end == freeEnd) {
        next = it;
        forwards = false;
        break;
      }
    }
    // Erased only after the search; erasing from a map leaves the iterator next valid.
    m_segments.erase(current);
    if (next == m_segments.end() || next->second != marker)
      return marker;
    freeEnd = forwards ? next->first.end : next->first.start;
    m_points.push_back(m_welded[freeEnd]);
    current = next;
  }
}

std::vector<KvGiPlineContourCollector::Segment> KvGiPlineContourCollector::segments() const {
  std::vector<Segment> out;
  for (const auto& entry : m_segments)
    out.push_back({m_welded[entry.first.start], m_welded[entry.first.end]});
  return out;
}

void KvGiPlineContourCollector::clear() {
  m_segments.clear();
  m_welded.clear();
  m_cells.clear();
  m_points.clear();
}
