// The host singleton: one instance, and the settings it starts with. What the settings do is checked where kvgs
// reads them: the shader-renderer choice by the graphics manager's tests, the thread count by the classic
// devices' "MaxRegenThreads", the plot-style service by the host-services tests; the service slot by the entry
// point's load and unload.
#include <gtest/gtest.h>

#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "support/ScopeExit.h"

namespace {

TEST(HostSystem, OneInstanceWithoutAServiceUntilAModuleLoads) {
  CJnSystem* system = CJnSystem::instance();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(CJnSystem::instance(), system);
  EXPECT_EQ(system->graphicsService(), nullptr);
}

TEST(HostSystem, SettingsStartWithUserDefaultsAndAHostMayHaveNone) {
  CJnSystem* system = CJnSystem::instance();
  const ScopeExit restore([system] { system->resetSettings(); });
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

  CJnSettings hosts;
  hosts.setNaviCube(0);
  system->setSettings(&hosts);
  EXPECT_EQ(system->settings(), &hosts) << "the host's own settings object";
  system->setSettings(nullptr);
  EXPECT_EQ(system->settings(), nullptr) << "a host without settings";
  settings->setShaderRenderer(1);
  system->resetSettings();
  ASSERT_NE(system->settings(), nullptr);
  EXPECT_EQ(system->settings()->shaderRenderer(), 0) << "reset brings back the defaults";
}

}  // namespace
