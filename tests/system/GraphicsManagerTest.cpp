// The graphics managers that the loaded kvgs.dll makes for host view windows through its graphics service.
#include <gmock/gmock.h>
#include <windows.h>

#include <memory>

#include "classic/surface/KvGsDrawingSurface.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvgs/CGsService.h"
#include "lib/KvHostModules.h"
#include "module/service/KvixGraphicsManager.h"

namespace {

class GraphicsManager : public ::testing::Test {
 protected:
  void SetUp() override {
    module = kvhostLoadModule(L"kvgs.dll");
    ASSERT_TRUE(module);
    service = CJnSystem::instance()->graphicsService();
    ASSERT_TRUE(service);
    window = CreateWindowExW(0, L"STATIC", L"manager", WS_POPUP | WS_VISIBLE, 0, 0, 180, 120, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    CJnSystem::instance()->settings()->setShaderRenderer(0);
    DestroyWindow(window);
    if (module)
      module->unload();
  }

  std::unique_ptr<KvHostModule> module;
  const CGsService* service = nullptr;
  HWND window = nullptr;
  CJnDocument document;
  CJnView view{&document, nullptr};
};

TEST_F(GraphicsManager, NullHostViewGivesNoManager) {
  EXPECT_EQ(service->createGsManager(nullptr, window), nullptr);
  service->releaseGsManager(nullptr);
}

TEST_F(GraphicsManager, TheHostSettingPicksTheModuleAndTheSurfaceTakesTheWindow) {
  for (int16_t setting : {int16_t{0}, int16_t{1}, int16_t{-7}}) {
    CJnSystem::instance()->settings()->setShaderRenderer(setting);
    KvixGraphicsManager* manager = service->createGsManager(&view, window);
    ASSERT_TRUE(manager) << setting;
    EXPECT_EQ(manager->usesShaderRenderer(), setting != 0);
    EXPECT_EQ(manager->hostView(), &view);
    ASSERT_TRUE(manager->drawingSurface());
    EXPECT_EQ(manager->drawingSurface()->windowHandle(), window);
    EXPECT_EQ(manager->drawingSurface()->database(), document.database());
    service->releaseGsManager(manager);
  }
}

}  // namespace
