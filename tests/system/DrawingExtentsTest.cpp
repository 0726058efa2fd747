// The drawing extents that a layout writes back after an update through the loaded kvgs.dll: the floor plan (every
// entity kind, nested blocks, a layer that is off and one that is frozen) drawn through a real window's drawing
// surface leaves in EXTMIN and EXTMAX the union of the database's own extents of every entity it shows. Entities on
// layers that are off or frozen draw nothing and add nothing, infinite lines add nothing, and a text counts with its
// text box (baseline to height along its advance).
#include <gtest/gtest.h>

#include <string>

#include "commands/KvHostDrawing.h"
#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/gs/KvGsView.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"
#include "lib/KvHostModules.h"
#include "scenes/KvSceneReader.h"
#include "support/process/BuiltinSceneFixture.h"

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 900;
// Curves are sampled at half a pixel of the view: about 1.3 drawing units for the plan in this window.
constexpr double kTolerance = 3.0;

bool layerShown(const KvDbObjectId& layerId) {
  auto layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(layerId);
  if (!layer)
    return true;
  const bool shown = !layer->isOff() && !layer->isFrozen();
  layer->close();
  return shown;
}

// The brute-force answer: the union of the database's geometric extents of the model-space entities whose layer
// shows. Blocks are entered by the references' own extents, which cover their nested blocks.
KvGeExtents3d shownEntityExtents(const KvDbDatabase& database) {
  KvGeExtents3d all;
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database.modelSpaceId());
  for (const KvDbObjectId& id : space->entityIds()) {
    KvDbEntityPtr entity = kvdbOpenObjectAs<KvDbEntity>(id);
    if (!entity)
      continue;
    KvGeExtents3d part;
    if (layerShown(entity->layerId()) && entity->bounds(part) && part.isValidExtents())
      all.addExt(part);
    entity->close();
  }
  space->close();
  return all;
}

void expectNear(const KvGePoint3d& actual, const KvGePoint3d& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// The first model-space entity whose layer answers the question, or null.
template <class LayerTest>
KvDbObjectId entityOnLayer(const KvDbDatabase& database, LayerTest test) {
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database.modelSpaceId());
  KvDbObjectId found;
  for (const KvDbObjectId& id : space->entityIds()) {
    KvDbEntityPtr entity = kvdbOpenObjectAs<KvDbEntity>(id);
    if (!entity)
      continue;
    auto layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(entity->layerId());
    if (layer && test(*layer))
      found = id;
    if (layer)
      layer->close();
    entity->close();
    if (!found.isNull())
      break;
  }
  space->close();
  return found;
}

KvDbObjectId layerOf(const KvDbObjectId& entityId) {
  KvDbEntityPtr entity = kvdbOpenObjectAs<KvDbEntity>(entityId);
  const KvDbObjectId layer = entity->layerId();
  entity->close();
  return layer;
}

class DrawingExtents : public BuiltinSceneFixture {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(load("plan")); }
};

TEST_F(DrawingExtents, AreTheUnionOfTheShownEntitiesOfEveryKind) {
  KvDbDatabase& db = *scene.database;
  // The frozen layer's text and a line on the layer that is off lie far outside the rest: shown, they would widen
  // the extents.
  const KvDbObjectId frozenText = entityOnLayer(db, [](const KvDbLayerTableRecord& layer) { return layer.isFrozen(); });
  const KvDbObjectId offEntity = entityOnLayer(db, [](const KvDbLayerTableRecord& layer) { return layer.isOff(); });
  ASSERT_FALSE(frozenText.isNull() || offEntity.isNull()) << "the plan keeps a frozen and an off layer in use";
  {
    auto text = kvdbOpenObjectAs<KvDbText>(frozenText, KvDb::OpenMode::kForWrite);
    ASSERT_TRUE(text) << "the frozen layer holds a text";
    text->setPosition(KvGePoint3d(4000, 3000, 0));
    text->close();
    auto line = KvRxObjectImpl<KvDbLine>::createObject();
    line->setStartPoint(KvGePoint3d(-4000, -3000, -50));
    line->setEndPoint(KvGePoint3d(-3900, -2900, 50));
    line->setLayer(layerOf(offEntity));
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db.modelSpaceId(), KvDb::OpenMode::kForWrite);
    space->appendKvDbEntity(line.get());
    space->close();
  }
  const KvGeExtents3d expected = shownEntityExtents(db);
  ASSERT_TRUE(expected.isValidExtents());

  KvHostWindow window(kWidth, kHeight);
  KvHostDrawing drawing(&db, window);
  IKvixDrawingSurface& surface = drawing.surface();
  KvGsView* view = surface.activeView();
  ASSERT_TRUE(view && surface.device());
  // The view frames the plan as the host does; then the drawing forgets its extents, which the update rewrites.
  view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
  kvhostSetTopView(*view, db, kWidth, kHeight);
  db.setExtmin(KvGePoint3d(-5000, -5000, -5000));
  db.setExtmax(KvGePoint3d(9000, 9000, 9000));
  surface.regenAll(false);
  surface.updateImmediately();
  expectNear(db.extmin(), expected.minPoint(), "EXTMIN");
  expectNear(db.extmax(), expected.maxPoint(), "EXTMAX");

  // Thawed and switched on, both layers widen the extents at the next regeneration, as the host runs after a layer
  // change; the infinite lines of the layer that was off still add nothing.
  for (const KvDbObjectId& entity : {frozenText, offEntity}) {
    auto layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(layerOf(entity), KvDb::OpenMode::kForWrite);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->setIsFrozen(false), Kvix::eOk);
    ASSERT_EQ(layer->setIsOff(false), Kvix::eOk);
    layer->close();
  }
  const KvGeExtents3d shown = shownEntityExtents(db);
  ASSERT_LT(shown.minPoint().x, -3900.0);
  ASSERT_GT(shown.maxPoint().x, 4000.0);
  surface.regenAll(false);
  surface.updateImmediately();
  expectNear(db.extmin(), shown.minPoint(), "EXTMIN with every layer shown");
  expectNear(db.extmax(), shown.maxPoint(), "EXTMAX with every layer shown");
}

}  // namespace
