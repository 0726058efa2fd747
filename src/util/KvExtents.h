// World extents as the module grows them: invalid extents (the empty markers, or any axis with maximum below
// minimum, or a NaN) become the first point or box added; valid ones grow per axis.
#pragma once

#include "kvbase/ge/KvGeExtents3d.h"

inline bool isValidExtents(const KvGeExtents3d& extents) { return extents.isValidExtents(); }

inline void extendExtentsByPoint(KvGeExtents3d& extents, const KvGePoint3d& point) { extents.addPoint(point); }

// Invalid `other` changes nothing.
inline void extendExtentsByExtents(KvGeExtents3d& extents, const KvGeExtents3d& other) { extents.addExt(other); }
