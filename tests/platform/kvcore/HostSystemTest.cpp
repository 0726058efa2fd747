// The host singleton: its graphics-service slot and its settings object.
#include <gtest/gtest.h>

#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"

namespace {

TEST(HostSystem, GraphicsServiceSlotStoresAndClears) {
  CJnSystem* system = CJnSystem::instance();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(CJnSystem::instance(), system);
  EXPECT_EQ(system->graphicsService(), nullptr);
  int token = 0;
  auto* service = reinterpret_cast<CGsService*>(&token);  // the slot never looks inside
  system->setGraphicsService(service);
  EXPECT_EQ(system->graphicsService(), service);
  system->setGraphicsService(nullptr);
  EXPECT_EQ(system->graphicsService(), nullptr);
}

TEST(HostSystem, SettingsStartWithUserDefaultsAndTakeTheHostsValues) {
  CJnSystem* system = CJnSystem::instance();
  CJnSettings* settings = system->settings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->shaderRenderer(), 0) << "new windows use the classic pipeline";
  EXPECT_EQ(settings->layoutCacheMode(), 2);
  EXPECT_NE(settings->naviCube(), 0);
  EXPECT_TRUE(settings->regenFlags() & kCJnRegenMultithreaded);
  EXPECT_GE(settings->regenThreadCount(), 1);
  EXPECT_EQ(settings->cursorDrawMode(), 0);
  EXPECT_EQ(settings->plotStyleService(), nullptr);
  EXPECT_EQ(settings->regenProgress(), nullptr);
  EXPECT_DOUBLE_EQ(settings->lineWeightDisplayScale(), 0.5);
  EXPECT_NE(settings->sceneGraph(), 0);
  EXPECT_TRUE(settings->sceneGraphFlags() & kCJnSceneGraphMultithreaded);

  settings->setShaderRenderer(1);
  settings->setLayoutCacheMode(CJnLayoutCacheMode::kNone);
  settings->setCursorDrawMode(CJnCursorDrawMode::kXor);
  settings->setRegenThreadCount(6);
  EXPECT_EQ(system->settings()->shaderRenderer(), 1);
  EXPECT_EQ(system->settings()->layoutCacheMode(), 0);
  EXPECT_EQ(system->settings()->cursorDrawMode(), 1);
  EXPECT_EQ(system->settings()->regenThreadCount(), 6);

  CJnSettings hosts;
  hosts.setNaviCube(0);
  system->setSettings(&hosts);
  EXPECT_EQ(system->settings()->naviCube(), 0);
  system->setSettings(nullptr);
  EXPECT_EQ(system->settings(), nullptr) << "a host without settings";
  system->resetSettings();
  ASSERT_NE(system->settings(), nullptr);
  EXPECT_EQ(system->settings()->shaderRenderer(), 0) << "reset brings back the defaults";
}

}  // namespace
