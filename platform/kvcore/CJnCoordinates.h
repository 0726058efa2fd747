// Coordinate conversions of the host: points of the working drawing's UCS into world coordinates, and the
// world-to-screen matrix of a view.
#pragma once

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"

class KvGsView;

// A point (or, with displacement set, a vector) given in the UCS of the working database (UCSORG, UCSXDIR,
// UCSYDIR) in world coordinates. Without a working database, or with axes that span no plane, the point is taken as
// it is and the answer is false.
bool kvdbUcs2Wcs(const KvGePoint3d& ucsPoint, KvGePoint3d& wcsPoint, bool displacement = false);

// The matrix from world coordinates to the view's screen pixels; the identity for a null view.
KvGeMatrix3d jntfWorld2Screen(const KvGsView* view);
