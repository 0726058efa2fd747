// The query of a pick over a view, kept apart from the shape tests so that those need no view.
#include "kvbase/gs/spatial/KvGsSpatialQuery.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

std::unique_ptr<KvGsSpatialQuery> KvGsSpatialQuery::build(const KvGsViewImpl& view, const KvGsModel* model,
                                                          const KvGeExtents3d& indexExtents, int count,
                                                          const KvGePoint2d* points) {
  if (count <= 0 || !points)
    return nullptr;
  const Kind kind = count == 1 ? Kind::kPoint : count == 2 ? Kind::kWindow : Kind::kPolygon;
  return std::make_unique<KvGsSpatialQuery>(kind, view.viewingMatrix(),
                                            std::vector<KvGePoint2d>(points, points + count));
}
