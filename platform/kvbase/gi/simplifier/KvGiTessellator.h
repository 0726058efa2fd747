// Triangulation of planar polygons with holes: contours go in, triangles come out as indices into the input points
// followed by any points the tessellator had to add (where contours cross). Contours are combined by the odd
// winding rule, so a contour inside another is a hole whichever way it runs. Degenerate input (fewer than three
// distinct points, zero area) yields no triangles.
//
// On Windows the system's GLU tessellator does the work; elsewhere an ear-clipping tessellator that bridges holes
// into their outer contour (crossing contours are not split there).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

class KvGiTessellator {
 public:
  virtual ~KvGiTessellator();

  // The tessellator of this platform.
  static std::unique_ptr<KvGiTessellator> create();
  // The ear-clipping tessellator, on every platform (for comparisons).
  static std::unique_ptr<KvGiTessellator> createEarClipping();

  // Starts a polygon in the plane with the given normal (the plane of the points when null or zero). Previous
  // contours and results are dropped.
  virtual void begin(const KvGeVector3d* normal) = 0;
  // Adds one closed contour (the closing edge is implied); indices refer to the points given to tessellate.
  virtual void addContour(std::span<const uint32_t> indices) = 0;
  // Triangulates the contours over the points; false on failure (the result is then empty).
  virtual bool tessellate(std::span<const KvGePoint3d> points) = 0;

  // The points of the result: the input points, then the added ones.
  virtual std::span<const KvGePoint3d> vertices() const = 0;
  // Three indices into vertices() per triangle, counter-clockwise about the normal.
  virtual std::span<const uint32_t> triangles() const = 0;
};
