/*
 * Stores one normal per directed vertex pair (a, b), so the two directions of an edge hold
 * separate entries. The start vertex a leads through page, bucket array and entry to a doubly
 * linked list sorted by b, whose nodes come from pooled blocks. insert() and find() both go
 * through headOf(). Once the normals are in and setShell() or setMesh() has described the edges,
 * weld() gives one-sided silhouette edges the normal of a coincident edge running the other way.
 * clear() empties the map but keeps memory for the next shell, and it must run before weld() can
 * work again.
 */
#include "renderer/vectorizer/KvTrVecEdgeNormalMap.h"

#include <cmath>
#include <cstdlib>

#include "kvbase/ge/KvGeTol.h"

namespace {

// The two bucket constants multiply to 65536, the range of the low 16 bits of a. With a smaller
// product, the array index in headOf() would run past the page.
constexpr uint32_t kEntriesPerBucketArray = 256;
constexpr uint32_t kBucketArraysPerPage = 256;
constexpr uint32_t kNodesPerBlock = 256;

}  // namespace

// Links are raw pointers because the blocks own the nodes; a node is never freed on its own.
struct KvTrVecEdgeNormalMap::Node {
  int32_t b = 0;
  KvGeVector3d normal;
  Node* next = nullptr;
  Node* previous = nullptr;
};

// Blocks form a chain from newest to oldest. Nodes never move once handed out, so list links stay
// valid as the pool grows.
struct KvTrVecEdgeNormalMap::NodeBlock {
  std::array<Node, kNodesPerBlock> nodes;
  std::unique_ptr<NodeBlock> previous;
};

// Head and tail are either both null or both set. highestUsed bounds the entries that clear() has
// to reset.
struct KvTrVecEdgeNormalMap::BucketArray {
  struct Entry {
    Node* head = nullptr;
    Node* tail = nullptr;
  };
  std::array<Entry, kEntriesPerBucketArray> entries;
  uint32_t highestUsed = 0;
};

struct KvTrVecEdgeNormalMap::Page {
  std::array<std::unique_ptr<BucketArray>, kBucketArraysPerPage> arrays;
  uint32_t highestUsed = 0;
};

KvTrVecEdgeNormalMap::KvTrVecEdgeNormalMap() = default;

KvTrVecEdgeNormalMap::~KvTrVecEdgeNormalMap() { release(); }

// Takes the next slot of the newest block and chains a new block in front when that one is full.
// The slot is reset first, since after clear() it may still hold an old node.
KvTrVecEdgeNormalMap::Node* KvTrVecEdgeNormalMap::newNode() {
  if (!m_blocks || m_blockUsed == kNodesPerBlock) {
    auto block = std::make_unique<NodeBlock>();
    block->previous = std::move(m_blocks);
    m_blocks = std::move(block);
    m_blockUsed = 0;
  }
  Node* node = &m_blocks->nodes[m_blockUsed++];
  *node = Node();
  ++m_nodeCount;
  return node;
}

// Splits a into page, array and entry: 0x00020305 gives page 2, array 3, entry 5. Without create,
// a missing page or array yields null for both the result and tail; with create, neither is null.
KvTrVecEdgeNormalMap::Node** KvTrVecEdgeNormalMap::headOf(uint32_t a, bool create, Node**& tail) {
  tail = nullptr;
  const uint32_t pageIndex = a >> 16;
  const uint32_t arrayIndex = (a & 0xFFFF) / kEntriesPerBucketArray;
  const uint32_t entryIndex = (a & 0xFFFF) % kEntriesPerBucketArray;
  if (pageIndex >= m_pages.size()) {
    if (!create)
      return nullptr;
    m_pages.resize(pageIndex + 1);
  }
  std::unique_ptr<Page>& page = m_pages[pageIndex];
  if (!page) {
    if (!create)
      return nullptr;
    page = std::make_unique<Page>();
  }
  std::unique_ptr<BucketArray>& array = page->arrays[arrayIndex];
  if (!array) {
    if (!create)
      return nullptr;
    array = std::make_unique<BucketArray>();
  }
  // clear() goes no further than this mark, so it must cover each array in use, or stale heads
  // would point into recycled nodes.
  page->highestUsed = std::max(page->highestUsed, arrayIndex);
  BucketArray::Entry& entry = array->entries[entryIndex];
  if (create)
    array->highestUsed = std::max(array->highestUsed, entryIndex);
  tail = &entry.tail;
  return &entry.head;
}

// Keeps the list strictly ascending by b; a repeated pair overwrites its normal instead of adding
// a node. With 3, 7, 9 in the list, inserting 8 steps back over 9, stops at 7 and links in
// between. A null stop position means the new node becomes the head.
void KvTrVecEdgeNormalMap::insert(uint32_t a, uint32_t b, const KvGeVector3d& normal) {
  Node** tail = nullptr;
  Node*& head = *headOf(a, true, tail);
  const int32_t key = int32_t(b);
  // Edges of one vertex arrive mostly in ascending order of b: search from the tail.
  Node* after = *tail;
  while (after && after->b > key)
    after = after->previous;
  if (after && after->b == key) {
    after->normal = normal;
    return;
  }
  Node* node = newNode();
  node->b = key;
  node->normal = normal;
  node->previous = after;
  node->next = after ? after->next : head;
  if (node->next)
    node->next->previous = node;
  else
    *tail = node;
  if (after)
    after->next = node;
  else
    head = node;
}

std::optional<KvGeVector3d> KvTrVecEdgeNormalMap::find(uint32_t a, uint32_t b) const {
  Node** tail = nullptr;
  // The cast lets a const lookup share headOf(); with create false it allocates nothing.
  Node** headSlot = const_cast<KvTrVecEdgeNormalMap*>(this)->headOf(a, false, tail);
  Node* head = headSlot ? *headSlot : nullptr;
  if (!head)
    return std::nullopt;
  const int32_t key = int32_t(b);
  // Search from the nearer end.
  if (std::abs(int64_t(key) - head->b) <= std::abs(int64_t((*tail)->b) - key)) {
    // The sorted order lets either walk stop as soon as it passes the key. For a list from 2 to
    // 90, key 80 is 78 from the head but 10 from the tail, so the walk goes backwards.
    for (Node* node = head; node && node->b <= key; node = node->next)
      if (node->b == key)
        return node->normal;
  } else {
    for (Node* node = *tail; node && node->b >= key; node = node->previous)
      if (node->b == key)
        return node->normal;
  }
  return std::nullopt;
}

// Only the pointers are kept, so both arrays must outlive weld(). A non-null face list is what
// makes forEachEdge() walk faces rather than a mesh.
void KvTrVecEdgeNormalMap::setShell(uint32_t faceListSize, const int32_t* faceList, const uint8_t* edgeVisibility) {
  m_faceListSize = faceListSize;
  m_faceList = faceList;
  m_rows = m_columns = 0;
  m_edgeVisibility = edgeVisibility;
}

void KvTrVecEdgeNormalMap::setMesh(uint32_t rows, uint32_t columns, const uint8_t* edgeVisibility) {
  m_faceListSize = 0;
  m_faceList = nullptr;
  m_rows = rows;
  m_columns = columns;
  m_edgeVisibility = edgeVisibility;
}

// Calls fn(a, b, edge index) for every edge of the shell or mesh: face loops in order, each closing back to its
// first vertex; mesh edges along the rows first, then along the columns.
template <class EdgeFn>
void KvTrVecEdgeNormalMap::forEachEdge(EdgeFn fn) const {
  uint32_t edge = 0;
  if (m_faceList) {
    for (uint32_t i = 0; i < m_faceListSize;) {
      const int32_t n = m_faceList[i];
      // A negative count is taken by its size, widened to 64 bits so that the smallest int32 can
      // be negated. A zero count, or one that runs past the list, ends the walk.
      const uint32_t count = uint32_t(n < 0 ? -int64_t(n) : n);
      if (n == 0 || count > m_faceListSize - i - 1)
        return;
      for (uint32_t k = 0; k < count; ++k, ++edge)
        fn(uint32_t(m_faceList[i + 1 + k]), uint32_t(m_faceList[i + 1 + (k + 1) % count]), edge);
      i += 1 + count;
    }
    return;
  }
  const uint32_t rows = m_rows, columns = m_columns;
  if (rows == 0 || columns == 0)
    return;
  // With 3 rows and 4 columns, row edges take indices 0 to 8 and column edges 9 to 16; the column
  // edge at r = 1, c = 2 gets 9 + 4 + 1 = 14.
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c + 1 < columns; ++c)
      fn(r * columns + c, r * columns + c + 1, r * (columns - 1) + c);
  for (uint32_t c = 0; c < columns; ++c)
    for (uint32_t r = 0; r + 1 < rows; ++r)
      fn(r * columns + c, (r + 1) * columns + c, rows * (columns - 1) + c * (rows - 1) + r);
}

void KvTrVecEdgeNormalMap::weld(const KvGePoint3d* vertices, uint32_t vertexCount) {
  if (m_welded)
    return;
  // Set before the checks, so a call without visibility data or vertices also counts as the one
  // run until clear().
  m_welded = true;
  if (!m_edgeVisibility || !vertices)
    return;
  const double tolerance = KvGeContext::gTol.equalPoint();
  // Cells as large as the tolerance (and never so small that coordinates overflow them): two points within the
  // tolerance lie in the same or neighbouring cells.
  const double cellSize = std::max(tolerance, 1e-300);
  auto cellOf = [cellSize](const KvGePoint3d& p) {
    return std::array<int64_t, 3>{int64_t(std::floor(p.x / cellSize)), int64_t(std::floor(p.y / cellSize)),
                                  int64_t(std::floor(p.z / cellSize))};
  };
  struct CellHash {
    size_t operator()(const std::array<int64_t, 3>& c) const {
      return size_t(c[0] * 73856093) ^ size_t(c[1] * 19349663) ^ size_t(c[2] * 83492791);
    }
  };
  struct OneSided {
    uint32_t a, b;
  };
  // One-sided silhouette edges, found by the cell of their start point.
  std::unordered_multimap<std::array<int64_t, 3>, OneSided, CellHash> byStart;
  std::vector<OneSided> edges;
  // Candidates are all collected before any insert, so normals added below cannot change which
  // edges count as one-sided. The vertexCount test guards the position lookups.
  forEachEdge([&](uint32_t a, uint32_t b, uint32_t edge) {
    if (m_edgeVisibility[edge] != kSilhouetteVisibility || a >= vertexCount || b >= vertexCount)
      return;
    if (find(a, b) && !find(b, a)) {
      edges.push_back({a, b});
      byStart.emplace(cellOf(vertices[a]), OneSided{a, b});
    }
  });
  for (const OneSided& edge : edges) {
    // The reversed edge: starts where this one ends and ends where this one starts.
    const KvGePoint3d& from = vertices[edge.b];
    const KvGePoint3d& to = vertices[edge.a];
    const std::array<int64_t, 3> cell = cellOf(from);
    bool done = false;
    for (int64_t dx = -1; dx <= 1 && !done; ++dx)
      for (int64_t dy = -1; dy <= 1 && !done; ++dy)
        for (int64_t dz = -1; dz <= 1 && !done; ++dz) {
          // Cells only narrow the search, as a match may lie across a cell border; isEqualTo() on
          // both end points decides.
          const auto [first, last] = byStart.equal_range({cell[0] + dx, cell[1] + dy, cell[2] + dz});
          for (auto it = first; it != last && !done; ++it) {
            const OneSided& other = it->second;
            if ((other.a == edge.a && other.b == edge.b) || !vertices[other.a].isEqualTo(from) ||
                !vertices[other.b].isEqualTo(to))
              continue;
            // If edge 4-5 coincides with 9-8, the pair (5, 4) receives the normal of (9, 8). The
            // dereference holds because only pairs that find() located were collected.
            insert(edge.b, edge.a, *find(other.a, other.b));
            done = true;
          }
        }
  }
}

void KvTrVecEdgeNormalMap::clear() {
  // Pages and bucket arrays stay for the next shell; only the first page is kept when there were several.
  if (m_pages.size() > 1)
    m_pages.resize(1);
  if (!m_pages.empty() && m_pages[0]) {
    for (uint32_t i = 0; i <= m_pages[0]->highestUsed; ++i)
      if (BucketArray* array = m_pages[0]->arrays[i].get()) {
        for (uint32_t e = 0; e <= array->highestUsed; ++e)
          array->entries[e] = {};
        array->highestUsed = 0;
      }
    m_pages[0]->highestUsed = 0;
  }
  // Keeps just the newest block for reuse. The entries were emptied above, so no list still leads
  // into the freed blocks.
  if (m_blocks)
    m_blocks->previous.reset();
  m_blockUsed = 0;
  m_nodeCount = 0;
  m_faceListSize = 0;
  m_faceList = nullptr;
  m_rows = m_columns = 0;
  m_edgeVisibility = nullptr;
  m_welded = false;
}

void KvTrVecEdgeNormalMap::release() {
  clear();
  m_pages.clear();
  m_blocks.reset();
}
