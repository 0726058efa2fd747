// For each directed edge (a, b) of the triangles of the shell being drawn, the normal of the triangle that has that
// edge in its vertex order; wire segments read it to carry the normals of the faces on both sides (silhouettes and
// creases). Shells with millions of triangles must not allocate per edge: the first index selects a page by its
// high 16 bits and a bucket array and entry by its low 16 bits, an entry is a list of nodes sorted by b, and nodes
// come from blocks of 256 handed out in order.
//
// Shells whose faces do not share vertices (the same position under different indices) are welded once: edges of
// the shell's silhouette visibility that have a normal on one side only find the reversed edge by position and take
// its normal. Positions match within KvGeContext::gTol's equal-point tolerance; they are found through a grid of
// cells as large as the tolerance and a search of the neighbouring cells, so that matching stays a true "within
// tolerance" test and no ordering by a tolerant compare is needed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

class KvTrVecEdgeNormalMap {
 public:
  // The visibility value of silhouette edges, the only ones that are welded.
  static constexpr uint8_t kSilhouetteVisibility = 2;

  KvTrVecEdgeNormalMap();
  ~KvTrVecEdgeNormalMap();
  KvTrVecEdgeNormalMap(const KvTrVecEdgeNormalMap&) = delete;
  KvTrVecEdgeNormalMap& operator=(const KvTrVecEdgeNormalMap&) = delete;

  // Inserts or replaces the normal of the directed edge (a, b).
  void insert(uint32_t a, uint32_t b, const KvGeVector3d& normal);
  // The stored normal of (a, b), or none.
  std::optional<KvGeVector3d> find(uint32_t a, uint32_t b) const;
  uint32_t nodeCount() const { return m_nodeCount; }

  // The shell whose edges are welded: its face list (counts negative for holes) or, for a mesh, no face list and
  // its rows and columns; and the edge visibility array (one entry per edge), or none.
  void setShell(uint32_t faceListSize, const int32_t* faceList, const uint8_t* edgeVisibility);
  void setMesh(uint32_t rows, uint32_t columns, const uint8_t* edgeVisibility);
  // True once this shell was welded (or found nothing to weld).
  bool welded() const { return m_welded; }
  // Gives each one-sided silhouette edge whose reversed edge exists by position (under other indices) the normal of
  // that edge for its reverse.
  void weld(const KvGePoint3d* vertices, uint32_t vertexCount);

  // Empties the map after a shell: the index part, the shell description and the positional part.
  void clear();
  // Empties it after a view vectorization and gives the node blocks and pages back.
  void release();

 private:
  struct Node;
  struct NodeBlock;
  struct BucketArray;
  struct Page;

  Node* newNode();
  // The head slot of a's list (and its tail slot), created on demand; null when absent and not created.
  Node** headOf(uint32_t a, bool create, Node**& tail);
  template <class EdgeFn>
  void forEachEdge(EdgeFn fn) const;

  std::vector<std::unique_ptr<Page>> m_pages;
  std::unique_ptr<NodeBlock> m_blocks;  // the newest block; each links to the one before
  uint32_t m_blockUsed = 0;
  uint32_t m_nodeCount = 0;

  // The shell being drawn.
  uint32_t m_faceListSize = 0;
  const int32_t* m_faceList = nullptr;
  uint32_t m_rows = 0;
  uint32_t m_columns = 0;
  const uint8_t* m_edgeVisibility = nullptr;
  bool m_welded = false;
};
