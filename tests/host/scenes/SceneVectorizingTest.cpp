// The built-in scenes through the graphics interface's own vectorizer and simplifier: every entity that the plan
// puts on its sheets breaks into output geometry, with the fonts, fills and tessellation of the real framework.
#include <gmock/gmock.h>

#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/entities/raster/KvRasterDecoder.h"
#include "scenes/KvSceneReader.h"
#include "support/gi/KvGiRecordingVectorizer.h"

namespace {

struct Vectorizing : ::testing::Test {
  KvStaticRxObject<KvGiDefaultContext> context;
  KvStaticRxObject<KvGiBaseVectorizer> vectorizer;
  KvGiRecordingGeometry geometry;

  Vectorizing() {
    kvRasterRegisterServices();
    kvtestStartRecording(vectorizer, &context, geometry, 0.5);
  }
  ~Vectorizing() override { kvRasterUnregisterServices(); }

  // The records that one entity makes.
  size_t recordsOf(const KvDbObjectId& id) {
    geometry.clear();
    KvDbEntityPtr entity = kvdbOpenObjectAs<KvDbEntity>(id);
    vectorizer.draw(entity.get());
    entity->close();
    return geometry.records.size();
  }
};

TEST_F(Vectorizing, EveryEntityOfThePlanBreaksIntoOutput) {
  const KvScene plan = kvLoadScene("plan");
  size_t polygons = 0, triangles = 0;
  for (const KvDbObjectId& id : plan.entities) {
    const std::wstring kind = id.objectClass()->name();
    // Infinite lines need a view to be cut to, and embedded objects paint themselves on the device; the plain
    // vectorizer has neither.
    if (kind == L"KvDbRay" || kind == L"KvDbXline" || kind == L"KvDbOle2Frame")
      continue;
    EXPECT_GT(recordsOf(id), 0u) << std::string(kind.begin(), kind.end()) << " #" << (&id - plan.entities.data());
    polygons += geometry.count(KvGiRecord::Kind::kPolygon);
    triangles += geometry.count(KvGiRecord::Kind::kTriangle);
  }
  // Solid fills, widths, arrowheads and filled glyphs all reach the output as areas.
  EXPECT_GT(polygons + triangles, 100u);
}

TEST_F(Vectorizing, TheProbesWidePolylineIsAnAreaOfItsWidth) {
  const KvScene probe = kvLoadScene("probe");
  ASSERT_GT(recordsOf(probe.entities[3]), 0u);
  // 120 long and 6 wide, filled.
  EXPECT_NEAR(geometry.filledArea(), 720.0, 720.0 * 0.05) << geometry.records.size() << " records, "
                                                           << geometry.count(KvGiRecord::Kind::kPolygon) << " polygons";
}

// Hatch dashes finer than the screen shows, or more than a line may make, draw the line continuous: dashes of
// 1e-300 once never moved the walk on, dashes of 1e-6 made 10^9 dashes. A plain pattern still dashes.
TEST_F(Vectorizing, HatchDashesAreBoundedPerLine) {
  const KvScene scene = kvLoadScene(std::string(KV_TEST_DATA) + "/hatch-dashes.json");
  ASSERT_EQ(scene.entities.size(), 4u);
  // Ten lines cross each loop; continuous, each is one polyline.
  const char* cases[] = {"dashes below the spacing of doubles", "dashes finer than a pixel",
                         "250000 dashes on each line"};
  for (size_t i = 0; i < 3; ++i) {
    recordsOf(scene.entities[i]);
    EXPECT_EQ(geometry.count(KvGiRecord::Kind::kPolyline), 10u) << cases[i];
  }
  recordsOf(scene.entities[3]);
  EXPECT_EQ(geometry.count(KvGiRecord::Kind::kPolyline), 100u) << "ten dashes of 5 on each line";
}

}  // namespace
