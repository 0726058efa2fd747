// The graphics managers that the loaded kvgs.dll makes for host view windows through its graphics service.
#include <gmock/gmock.h>
#include <windows.h>

#include <memory>

#include "surface/KvGsDrawingSurface.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/KvEditor.h"
#include "kvdb/entities/solids/KvDb3dSolid.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvgs/CGsService.h"
#include "lib/KvHostModules.h"
#include "layouts/KvGsLayout.h"
#include "module/service/KvixGraphicsManager.h"

namespace {

// Makes graphics managers through the service that CJnSystem offers once kvgs.dll is loaded, and
// checks what each ties together: a host view, a window, and the surface, device, model, layout
// and views behind them. SetUp loads the module before it asks for the service. A test makes its
// managers with createGsManager and gives them back with releaseGsManager, which has to happen
// before TearDown destroys the window and unloads the module. The shader-renderer setting is
// shared by the whole process and decides which module a new manager uses.
class GraphicsManager : public ::testing::Test {
 protected:
  void SetUp() override {
    module = kvhostLoadModule(L"kvgs.dll");
    ASSERT_TRUE(module);
    service = CJnSystem::instance()->graphicsService();
    ASSERT_TRUE(service);
    window = CreateWindowExW(0, L"STATIC", L"manager", WS_POPUP | WS_VISIBLE, 0, 0, 180, 120, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    // A value left behind would pick the module for the next test, and the one that switches
    // modules counts on 0.
    CJnSystem::instance()->settings()->setShaderRenderer(0);
    DestroyWindow(window);
    if (module)
      module->unload();
  }

  std::unique_ptr<KvHostModule> module;
  const CGsService* service = nullptr;
  HWND window = nullptr;
  // Declared before view, which is given its address: members are built in this order and
  // destroyed in reverse.
  CJnDocument document;
  CJnView view{&document, nullptr};
};

TEST_F(GraphicsManager, NullHostViewGivesNoManager) {
  EXPECT_EQ(service->createGsManager(nullptr, window), nullptr);
  // The null result can be handed straight back, so a caller needs no check before releasing.
  service->releaseGsManager(nullptr);
}

TEST_F(GraphicsManager, TheHostSettingPicksTheModuleAndTheSurfaceTakesTheWindow) {
  for (int16_t setting : {int16_t{0}, int16_t{1}, int16_t{-7}}) {
    // Set before the manager is made, which takes its module from it. Any of the non-zero values
    // here picks the shader renderer, the negative one too.
    CJnSystem::instance()->settings()->setShaderRenderer(setting);
    KvixGraphicsManager* manager = KvixGraphicsManager::of(service->createGsManager(&view, window));
    ASSERT_TRUE(manager) << setting;
    EXPECT_EQ(manager->usesShaderRenderer(), setting != 0);
    EXPECT_EQ(manager->hostView(), &view);
    ASSERT_TRUE(manager->drawingSurface());
    EXPECT_EQ(manager->drawingSurface()->windowHandle(), window);
    EXPECT_EQ(manager->drawingSurface()->database(), document.database());
    if (setting == 0) {
      // The classic window device is sized from the window's client rectangle.
      auto* device = KvGsBaseDevice::cast(manager->currentDevice());
      ASSERT_TRUE(device);
      RECT client{};
      // A client rectangle starts at 0, 0, so right and bottom are its size: 180 x 120 for this
      // frameless popup.
      GetClientRect(window, &client);
      EXPECT_EQ(device->outputRect().m_min, (KvGsDCPoint{0, 0}));
      EXPECT_EQ(device->outputRect().m_max, (KvGsDCPoint{client.right, client.bottom}));
      EXPECT_EQ(manager->currentModel(), manager->drawingSurface()->currentModel());
    }
    service->releaseGsManager(manager);
  }
}

TEST_F(GraphicsManager, SwitchingModulesKeepsTheSurfaceAndKernelsAreAlwaysClassic) {
  KvixGraphicsManager* manager = KvixGraphicsManager::of(service->createGsManager(&view, window));
  ASSERT_TRUE(manager);
  IKvixDrawingSurface* surface = manager->drawingSurface();
  EXPECT_TRUE(manager->switchModule(0));
  EXPECT_FALSE(manager->usesShaderRenderer());
  EXPECT_TRUE(manager->switchModule(1));
  EXPECT_TRUE(manager->usesShaderRenderer());
  // The pointer was taken before the switches, so a host that keeps it need not fetch the surface
  // again.
  EXPECT_EQ(manager->drawingSurface(), surface);
  EXPECT_EQ(surface->windowHandle(), window);
  // As an argument, -1 means the host setting, here 0, and so leads back from the shader renderer
  // to the classic one. In the setting itself a negative value counts as on.
  EXPECT_TRUE(manager->switchModule(-1)) << "the host setting is 0";
  EXPECT_FALSE(manager->usesShaderRenderer());

  // Kinds 1 and 2 have kernels of their own; 7 gets the same one as 0, the base kernel.
  KvGsGraphicsKernel* base = manager->graphicsKernel(7);
  KvGsGraphicsKernel* openGL = manager->graphicsKernel(1);
  KvGsGraphicsKernel* selfDraw = manager->graphicsKernel(2);
  EXPECT_EQ(manager->graphicsKernel(0), base);
  EXPECT_NE(base, openGL);
  EXPECT_NE(base, selfDraw);
  EXPECT_NE(openGL, selfDraw);
  manager->switchModule(1);
  EXPECT_EQ(manager->graphicsKernel(2), selfDraw) << "also on a shader-renderer window";
  service->releaseGsManager(manager);
}

// The surface holds its transient-object reactor in the host's editor while it lives, which shows from outside when
// the surface goes.
TEST_F(GraphicsManager, TheLastReleaseDestroysTheSurface) {
  KvEditor* editor = KvEditor::registered();
  ASSERT_TRUE(editor);
  // Reactors are counted against this baseline, since the editor may already hold others.
  const size_t before = editor->numReactors();
  IKvixGraphicsManager* manager = service->createGsManager(&view, window);
  ASSERT_TRUE(manager);
  EXPECT_EQ(editor->numReactors(), before + 1);
  // The manager now has two references, so the first release leaves one and the manager may still
  // be used; the second takes the last. After that the pointer is dead and only the editor's count
  // can be asked.
  kvrxAddRef(KvixGraphicsManager::of(manager));
  service->releaseGsManager(manager);
  EXPECT_EQ(editor->numReactors(), before + 1) << "a reference is left";
  EXPECT_EQ(manager->drawingSurface()->windowHandle(), window);
  service->releaseGsManager(manager);
  EXPECT_EQ(editor->numReactors(), before);
}

// The surface hands out its current model and layout as reference-counted objects, which the host may hold longer
// than the window: the surface then tells them it goes, and they go later without calling into it. Held only while
// the window lives, they leave the window drawing as before.
TEST_F(GraphicsManager, AModelAndLayoutHeldByTheHostMayOutliveTheirWindow) {
  // The id outlives the block below, so the box can be opened again later and changed after its
  // window has gone.
  KvDbObjectId box;
  {
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(document.database()->modelSpaceId(), KvDb::OpenMode::kForWrite);
    auto solid = KvRxObjectImpl<KvDb3dSolid>::createObject();
    ASSERT_EQ(solid->createBox({2, 2, 0}, {6, 6, 2}), Kvix::eOk);
    space->appendKvDbEntity(box, solid.get());
    space->close();
  }
  // The first pass releases the window while the host still holds model and layout; the second
  // lets go of them first and then draws again.
  for (bool windowFirst : {true, false}) {
    IKvixGraphicsManager* manager = service->createGsManager(&view, window);
    ASSERT_TRUE(manager);
    IKvixDrawingSurface* surface = manager->drawingSurface();
    surface->updateImmediately();
    // Without the attach tag these pointers add references of their own to the surface's objects,
    // which is what lets both outlive it.
    KvSmartPtr<KvGsModel> model(surface->currentModel());
    KvSmartPtr<KvGsLayout> layout(surface->currentLayout());
    ASSERT_TRUE(model && layout);
    if (windowFirst) {
      service->releaseGsManager(manager);
      EXPECT_EQ(layout->surface(), nullptr) << "the layout forgot the surface";
      // Neither call may reach for the destroyed surface. There is no result to compare: getting
      // through is the check.
      layout->invalidateAndUpdate();
      model->invalidate(KvGsModel::kInvalidateAll);
      // The database outlives the window, so its entities can still change while the model is
      // held; that too must not lead back to the surface.
      auto solid = kvdbOpenObjectAs<KvDb3dSolid>(box, KvDb::OpenMode::kForWrite);
      ASSERT_TRUE(solid);
      solid->createBox({1, 1, 0}, {7, 7, 3});
      solid->close();
      model.release();
      layout.release();
    } else {
      model.release();
      layout.release();
      // Dropping the host's references must leave the surface's own in place, or the update below
      // would draw with a layout that is gone.
      EXPECT_TRUE(surface->currentLayout()->surface()) << "the surface still holds its layout";
      surface->invalidateRect(nullptr);
      surface->updateImmediately();
      service->releaseGsManager(manager);
    }
  }
}

TEST_F(GraphicsManager, AViewMadeForAViewportTakesItsView) {
  IKvixGraphicsManager* manager = service->createGsManager(&view, window);
  ASSERT_TRUE(manager);
  KvDbDatabase* db = document.database();
  auto table = kvdbOpenObjectAs<KvDbViewportTable>(db->viewportTableId());
  ASSERT_TRUE(table);
  auto record = kvdbOpenObjectAs<KvDbViewportTableRecord>(table->currentViewportId(), KvDb::OpenMode::kForWrite);
  ASSERT_TRUE(record);
  // Looks straight down at (3, 4) from a height of 10. Target and position are what the finished
  // view is compared with.
  KvDbViewCamera camera;
  camera.target = KvGePoint3d(3, 4, 0);
  camera.position = KvGePoint3d(3, 4, 10);
  camera.fieldWidth = 40;
  camera.fieldHeight = 30;
  // The camera is set through the view extension found for the record, a separate object, so the
  // record is passed to it again.
  KvAbstractViewPE::of(record.get())->setCamera(record.get(), camera);

  KvSmartPtr<KvGsView> made(manager->createGsView(record.get()), kKvRxObjAttach);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->target(), KvGePoint3d(3, 4, 0));
  EXPECT_EQ(made->position(), KvGePoint3d(3, 4, 10));
  record->close();
  table->close();

  // A null source is allowed and still gives a view, unlike an object that has no view to show,
  // which throws below.
  KvSmartPtr<KvGsView> plain(manager->createGsView(nullptr), kKvRxObjAttach);
  EXPECT_TRUE(plain) << "without a source the view keeps its own";
  // The layer need not be in a database: it is refused for what it is. The throw leaves no view to
  // let go of, and the manager is released as usual.
  auto layer = KvRxObjectImpl<KvDbLayerTableRecord>::createObject();
  EXPECT_THROW(manager->createGsView(layer.get()), KvError) << "a layer shows no view";
  service->releaseGsManager(manager);
}

}  // namespace
