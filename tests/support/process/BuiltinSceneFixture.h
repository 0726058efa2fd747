// kvgs.dll loaded into the test process as kvhost loads it, and one of kvhost's built-in scenes read into a new
// drawing: the fixture of the system tests that draw or inspect a scene in-process. Afterwards the scene's drawing
// goes first, then the module, and the host's settings return to their defaults.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kvcore/CJnSystem.h"
#include "lib/KvHostModules.h"
#include "scenes/KvSceneReader.h"

class BuiltinSceneFixture : public ::testing::Test {
 protected:
  // Call through ASSERT_NO_FATAL_FAILURE: a failed step stops the set-up.
  void load(const std::string& sceneName) {
    module = kvhostLoadModule(L"kvgs.dll");
    ASSERT_TRUE(module);
    KvSceneOptions options;
    options.builtinFolder = kvhostExecutableFolder() + L"scenes";
    scene = kvLoadScene(sceneName, options);
    ASSERT_TRUE(scene.database);
  }
  void TearDown() override {
    scene = {};
    if (module)
      module->unload();
    CJnSystem::instance()->resetSettings();
  }

  std::unique_ptr<KvHostModule> module;
  KvScene scene;
};
