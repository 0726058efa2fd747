// The shape of a TrueType glyph as the text engine hands it to geometries that keep glyphs by reference: the glyph's
// contours flattened once, in text units, and a matrix that places them. The shapes are kept for the life of the
// process (as their fonts are), so that a cache may point at them instead of copying their points.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"

class KvGiFont;

// Points in text units (z = 0) and a face list of runs, each a count n followed by |n| point indices; a run of 0 is
// empty. The contours are closed without repeating their first point.
struct KvGiTtfShape {
  std::vector<KvGePoint3d> points;
  std::vector<int32_t> faceList;
};

// The shape of a character of a TrueType font, its curves flattened within at most the tolerance (text units); null
// for a font that is not TrueType or a glyph without contours. Safe to call from several threads.
const KvGiTtfShape* kvgiTtfGlyphShape(const KvGiFont& font, char32_t c, double tolerance);

// The shape's contours placed by the matrix (none: as they are): the contour sizes of its non-empty runs and their
// points in order. Both vectors are emptied first.
void kvgiExpandTtfShape(const KvGiTtfShape& shape, const KvGeMatrix3d* placement, std::vector<int32_t>& contourSizes,
                        std::vector<KvGePoint3d>& points);
