// kvgs.dll loaded into this process the way kvhost loads it: what its load registers, what its unload leaves, the
// messages that change nothing, and the exports.
#include <gmock/gmock.h>
#include <windows.h>

#include <optional>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxDynamicLinker.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbApiVersion.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvgs/KvgsEntry.h"
#include "kvgs/KvixGraphicSystemService.h"
#include "lib/KvHostModules.h"
#include "lib/KvHostRegistryState.h"

namespace {

// The messages are plain numbers because the tests also send 0 and 3, which are written as
// literals, through the same send() call.
constexpr uint32_t kLoad = static_cast<uint32_t>(KvRxAppMessage::kLoad);
constexpr uint32_t kUnload = static_cast<uint32_t>(KvRxAppMessage::kUnload);
// The two tests that map the library themselves append this name directly to
// kvhostExecutableFolder(), with no separator added in between.
constexpr const wchar_t* kModuleFile = L"kvgs.dll";

// Every class that the load registers, in registration order, with its parent.
const KvHostClassEntry kRegisteredClasses[] = {
    {L"KvGsBaseTraditionalView", L"KvGsBaseVectorizeViewMT"},
    {L"KvGsVectorizeView", L"KvGsBaseTraditionalView"},
    {L"KvGsVisualView", L"KvGsVectorizeView"},
    {L"KvGsModuleEx", L"KvGsBaseModule"},
    {L"KvixGraphicSystemServiceImpl", L"KvRxObject"},
    {L"KvixGraphicsManager", L"KvRxObject"},
    {L"KvGsLayout", L"KvRxObject"},
    {L"KvGsModelSpaceLayout", L"KvGsLayout"},
    {L"KvGsBaseTraditionalDevice", L"KvGsBaseDevice"},
    {L"KvGiTransientDrawable", L"KvGiDrawable"},
    {L"KvGiDefaultContextEx", L"KvGiContextForDbDatabase"},
    {L"KvGiGraphicContext", L"KvGiDefaultContextEx"},
    {L"KvixGsModel", L"KvGsBaseModel"},
    // The shader module's, after every classic class.
    {L"KvGsBaseTrDevice", L"KvGsBaseDevice"},
    {L"KvGsBaseTrView", L"KvGsBaseVectorizeView"},
    {L"KvTrVecMaterialTextureData", L"KvGiMaterialTextureData"},
    {L"KvixGsModel3d", L"KvixGsModel"},
    {L"KvTrMfElementStorage", L"KvMfStorage"},
};

// The snapshot also holds classes that other libraries registered, so it is first filtered down to
// the names in the table. The filter keeps the snapshot's order, so a missing class, a repeated
// one or a changed order fails the comparison. A class that the load registers but the table lacks
// is dropped by the filter and goes unnoticed, so a new class has to be added to the table at its
// place in the order.
void expectLoaded(const KvHostRegistryState& state) {
  std::vector<KvHostClassEntry> found;
  for (const KvHostClassEntry& cls : state.classes) {
    // There is no break after a match, so names in the table must be unique: a name listed twice
    // would put one registered class into found twice.
    for (const KvHostClassEntry& wanted : kRegisteredClasses) {
      if (cls.name == wanted.name)
        found.push_back(cls);
    }
  }
  EXPECT_THAT(found, ::testing::ElementsAreArray(kRegisteredClasses));
  EXPECT_THAT(state.entries,
              ::testing::Contains(KvHostRegistryEntry{kKvixGraphicsSystemServiceKey, L"KvixGraphicSystemServiceImpl"}));
  EXPECT_TRUE(state.graphicsService) << "the host holds the graphics service";
}

// Only what the module itself adds is checked here; whatever the base library keeps for itself may
// stay in the snapshot.
void expectUnloaded(const KvHostRegistryState& state) {
  for (const KvHostClassEntry& cls : kRegisteredClasses)
    EXPECT_FALSE(state.hasClass(cls.name)) << "left behind: " << testing::PrintToString(cls.name);
  EXPECT_FALSE(state.hasEntry(kKvixGraphicsSystemServiceKey));
  EXPECT_FALSE(state.graphicsService) << "the service is taken back";
}

TEST(ModuleLoad, LoadUnloadAndLoadAgain) {
  // The base library describes its own classes and services on first use and keeps them, so each unload is
  // compared with the state that the first one left: a second round must leave exactly the same.
  std::optional<KvHostRegistryState> afterFirstUnload;
  // Round 0 only stores its state after the unload; round 1 is the one that compares against it.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto module = kvhostLoadModule(kModuleFile);
    expectLoaded(kvhostRegistryState());
    EXPECT_NE(KvDbLayout::desc()->getX(KvDbLayoutPaperPE::desc()), nullptr) << "the layouts carry the paper";
    module->unload();
    const KvHostRegistryState after = kvhostRegistryState();
    expectUnloaded(after);
    EXPECT_EQ(KvDbLayout::desc()->getX(KvDbLayoutPaperPE::desc()), nullptr);
    if (!afterFirstUnload) {
      afterFirstUnload = after;
      continue;
    }
    // The graphics service is not compared here because expectUnloaded has already required it to
    // be absent in both rounds.
    EXPECT_EQ(after.classes, afterFirstUnload->classes);
    EXPECT_EQ(after.entries, afterFirstUnload->entries);
  }
}

TEST(ModuleLoad, UnloadAndLoadMessagesWithoutFreeingTheLibrary) {
  auto module = kvhostLoadModule(kModuleFile);
  // The module is loaded before the loop and again at the end of each round, so a round can begin
  // with the unload message.
  for (int round = 0; round < 2; ++round) {
    module->send(kUnload);
    expectUnloaded(kvhostRegistryState());
    module->send(kLoad);
    const KvHostRegistryState state = kvhostRegistryState();
    expectLoaded(state);
    // The service is looked up again in every round, because the unload removed the entry that the
    // previous round read.
    const KvRxObject* service = kvrxSysRegistry()->at(kKvixGraphicsSystemServiceKey);
    // Descriptors are compared by address. A service that survived the unload would still point at
    // the old descriptor, although the new one is registered under the same name.
    EXPECT_EQ(service->isA(), kvrxFindKvRxClass(L"KvixGraphicSystemServiceImpl"))
        << "the service's class is the one registered now, not the one freed at the unload";
    EXPECT_NE(dynamic_cast<const KvixGraphicSystemService*>(service)->graphicsModule(), nullptr);
  }
}

TEST(ModuleLoad, OtherMessagesASecondLoadAndASecondUnloadChangeNothing) {
  auto module = kvhostLoadModule(kModuleFile);
  const KvHostRegistryState loaded = kvhostRegistryState();
  // Addresses are kept as well as the snapshot: a second service of the same class would leave the
  // class list equal but change the pointer.
  const KvRxObject* service = kvrxSysRegistry()->at(kKvixGraphicsSystemServiceKey);
  const CGsService* hostService = CJnSystem::instance()->graphicsService();
  for (uint32_t message : {0u, 3u, kLoad})
    EXPECT_EQ(module->send(message), 0u) << message;
  EXPECT_EQ(kvhostRegistryState().classes, loaded.classes);
  EXPECT_EQ(kvrxSysRegistry()->at(kKvixGraphicsSystemServiceKey), service) << "the load message again is a no-op";
  EXPECT_EQ(CJnSystem::instance()->graphicsService(), hostService) << "and hands the host no second service";

  module->send(kUnload);
  // The baseline is taken anew, since the messages below arrive in the unloaded state, where a
  // repeated kUnload has nothing left to remove.
  const KvHostRegistryState unloaded = kvhostRegistryState();
  for (uint32_t message : {0u, 3u, kUnload})
    EXPECT_EQ(module->send(message), 0u) << message;
  EXPECT_EQ(kvhostRegistryState().classes, unloaded.classes);
  EXPECT_EQ(kvhostRegistryState().entries, unloaded.entries);
}

TEST(ModuleLoad, AMissingModuleIsAnErrorThatNamesIt) {
  try {
    kvhostLoadModule(L"kvgs_no_such_module");
    // Reached only if the load returns instead of throwing; without it the test would pass
    // silently in that case.
    ADD_FAILURE() << "loaded";
  } catch (const KvHostError& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr("kvgs_no_such_module"));
  }
}

TEST(ModuleLoad, ApiVersionIsTheDatabaseLibrarysAlsoBeforeTheLoad) {
  // The library mapped without its load message, as an export called early would find it.
  HMODULE library = LoadLibraryW((kvhostExecutableFolder() + kModuleFile).c_str());
  ASSERT_NE(library, nullptr);
  auto apiVersion =
      reinterpret_cast<KvgsApiVersionFn>(reinterpret_cast<void*>(GetProcAddress(library, "kvrxGetApiVersion")));
  ASSERT_NE(apiVersion, nullptr);
  EXPECT_EQ(apiVersion(), kvrxGetApiVersion());
  // Mapping the library must not register the service; that is left to the load message, which is
  // not sent here.
  EXPECT_FALSE(kvhostRegistryState().hasEntry(kKvixGraphicsSystemServiceKey));
  FreeLibrary(library);
}

// The exports of base-library members answer their constants for any argument, also before the load message.
TEST(ModuleLoad, KernelMemberExportsAnswerTheirConstants) {
  using KernelFn = void (*)(void* kernel);
  using DelRefFn = bool (*)(void* kernel);
  using ConfigFn = void* (*)();
  HMODULE library = LoadLibraryW((kvhostExecutableFolder() + kModuleFile).c_str());
  ASSERT_NE(library, nullptr);
  // A missing name is a non-fatal failure here, so one run reports every absent export; the
  // ASSERT_TRUE after the lookups then stops the test before a null pointer is called.
  auto find = [&](const char* name) {
    void* symbol = reinterpret_cast<void*>(GetProcAddress(library, name));
    EXPECT_NE(symbol, nullptr) << name << " is not exported";
    return symbol;
  };
  // The names are mangled C++ symbols in which each identifier follows its length, such as 11
  // before KvGsManager. Renaming a class or method, or changing a parameter type, changes the
  // exported name.
  auto releaseKernel =
      reinterpret_cast<KernelFn>(find("_ZN11KvGsManager21releaseGraphicsKernelEP18KvGsGraphicsKernel"));
  auto getConfig = reinterpret_cast<ConfigFn>(find("_ZN11KvGsManager9getConfigEv"));
  auto addRef = reinterpret_cast<KernelFn>(find("_ZN18KvGsGraphicsKernel6addRefEv"));
  auto delRef = reinterpret_cast<DelRefFn>(find("_ZN18KvGsGraphicsKernel6delRefEv"));
  ASSERT_TRUE(releaseKernel && getConfig && addRef && delRef);

  int anyObject = 0;
  // Neither argument is a real kernel. An export that dereferenced its argument would fault on
  // null, and one that wrote a count through it would be likely to change anyObject, which must
  // still be 0 afterwards.
  for (void* kernel : {static_cast<void*>(nullptr), static_cast<void*>(&anyObject)}) {
    releaseKernel(kernel);
    addRef(kernel);
    // The answer is false even straight after addRef, so no reference count is kept behind these
    // two calls.
    EXPECT_FALSE(delRef(kernel));
  }
  EXPECT_EQ(getConfig(), nullptr);
  EXPECT_EQ(anyObject, 0);
  FreeLibrary(library);
}

}  // namespace
