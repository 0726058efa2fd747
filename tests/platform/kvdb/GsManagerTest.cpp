// Layout set-up: the views and model that the database makes for a layout through a device, and the model kept in
// step with the database while its helper lives.
#include <gmock/gmock.h>

#include "KvDbTestSupport.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/KvGsBaseModule.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/KvRxPropDesc.h"
#include "kvdb/layouts/KvDbGsManager.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"

using namespace kvdbtest;
using ::testing::ElementsAre;

namespace {

// Views that draw nothing: these tests look at the views' set-up, not at what they draw.
class View : public KvGsBaseVectorizeView {
 public:
  bool vectorizeDrawable(const KvGiDrawable*) override { return true; }
};

// Each factory method returns a raw pointer to a new reference-counted object, and whoever
// receives it takes over that first reference.
class Module : public KvGsBaseModule {
 protected:
  KvGsBaseDevice* createInnerDevice() override { return new KvRxObjectImpl<KvGsBaseDevice>(); }
  KvGsBaseVectorizeView* createInnerVisualView() override { return new KvRxObjectImpl<View>(); }
  KvGsBaseDevice* createInnerBitmapDevice() override { return new KvRxObjectImpl<KvGsBaseDevice>(); }
  KvGsBaseVectorizeView* createInnerView() override { return new KvRxObjectImpl<View>(); }
};

// Writes what the model hears as "added|modified|erased <entity value>".
class ModelLog : public KvGsModelReactor {
 public:
  bool onAdded(KvGsModel*, KvGiDrawable* added, KvGiDrawable* parent) override { return note("added", added, parent); }
  bool onModified(KvGsModel*, KvGiDrawable* modified, KvGiDrawable* parent) override {
    return note("modified", modified, parent);
  }
  bool onErased(KvGsModel*, KvGiDrawable* erased, KvGiDrawable* parent) override {
    return note("erased", erased, parent);
  }
  // Keeps the object's id beside the text, so a test can check both what changed and where. A
  // property flagged kRebuildsGraphics gets a suffix, as in "property Color rebuilds".
  bool onPropertyModified(KvGsModel*, KvGiObjectId object, const KvRxPropDesc* property) override {
    log.push_back("property " + KvAnsiString(property->name()).str() +
                  ((property->flags() & KvRxPropDesc::kRebuildsGraphics) ? " rebuilds" : ""));
    objects.push_back(object);
    return true;
  }
  std::vector<KvGiObjectId> objects;
  std::vector<std::string> log;
  // Grows together with the added, modified and erased entries of the log. Property entries add
  // nothing here, so the two vectors match by index just when no property change was heard.
  std::vector<KvGiDrawable*> parents;

 private:
  // Drawables that are no TestEntity, such as a changed block record, are passed over. The
  // expected logs can therefore list the test's own entities alone.
  bool note(const char* what, KvGiDrawable* drawable, KvGiDrawable* parent) {
    if (auto* entity = kvrxCast<TestEntity>(drawable)) {
      log.push_back(std::string(what) + " " + std::to_string(entity->value()));
      parents.push_back(parent);
    }
    return true;
  }
};

// The view must derive from KvGsViewImpl: the cast gives null for any other class, and the result
// is dereferenced at once.
const KvGsClientViewInfo& infoOf(KvGsView* view) { return dynamic_cast<KvGsViewImpl*>(view)->getClientViewInfo(); }

// Members are destroyed in reverse order of declaration: context, device, module and then the
// database, which the others work on. A helper from setup() is a local of the test body, so it is
// gone before all of them.
class GsManager : public ::testing::Test {
 protected:
  void SetUp() override {
    module.initApp();
    // Attaching takes over the reference that createDevice() returns. Without the flag the pointer
    // would add one of its own and the device would never be freed.
    device = KvSmartPtr<KvGsDevice>(module.createDevice(), kKvRxObjAttach);
    // The set-up finds the database through the context; a context without one yields no helper,
    // as the last test here checks.
    context->setDatabase(db.get());
  }
  void TearDown() override { module.uninitApp(); }
  std::unique_ptr<KvGsLayoutHelper> setup() {
    return std::unique_ptr<KvGsLayoutHelper>(KvDbGsManager::setupActiveLayoutViews(device.get(), context.get()));
  }
  // Adds a second record under the same active name, because the records that share this name
  // together make up the tiled arrangement. It takes the right half of the window, x from 0.5 to
  // 1.
  KvDbObjectId addTiledViewport() {
    auto table = kvdbOpenObjectAs<KvDbViewportTable>(db->viewportTableId(), KvDb::OpenMode::kForWrite);
    auto record = KvRxObjectImpl<KvDbViewportTableRecord>::createObject();
    record->setName(viewportActiveNameStr());
    record->setCorners(KvGePoint2d(0.5, 0.0), KvGePoint2d(1.0, 1.0));
    KvDbViewParams view;
    view.target = KvGePoint3d(10, 20, 0);
    // The length matters as well as the direction: target (10, 20, 0) plus (0, 0, 5) puts the
    // camera at (10, 20, 5).
    view.viewDirection = KvGeVector3d(0, 0, 5);
    view.viewHeight = 50.0;
    view.renderMode = KvDb::RenderMode::kWireframe;
    record->setView(view);
    KvDbObjectId id;
    table->add(id, record.get());
    table->close();
    return id;
  }

  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvStaticRxObject<Module> module;
  KvSmartPtr<KvGsDevice> device;
  KvSmartPtr<KvGiContextForDbDatabase> context = KvRxObjectImpl<KvGiContextForDbDatabase>::createObject();
};

TEST_F(GsManager, ModelSpaceGetsOneViewPerTiledViewport) {
  // The record has to be there before setup() makes the views. With the one that a new database
  // brings along, two views are expected.
  const KvDbObjectId second = addTiledViewport();
  auto helper = setup();
  ASSERT_TRUE(helper);
  EXPECT_TRUE(helper->isModelSpace());
  EXPECT_TRUE(kvrxCast<KvGsModelLayoutHelper>(helper.get()));
  ASSERT_EQ(helper->numViews(), 2);
  EXPECT_EQ(helper->layoutId(), db->layoutManager()->activeLayoutId().impl());
  ASSERT_TRUE(helper->gsModel());

  KvGsView* view = helper->viewAt(1);
  EXPECT_EQ(infoOf(view).viewportObjectId, second.impl());
  EXPECT_EQ(infoOf(view).viewportId, 3) << "the second tiled viewport is number 3";
  KvGePoint2d lowerLeft, upperRight;
  view->getViewport(lowerLeft, upperRight);
  EXPECT_EQ(lowerLeft, KvGePoint2d(0.5, 0.0));
  EXPECT_EQ(upperRight, KvGePoint2d(1.0, 1.0));
  EXPECT_EQ(helper->activeView(), helper->viewAt(0)) << "the first record is the current viewport";
  // The link runs both ways: the view's info names the record, and the record answers its view.
  EXPECT_EQ(kvdbPeekObject<KvDbViewportTableRecord>(second)->gsView(), view);
  EXPECT_EQ(view->userGiContext(), context.get());

  // The record's view is the graphics view's camera: looking down at (10, 20) from 5 units, 50 units high, as wide
  // as the viewport's half of the window is (aspect 0.5).
  EXPECT_EQ(view->target(), KvGePoint3d(10, 20, 0));
  EXPECT_EQ(view->position(), KvGePoint3d(10, 20, 5));
  EXPECT_NEAR(view->upVector().y, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(view->fieldHeight(), 50.0);
  EXPECT_DOUBLE_EQ(view->fieldWidth(), 25.0);
  EXPECT_EQ(view->mode(), KvGsView::kWireframe);
}

TEST_F(GsManager, TheModelHearsOfEntitiesWhileTheHelperLives) {
  auto helper = setup();
  ModelLog log;
  // Registered after setup(), so the log starts with what happens to the database from here on.
  helper->gsModel()->addModelReactor(&log);

  const KvDbObjectId id = addEntity(*db, 1);
  {
    auto entity = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite);
    // The change is heard at close, by which time the entity already answers 2; hence "modified 2"
    // and not "modified 1".
    entity->setValue(2);
    entity->close();
  }
  {
    auto entity = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite);
    entity->erase();
    entity->close();
  }
  EXPECT_THAT(log.log, ElementsAre("added 1", "modified 2", "erased 2")) << "an erased entity's close is no change";
  const KvGiDrawable* space = kvdbPeekObject<KvDbBlockTableRecord>(db->modelSpaceId());
  EXPECT_THAT(log.parents, ElementsAre(space, space, space)) << "entities come with their block record";

  // The log is a local declared after the helper, so it would be destroyed first. Taking it off
  // the model keeps the model from holding a dangling pointer.
  helper->gsModel()->removeModelReactor(&log);
  helper.reset();
  // There is no expectation to follow: the step passes if the append runs through without touching
  // the destroyed helper.
  addEntity(*db, 3);  // the helper is gone: nothing may reach its model
}

// A property set by name reaches the model with its descriptor, once, before the change itself; a property the
// entity lacks or a value it refuses tells nothing and changes nothing.
TEST_F(GsManager, ThePropertiesSetByNameReachTheModelWithTheirDescriptors) {
  auto helper = setup();
  const KvDbObjectId id = addEntity(*db, 1);
  ModelLog log;
  helper->gsModel()->addModelReactor(&log);
  {
    auto entity = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite);
    // Two values for one property in the same write open are merged: the model hears of Color
    // once, and the entity ends up with 4.
    EXPECT_EQ(entity->setProperty(L"Color", KvVariant(uint16_t{3})), Kvix::eOk);
    EXPECT_EQ(entity->setProperty(L"Color", KvVariant(uint16_t{4})), Kvix::eOk);
    // An unknown name is answered with a status, while a value that the property cannot take
    // throws. Callers have to handle both.
    EXPECT_EQ(entity->setProperty(L"Elevation", KvVariant(2.0)), Kvix::eKeyNotFound);
    EXPECT_THROW(entity->setProperty(L"Visible", KvVariant(KvString(L"no"))), KvError);
    // 300 fits into uint16_t, so it is refused for its value and not for its type.
    EXPECT_THROW(entity->setProperty(L"Color", KvVariant(uint16_t{300})), KvError);
    EXPECT_TRUE(log.log.empty()) << "nothing is told before the close";
    entity->close();
    // Closing does not give up the smart pointer's reference, so the entity can still be read. It
    // shows 4, the last accepted value, with neither refused call leaving a trace.
    EXPECT_EQ(entity->colorIndex(), 4);
    EXPECT_TRUE(entity->visibility());
  }
  EXPECT_THAT(log.log, ElementsAre("property Color rebuilds", "modified 1"));
  EXPECT_THAT(log.objects, ElementsAre(id.impl()));
  {
    auto entity = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite);
    entity->close();
  }
  // The empty write open adds one plain "modified 1" to the two entries above, making 3. Had the
  // property list survived the first close, "property Color rebuilds" would come again and make 4.
  EXPECT_EQ(log.log.size(), 3u) << "a later write open has no property changes of its own";
  helper->gsModel()->removeModelReactor(&log);
}

// A layout empties its views, lets its helper go and then its device with the views; whoever still holds the model
// holds a model that no view lists any more, and that hears nothing of the database.
TEST_F(GsManager, AModelHeldByAnotherOwnerOutlivesItsViews) {
  addEntity(*db, 1);
  auto helper = setup();
  ASSERT_TRUE(helper);
  // Built without the attach flag, the pointer adds a reference of its own, which keeps the model
  // alive when the helper lets go.
  KvSmartPtr<KvGsModel> model(helper->gsModel());
  ASSERT_TRUE(model);
  ModelLog log;
  model->addModelReactor(&log);
  // The views are emptied while helper and device still exist; after the reset below there is no
  // helper left to reach them through.
  for (int i = 0; i < helper->numViews(); ++i)
    helper->viewAt(i)->eraseAll();
  helper.reset();
  device.release();

  // Invalidating must cope with a model whose views are all gone.
  model->invalidate(KvGsModel::kInvalidateAll);
  addEntity(*db, 2);
  EXPECT_TRUE(log.log.empty());
  // The reactor leaves before the model's last reference is dropped, so the model never points to
  // a log that has ended.
  model->removeModelReactor(&log);
  model.release();
}

TEST_F(GsManager, PaperSpaceGetsTheSheetAndItsViewports) {
  // Leaving tile mode makes the paper layout active, and setup() works on the active layout.
  db->setTilemode(false);
  KvDbObjectId onId, offId;
  {
    auto paper = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->paperSpaceId(), KvDb::OpenMode::kForWrite);
    // Looping over addresses lets the append write the new ids straight into onId and offId, and
    // lets the comparisons below tell which viewport is being made.
    for (KvDbObjectId* id : {&onId, &offId}) {
      auto viewport = KvRxObjectImpl<KvDbViewport>::createObject();
      // The default sheet is 297 x 210 with its lower left corner at (-7.5, -20).
      viewport->setCenterPoint(KvGePoint3d(id == &onId ? 66.75 : 215.25, 85.0, 0.0));
      viewport->setWidth(148.5);
      viewport->setHeight(105.0);
      // Number 1 belongs to the sheet's own viewport, so floating ones start at 2.
      viewport->setNumber(id == &onId ? 2 : 3);
      viewport->setOn(id == &onId);
      paper->appendKvDbEntity(*id, viewport.get());
    }
    paper->close();
  }
  auto helper = setup();
  ASSERT_TRUE(helper);
  EXPECT_FALSE(helper->isModelSpace());
  auto* paperHelper = kvrxCast<KvGsPaperLayoutHelper>(helper.get());
  ASSERT_TRUE(paperHelper);
  // The sheet's overall view comes first, then one for each floating viewport. The one that is off
  // gets a view too, merely an invisible one.
  ASSERT_EQ(helper->numViews(), 3);
  KvGsView* overall = paperHelper->overallView();
  ASSERT_EQ(overall, helper->viewAt(0));
  EXPECT_EQ(infoOf(overall).viewportFlags, KvGsClientViewInfo::kHelperView);
  EXPECT_EQ(helper->activeView(), overall) << "no floating viewport is active";

  KvGsView* on = paperHelper->viewForViewport(onId.impl());
  KvGsView* off = paperHelper->viewForViewport(offId.impl());
  ASSERT_TRUE(on && off);
  EXPECT_TRUE(on->isVisible());
  EXPECT_FALSE(off->isVisible()) << "a viewport that is off shows nothing";
  KvGePoint2d lowerLeft, upperRight;
  on->getViewport(lowerLeft, upperRight);
  // In x the viewport runs from 66.75 - 74.25 = -7.5 to 141, the left half of the 297 wide sheet.
  // In y it runs from 32.5 to 137.5; less the sheet's -20 that is 52.5 and 157.5 of 210, or 0.25
  // and 0.75.
  EXPECT_NEAR(lowerLeft.x, 0.0, 1e-12);
  EXPECT_NEAR(upperRight.x, 0.5, 1e-12);
  EXPECT_NEAR(lowerLeft.y, 0.25, 1e-12);
  EXPECT_NEAR(upperRight.y, 0.75, 1e-12);
}

TEST_F(GsManager, NothingToSetUpGivesNoHelper) {
  EXPECT_EQ(KvDbGsManager::setupActiveLayoutViews(nullptr, context.get()), nullptr);
  auto empty = KvRxObjectImpl<KvGiContextForDbDatabase>::createObject();
  EXPECT_EQ(KvDbGsManager::setupActiveLayoutViews(device.get(), empty.get()), nullptr) << "no database";
  // The id is valid and opens, but to an object of another class; this too must end in null and
  // not in an exception.
  EXPECT_EQ(KvDbGsManager::setupLayoutViews(db->layerZero(), device.get(), context.get()), nullptr)
      << "a layer is no layout";
}

}  // namespace
