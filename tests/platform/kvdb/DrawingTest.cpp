// What the database's objects hand to the graphics interface when they draw: block records draw their live entities
// in order, entities resolve their traits through their layer, and a paper-space block draws its sheet first through
// the layout-paper extension.
#include <gmock/gmock.h>

#include "KvDbTestSupport.h"
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/tables/KvDbLinetypeTableRecord.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "support/gi/KvGiRecordingVectorizer.h"

using namespace kvdbtest;
using ::testing::ElementsAre;

namespace {

// The context of a drawing: drawables behind ids open through the database.
class DbContext : public KvGiContextForDbDatabase {
 public:
  KvGiDrawable* openDrawable(KvGiObjectId id) const override { return kvdbOpenDrawable(id); }
};

// Draws the sheet as one polygon and writes down which of the three parts were asked for.
class Paper : public KvDbLayoutPaperPE {
 public:
  // The one callback of the three that emits geometry, so a drawn sheet adds exactly one record.
  bool drawPaper(const KvDbPlotSettings*, KvGiWorldDraw* draw, const KvGePoint3d* corners) override {
    log.push_back("paper");
    draw->geometry().polygon(4, corners);
    return true;
  }
  bool drawPaperArea(const KvDbPlotSettings*, KvGiWorldDraw*, const KvGePoint3d*) override {
    log.push_back("area");
    return true;
  }
  // Copies the first corner, so the test can check it after the drawing call has returned.
  bool drawPrintableArea(const KvDbPlotSettings*, KvGiWorldDraw*, const KvGePoint3d* corners) override {
    log.push_back("printable");
    printableCorner = corners[0];
    return true;
  }
  std::vector<std::string> log;
  KvGePoint3d printableCorner;
};

// Connects a fresh database to a vectorizer whose output ends up as records in geometry. Tests
// edit the database, draw an object by its id and then read the records.
class Drawing : public ::testing::Test {
 protected:
  Drawing() {
    context->setDatabase(db.get());
    kvtestStartRecording(vectorizer, context.get(), geometry, 0.01);
  }
  // Peeks at the object instead of opening it. The tests close what they edited before they call
  // this.
  void draw(const KvDbObjectId& id) { vectorizer.draw(kvdbPeekObject<KvDbObject>(id)); }
  // Keeps polylines alone, so a polygon such as the sheet would be left out. The tests give
  // entities different x values, which makes the start x enough to tell which ones were drawn and
  // in what order.
  std::vector<double> startsOfLines() const {
    std::vector<double> xs;
    for (const KvGiRecord& record : geometry.records) {
      if (record.kind == KvGiRecord::Kind::kPolyline)
        xs.push_back(record.points.front().x);
    }
    return xs;
  }
  // The colour is an index, which the tests compare with KvCmEntityColor::fromIndex on the
  // records.
  KvDbObjectId addLayer(const wchar_t* name, uint16_t color) {
    auto table = kvdbOpenObjectAs<KvDbLayerTable>(db->layerTableId(), KvDb::OpenMode::kForWrite);
    auto layer = KvRxObjectImpl<KvDbLayerTableRecord>::createObject();
    layer->setName(name);
    KvCmColor c;
    c.setColorIndex(color);
    layer->setColor(c);
    KvDbObjectId id;
    table->add(id, layer.get());
    table->close();
    return id;
  }

  // Members are destroyed in reverse order, so the database, declared first, outlasts the context
  // and the vectorizer that work on it.
  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvSmartPtr<DbContext> context = KvRxObjectImpl<DbContext>::createObject();
  KvStaticRxObject<KvGiBaseVectorizer> vectorizer;
  KvGiRecordingGeometry geometry;
};

TEST_F(Drawing, BlocksDrawTheirLiveEntitiesInOrderWithTheirLayersTraits) {
  const KvDbObjectId red = addLayer(L"Red", 1);
  const KvDbObjectId hidden = addLayer(L"Hidden", 3);
  std::vector<KvDbObjectId> ids;
  // The value given to each entity is the x where its line starts: 0, 10, 20 and 30 for ids[0] to
  // ids[3].
  for (int i = 0; i < 4; ++i)
    ids.push_back(addEntity(*db, i * 10));
  // Opens, edits and closes in one step, so no entity is still open for writing when the block is
  // drawn.
  const auto change = [](const KvDbObjectId& id, auto&& edit) {
    auto entity = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite);
    edit(*entity);
    entity->close();
  };
  // One case for each entity: the first takes its colour from Red, the second sits on the layer
  // frozen below, the third is erased, and the fourth is on Red too but has a colour and
  // lineweight of its own that must win.
  change(ids[0], [&](TestEntity& e) { e.setLayer(red); });
  change(ids[1], [&](TestEntity& e) { e.setLayer(hidden); });
  change(ids[2], [&](TestEntity& e) { e.erase(); });
  change(ids[3], [&](TestEntity& e) {
    e.setLayer(red);
    e.setColorIndex(5);
    e.setLineWeight(KvGiLineWeight::k050);
  });
  {
    auto layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(hidden, KvDb::OpenMode::kForWrite);
    layer->setIsFrozen(true);
    layer->close();
  }

  draw(db->modelSpaceId());

  EXPECT_THAT(startsOfLines(), ElementsAre(0.0, 30.0)) << "frozen layers and erased entities draw nothing";
  // ASSERT stops the test here, because the checks below index both records.
  ASSERT_EQ(geometry.records.size(), 2u);
  EXPECT_EQ(geometry.records[0].color, KvCmEntityColor::fromIndex(1)) << "by layer";
  // Records carry the layer as the pointer behind its id, so this compares identity and not names.
  EXPECT_EQ(geometry.records[0].layer, red.impl());
  EXPECT_EQ(geometry.records[1].color, KvCmEntityColor::fromIndex(5)) << "its own colour";
  EXPECT_EQ(geometry.records[1].lineWeight, KvGiLineWeight::k050);

  // Thawed, the layer's entities come back; an invisible entity stays away.
  {
    auto layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(hidden, KvDb::OpenMode::kForWrite);
    layer->setIsFrozen(false);
    layer->close();
  }
  // ids[0] lies on the visible layer Red, so its absence from the next drawing comes from its own
  // visibility flag. ids[2] is still erased, which leaves 10 and 30.
  change(ids[0], [](TestEntity& e) { e.setVisibility(false); });
  geometry.clear();
  // Clearing the records empties the output alone; a new view pass is begun as well, because a
  // layer has changed since the last drawing.
  vectorizer.beginViewVectorization();
  draw(db->modelSpaceId());
  EXPECT_THAT(startsOfLines(), ElementsAre(10.0, 30.0));
}

// A door block holds a line on layer "0" (ByLayer colour and linetype) and a line on Walls. Drawn through a
// reference on Doors, the first line takes Doors' colour and its Dashed linetype, laid out in world units; with Doors
// off it disappears while the Walls line still shows; a reference on a frozen layer shows nothing.
TEST_F(Drawing, BlockReferencesLendTheirLayerToLayerZeroWithItsLinetype) {
  KvDbObjectId dashed;
  {
    auto table = kvdbOpenObjectAs<KvDbLinetypeTable>(db->linetypeTableId(), KvDb::OpenMode::kForWrite);
    auto record = KvRxObjectImpl<KvDbLinetypeTableRecord>::createObject();
    record->setName(L"Dashed");
    // A positive length is a dash and a negative one a gap: 12 drawn and 6 skipped, a pattern that
    // repeats every 18 units.
    record->setDashes({12, -6});
    table->add(dashed, record.get());
    table->close();
  }
  const KvDbObjectId doors = addLayer(L"Doors", 3);
  const KvDbObjectId walls = addLayer(L"Walls", 1);
  const KvDbObjectId frozen = addLayer(L"Frozen", 6);
  const auto editLayer = [](const KvDbObjectId& id, auto&& edit) {
    auto layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(id, KvDb::OpenMode::kForWrite);
    edit(*layer);
    layer->close();
  };
  editLayer(doors, [&](KvDbLayerTableRecord& layer) { layer.setLinetypeObjectId(dashed); });
  editLayer(frozen, [](KvDbLayerTableRecord& layer) { layer.setIsFrozen(true); });

  KvDbObjectId door;
  {
    auto table = kvdbOpenObjectAs<KvDbBlockTable>(db->blockTableId(), KvDb::OpenMode::kForWrite);
    auto record = KvRxObjectImpl<KvDbBlockTableRecord>::createObject();
    record->setName(L"Door");
    table->add(door, record.get());
    table->close();
    auto block = kvdbOpenObjectAs<KvDbBlockTableRecord>(door, KvDb::OpenMode::kForWrite);
    // The leaf is given no layer and so stays on layer "0", whose entities take on the layer of
    // the reference. The frame below is moved to Walls before it is appended and must not be
    // affected by that.
    auto leaf = KvRxObjectImpl<KvDbLine>::createObject(KvGePoint3d(0, 0, 0), KvGePoint3d(40, 0, 0));
    block->appendKvDbEntity(leaf.get());
    auto frame = KvRxObjectImpl<KvDbLine>::createObject(KvGePoint3d(0, 10, 0), KvGePoint3d(40, 10, 0));
    frame->setLayer(walls);
    block->appendKvDbEntity(frame.get());
    block->close();
  }
  // Each call adds another insert of the same door to model space, moved by 100 in x. Drawing the
  // returned id instead of model space keeps the other inserts out of the records.
  const auto reference = [&](const KvDbObjectId& onLayer) {
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
    auto insert = KvRxObjectImpl<KvDbBlockReference>::createObject();
    insert->setBlockTableRecord(door);
    insert->setPosition(KvGePoint3d(100, 0, 0));
    insert->setLayer(onLayer);
    KvDbObjectId id;
    space->appendKvDbEntity(id, insert.get());
    space->close();
    return id;
  };
  const KvDbObjectId onDoors = reference(doors);

  draw(onDoors);
  ASSERT_EQ(geometry.records.size(), 4u) << "three dashes and the Walls line";
  // The leaf runs from 100 to 140, so its dashes are 100 to 112, 118 to 130 and 136 to 140. The
  // third would reach 148 and is cut at the end of the line, hence the min.
  for (int i = 0; i < 3; ++i) {
    const KvGiRecord& dash = geometry.records[size_t(i)];
    EXPECT_EQ(dash.color, KvCmEntityColor::fromIndex(3));
    EXPECT_EQ(dash.layer, doors.impl());
    EXPECT_NEAR(dash.points.front().x, 100 + 18 * i, 1e-9);
    EXPECT_NEAR(dash.points.back().x, std::min(112.0 + 18 * i, 140.0), 1e-9);
  }
  // The Walls line keeps its own layer's colour, even though the reference is on Doors.
  EXPECT_EQ(geometry.records[3].color, KvCmEntityColor::fromIndex(1));
  EXPECT_EQ(geometry.records[3].points.size(), 2u) << "Walls is continuous";

  // Off and frozen differ for a reference: with its layer off, the insert still draws the contents
  // that have a layer of their own.
  editLayer(doors, [](KvDbLayerTableRecord& layer) { layer.setIsOff(true); });
  geometry.clear();
  vectorizer.beginViewVectorization();
  draw(onDoors);
  ASSERT_EQ(geometry.records.size(), 1u);
  EXPECT_EQ(geometry.records[0].layer, walls.impl());

  geometry.clear();
  // Even the Walls line is gone, although Walls itself is neither off nor frozen. No new view pass
  // is begun here, since no layer has changed since the last one.
  draw(reference(frozen));
  EXPECT_TRUE(geometry.records.empty());
}

TEST_F(Drawing, APaperSpaceBlockDrawsItsSheetFirst) {
  KvStaticRxObject<Paper> paper;
  // The extension is attached to the class descriptor, which every layout shares, and by the
  // address of a local object. It must be detached before this test returns.
  KvDbLayout::desc()->addX(KvDbLayoutPaperPE::desc(), &paper);
  db->setTilemode(false);
  {
    auto block = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->paperSpaceId(), KvDb::OpenMode::kForWrite);
    auto entity = newEntity();
    // The value is again the start x, so this entity is expected at (5, 0, 0).
    entity->setValue(5);
    block->appendKvDbEntity(entity.get());
    block->close();
  }
  draw(db->paperSpaceId());
  // Detached before the first ASSERT, which could return early and leave the descriptor pointing
  // at a destroyed object.
  KvDbLayout::desc()->delX(KvDbLayoutPaperPE::desc());

  EXPECT_THAT(paper.log, ElementsAre("paper", "area", "printable"));
  // The sheet's corner is the origin less the margins, (0 - 7.5, 0 - 20), so coordinates in the
  // block are measured from the printable area and not from the edge of the paper.
  EXPECT_EQ(paper.printableCorner, KvGePoint3d(0, 0, 0)) << "the printable area starts at the origin";
  // One polygon and one entity: the other two callbacks are logged but emit nothing.
  ASSERT_EQ(geometry.records.size(), 2u);
  EXPECT_EQ(geometry.records.front().points.front(), KvGePoint3d(-7.5, -20, 0))
      << "the sheet (its lower left corner, 7.5 and 20 millimetres of margin away) comes first";
  // The sheet viewport, the view of paper space, draws no border; the entity comes last.
  EXPECT_EQ(geometry.records.back().points.front(), KvGePoint3d(5, 0, 0));

  // Without the extension the sheet draws nothing, and the model layout never does.
  geometry.clear();
  vectorizer.beginViewVectorization();
  // Here the layouts are drawn directly and not through their blocks, so the entity at x = 5 is
  // not expected either.
  draw(db->layoutManager()->activeLayoutId());
  draw(db->layoutManager()->findLayoutNamed(L"Model"));
  EXPECT_TRUE(geometry.records.empty());
}

}  // namespace
