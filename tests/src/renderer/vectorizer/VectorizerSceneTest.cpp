// The built-in plan vectorized into a model's element storage by renderer vectorizers on one thread and on four:
// every entity's metafile holds the same elements in both, and one element-attribute record for each distinct set
// of traits it draws with.
#include <gmock/gmock.h>

#include <set>
#include <thread>
#include <tuple>

#include "VectorizerFixture.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "kvbase/rx/basics/KvThreadsCounter.h"
#include "kvdb/KvDbEntity.h"
#include "renderer/device/KvTrVisMtContext.h"
#include "kvdb/entities/raster/KvRasterDecoder.h"
#include "renderer/storage/KvTrMfElementStorage.h"
#include "scenes/KvSceneReader.h"

namespace {

// What one entity's metafile holds: its element codes by record, and its attribute records.
struct Recorded {
  std::vector<uint8_t> codes;
  size_t attributeRecords = 0;
  bool operator==(const Recorded&) const = default;
};

struct VectorizerScene : VectorizerFixture {
  VectorizerScene() {
    kvRasterRegisterServices();
    view->setUserGiContext(&context);
    device->setUserGiContext(&context);
  }
  ~VectorizerScene() override {
    view->setUserGiContext(nullptr);
    device->setUserGiContext(nullptr);
    kvRasterUnregisterServices();
  }

  // Records every entity of the scene, entity i on worker i % workers, each worker with a vectorizer of its own.
  std::vector<Recorded> recordAll(const KvScene& scene, unsigned workers) {
    // The pools lock while the device's context says that vectorizers run in parallel, as in a multithreaded
    // update.
    KvTrVisMtContext* mt = device->ensureMetafilesPool() ? device->mtContext() : nullptr;
    mt->setMultithreading(workers > 1 ? KvTrVisMtContext::kParallelVectorization : 0, ~0u);
    KvScopeExit sequential([mt] { mt->setMultithreading(0, 0); });
    // The workers count as the base library's, so that what they share of the view locks.
    const KvThreadsCounterScope counted(workers > 1 ? workers : 0);
    std::vector<KvRxObjectPtr> metafiles(scene.entities.size());
    std::vector<std::thread> threads;
    std::vector<std::exception_ptr> errors(workers);
    for (unsigned w = 0; w < workers; ++w) {
      threads.emplace_back([&, w] {
        try {
          auto own = kvTrCreateVectorizer(*view);
          auto* vectorizer = static_cast<KvTrVecVectorizer*>(own.get());
          vectorizer->beginViewVectorization();
          for (size_t i = w; i < scene.entities.size(); i += workers) {
            KvDbEntityPtr entity = kvdbOpenObjectAs<KvDbEntity>(scene.entities[i]);
            KvGsEntityNode node(*model, entity.get());
            KvRxObjectPtr metafile = vectorizer->newGsMetafile();
            vectorizer->beginMetafile(metafile.get(), &node);
            vectorizer->drawDirect(entity.get());
            vectorizer->endMetafile(metafile.get(), &node);
            metafiles[i] = metafile;
          }
          vectorizer->endViewVectorization();
        } catch (...) {
          errors[w] = std::current_exception();
        }
      });
    }
    for (std::thread& thread : threads)
      thread.join();
    for (const std::exception_ptr& error : errors)
      if (error)
        std::rethrow_exception(error);
    std::vector<Recorded> out;
    for (const KvRxObjectPtr& metafile : metafiles) {
      const auto* renderer = KvTrVecServerMetafile::cast(metafile.get());
      Recorded recorded;
      recorded.codes = codesOf(*renderer);
      recorded.attributeRecords = readGeomPackage(*renderer->slot()).attributeHandles.size();
      out.push_back(std::move(recorded));
    }
    return out;
  }

  KvStaticRxObject<KvGiDefaultContext> context;
};

TEST_F(VectorizerScene, ThePlanPacksTheSameElementsOnOneAndOnFourThreads) {
  const KvScene plan = kvLoadScene("plan");
  ASSERT_GT(plan.entities.size(), 20u);
  // The first pass also registers the layers with the device's container, which later passes only read.
  const std::vector<Recorded> single = recordAll(plan, 1);
  const std::vector<Recorded> parallel = recordAll(plan, 4);
  ASSERT_EQ(single.size(), parallel.size());
  size_t packed = 0;
  for (size_t i = 0; i < single.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(single[i], parallel[i]);
    // Geometry is packed under at least one attribute record, and never under more records than elements.
    if (!single[i].codes.empty()) {
      ++packed;
      EXPECT_GE(single[i].attributeRecords, 1u);
      EXPECT_LE(single[i].attributeRecords, single[i].codes.size());
    }
  }
  EXPECT_GT(packed, plan.entities.size() / 2);
}

// Lightweight polylines of the drawing reach the band builder: a closed wall of constant width is one mitred strip,
// a polyline whose widths drop to zero halfway packs a strip, then a thin polyline, and one without width keeps its
// arc native.
TEST_F(VectorizerScene, DrawingPolylinesArePackedAsBandsThinRunsAndArcs) {
  const KvScene scene = kvReadScene(R"({
    "entities": [
      {"kind": "polyline", "closed": true, "width": 2, "vertices": [[0, 0], [40, 0], [40, 30], [0, 30]]},
      {"kind": "polyline2d", "vertices": [{"at": [0, 50], "startWidth": 2, "endWidth": 2},
                                         {"at": [20, 50], "startWidth": 0, "endWidth": 0}, [20, 70], [40, 70], [40, 90]]},
      {"kind": "polyline", "vertices": [[0, 90], {"at": [10, 90], "bulge": 1}, [30, 90], [40, 90]]}
    ]})",
                                    "polylines.json", L".");
  const std::vector<Recorded> recorded = recordAll(scene, 1);
  ASSERT_EQ(recorded.size(), 3u);
  constexpr uint8_t kStrip = 34;      // a triangle strip chunk
  constexpr uint8_t kLineChunk = 11;  // a connected polyline of four points or more
  constexpr uint8_t kLine = 3;        // a polyline of two points
  constexpr uint8_t kArc2d = 57;
  EXPECT_EQ(recorded[0].codes, std::vector<uint8_t>{kStrip});
  EXPECT_EQ(recorded[1].codes, (std::vector<uint8_t>{kStrip, kLineChunk}));
  EXPECT_EQ(recorded[2].codes, (std::vector<uint8_t>{kLine, kArc2d, kLine}));
}

// Two drawables that draw with the same traits share one attribute record; a colour change makes a second.
TEST_F(VectorizerScene, OneAttributeRecordPerDistinctSetOfTraits) {
  auto metafile = record([](KvGiWorldDraw& draw) {
    const KvGePoint3d first[2] = {{0, 0, 0}, {1, 0, 0}};
    const KvGePoint3d second[2] = {{0, 1, 0}, {1, 1, 0}};
    draw.geometry().polyline(2, first, nullptr, kKvGiNoMarker);
    draw.geometry().polyline(2, second, nullptr, kKvGiNoMarker);
    draw.subEntityTraits().setTrueColor(KvCmEntityColor(255, 0, 0));
    draw.geometry().polyline(2, first, nullptr, kKvGiNoMarker);
    draw.subEntityTraits().setTrueColor(KvCmEntityColor(255, 0, 0));
    draw.geometry().polyline(2, second, nullptr, kKvGiNoMarker);
  });
  EXPECT_EQ(readGeomPackage(*metafile->slot()).attributeHandles.size(), 2u);
}

}  // namespace
