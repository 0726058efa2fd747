// The host's coordinate conversions.
#include "kvcore/CJnCoordinates.h"

#include "kvbase/gs/KvGsView.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"

bool kvdbUcs2Wcs(const KvGePoint3d& ucsPoint, KvGePoint3d& wcsPoint, bool displacement) {
  // The input is copied first, so both early false returns hand back the point unconverted.
  wcsPoint = ucsPoint;
  const KvDbDatabase* db = CJnSystem::instance()->documentManager()->workingDatabase();
  if (!db)
    return false;
  const KvGePoint3d origin = db->getSysVar(L"UCSORG")->getPoint3d();
  const KvGeVector3d xAxis = db->getSysVar(L"UCSXDIR")->getPoint3d().asVector().normal();
  const KvGeVector3d yGiven = db->getSysVar(L"UCSYDIR")->getPoint3d().asVector();
  const KvGeVector3d zAxis = xAxis.crossProduct(yGiven).normal();
  // Parallel or zero axes give no cross product, and this test relies on normal() leaving such a
  // vector at zero length.
  if (zAxis.length() == 0.0)
    return false;
  // The Y axis is made square to X in the plane the two span.
  const KvGeVector3d yAxis = zAxis.crossProduct(xAxis);
  const KvGeVector3d offset = xAxis * ucsPoint.x + yAxis * ucsPoint.y + zAxis * ucsPoint.z;
  // A displacement leaves out the origin: with UCSORG (10,0,0) and axes parallel to the world's,
  // (1,2,0) stays (1,2,0) as a displacement but becomes (11,2,0) as a point.
  wcsPoint = displacement ? KvGePoint3d(offset.x, offset.y, offset.z) : origin + offset;
  return true;
}

KvGeMatrix3d jntfWorld2Screen(const KvGsView* view) { return view ? view->worldToDeviceMatrix() : KvGeMatrix3d(); }
