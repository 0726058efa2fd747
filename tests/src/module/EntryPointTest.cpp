// The entry point and the two module objects, driven in-process: load and unload with their registrations, the
// messages that change nothing, and the module objects' names, class and loading module.
#include <gmock/gmock.h>

#include <memory>

#include "kvbase/gs/KvGsBaseModule.h"
#include "kvbase/rx/KvRxModule.h"
#include "kvbase/rx/KvRxDynamicLinker.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvcore/CJnSystem.h"
#include "kvgs/CGsService.h"
#include "kvgs/KvgsExports.h"
#include "kvgs/KvixGraphicSystemService.h"
#include "module/entry/GLES2Module.h"
#include "module/entry/KvModuleObjects.h"

namespace {

// Drives the library's entry point as a host would, with raw message numbers, and looks at what it
// leaves in three places: the class registry, the system registry and the host's graphics service
// slot. The fixture plays the dynamic linker by announcing a loading module around the load
// message. Its two predicates tell a complete load from a complete unload. Every test ends with an
// unload, which has to be harmless even where nothing is loaded any more.
constexpr uint32_t kLoad = static_cast<uint32_t>(KvRxAppMessage::kLoad);
constexpr uint32_t kUnload = static_cast<uint32_t>(KvRxAppMessage::kUnload);

// The module object that the dynamic linker makes for the library.
class LoadingModule : public KvRxModule {
 public:
  // Returns its own address, so a test can tell by identity that a module object forwarded the
  // question to this very object.
  void* moduleHandle() const override { return const_cast<LoadingModule*>(this); }
};

// The names that the load registers, in order.
const wchar_t* const kRegisteredNames[] = {L"KvGsModuleEx", L"KvixGraphicSystemServiceImpl"};

class EntryPoint : public ::testing::Test {
 protected:
  // The loading module is announced only for the duration of the call, so the library has to
  // remember it during the load; later questions about the handle cannot find it in the linker.
  void load() {
    kvrxSetLoadingModule(&m_loadingModule);
    EXPECT_EQ(kvrxEntryPoint(kLoad), 0u);
    kvrxSetLoadingModule(nullptr);
  }
  // Runs before m_loadingModule is destroyed, so the library forgets the pointer while it is still
  // valid.
  void TearDown() override { kvrxEntryPoint(kUnload); }

  static bool allRegistered() {
    for (const wchar_t* name : kRegisteredNames) {
      if (!kvrxFindKvRxClass(name))
        return false;
    }
    return kvrxSysRegistry()->at(kKvixGraphicsSystemServiceKey) != nullptr && hostService() != nullptr;
  }
  // This is stricter than the negation of allRegistered: a half-finished unload, with one class or
  // service left behind, fails both predicates.
  static bool noneRegistered() {
    for (const wchar_t* name : kRegisteredNames) {
      if (kvrxFindKvRxClass(name))
        return false;
    }
    return kvrxSysRegistry()->at(kKvixGraphicsSystemServiceKey) == nullptr && hostService() == nullptr;
  }
  static CGsService* hostService() { return CJnSystem::instance()->graphicsService(); }

  LoadingModule m_loadingModule;
};

TEST_F(EntryPoint, LoadRegistersAndUnloadRemovesAgainAndAgain) {
  // The second round shows that an unload leaves no state behind that would block or spoil the
  // next load.
  for (int round = 0; round < 2; ++round) {
    load();
    ASSERT_TRUE(allRegistered()) << "round " << round;
    const KvRxObject* service = kvrxSysRegistry()->at(kKvixGraphicsSystemServiceKey);
    EXPECT_EQ(service->isA(), kvrxFindKvRxClass(L"KvixGraphicSystemServiceImpl"));
    EXPECT_EQ(dynamic_cast<const KvixGraphicSystemService*>(service)->graphicsModule(), classicModule());
    EXPECT_EQ(kvrxFindKvRxClass(L"KvGsModuleEx")->myParent(), KvGsBaseModule::desc());

    EXPECT_EQ(kvrxEntryPoint(kUnload), 0u);
    EXPECT_TRUE(noneRegistered()) << "round " << round;
  }
}

TEST_F(EntryPoint, OtherMessagesASecondLoadAndAnUnloadWithoutLoadChangeNothing) {
  kvrxEntryPoint(0);
  kvrxEntryPoint(3);
  kvrxEntryPoint(kUnload);
  EXPECT_TRUE(noneRegistered());
  EXPECT_FALSE(kvgsIsLoaded());

  // Another module's class of one of the names is not this library's to remove while it is not loaded.
  KvRxClass* foreign = newKvRxClass(L"KvixGraphicSystemServiceImpl", L"KvRxObject");
  kvrxEntryPoint(kUnload);
  EXPECT_EQ(kvrxFindKvRxClass(L"KvixGraphicSystemServiceImpl"), foreign);
  deleteKvRxClass(foreign);

  load();
  // The addresses are kept from the first load, so a second load that replaced either service
  // would show up as a different pointer.
  const KvRxObject* service = kvrxSysRegistry()->at(kKvixGraphicsSystemServiceKey);
  const CGsService* hostServiceBefore = hostService();
  load();
  EXPECT_EQ(kvrxSysRegistry()->at(kKvixGraphicsSystemServiceKey), service) << "a second load is a no-op";
  EXPECT_EQ(hostService(), hostServiceBefore) << "the host keeps the first service";
  for (uint32_t message : {0u, 3u, 0xFFFFFFFFu})
    EXPECT_EQ(kvrxEntryPoint(message), 0u);
  EXPECT_TRUE(allRegistered());
}

TEST_F(EntryPoint, UnloadWhenTheHostHoldsNoServiceStillRemovesTheClasses) {
  load();
  // Once the slot is emptied the library cannot reach the service through the host, so the test
  // takes over its deletion.
  std::unique_ptr<CGsService> dropped(hostService());
  CJnSystem::instance()->setGraphicsService(nullptr);
  kvrxEntryPoint(kUnload);
  for (const wchar_t* name : kRegisteredNames)
    EXPECT_EQ(kvrxFindKvRxClass(name), nullptr) << testing::PrintToString(name);
}

TEST_F(EntryPoint, UnloadLeavesAServiceThatSomebodyElsePutIntoTheSlot) {
  load();
  // The library's service is displaced below and no longer found in the slot at unload, so the
  // test owns it and frees it.
  std::unique_ptr<CGsService> ours(hostService());
  auto theirs = std::make_unique<CGsService>();
  CJnSystem::instance()->setGraphicsService(theirs.get());
  kvrxEntryPoint(kUnload);
  EXPECT_EQ(hostService(), theirs.get()) << "neither deleted nor taken out";
  // Empties the slot before theirs is destroyed at the end of the test; otherwise the host would
  // keep a dangling pointer.
  CJnSystem::instance()->setGraphicsService(nullptr);
}

TEST_F(EntryPoint, ModuleObjectsShareNameAndClassAndKnowTheLoadingModule) {
  load();
  // The cast gives both list elements one type, which the braced list needs.
  for (KvGsModuleEx* module : {classicModule(), static_cast<KvGsModuleEx*>(gles2Module())}) {
    EXPECT_EQ(module->moduleName(), L"KVIX_GIGS_MODULE");
    EXPECT_EQ(module->isA(), kvrxFindKvRxClass(L"KvGsModuleEx"));
    EXPECT_EQ(module->moduleHandle(), &m_loadingModule) << "passed on to the loading module";
  }
  kvrxEntryPoint(kUnload);
  EXPECT_EQ(classicModule()->moduleHandle(), nullptr) << "the loading module is forgotten at unload";
}

}  // namespace
