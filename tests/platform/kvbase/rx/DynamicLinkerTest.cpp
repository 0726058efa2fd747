// The dynamic linker on real libraries: load with the loading module set, one module per library, unload with the
// second message, and libraries that are missing, export no entry point or fail their start-up.
#include <gtest/gtest.h>

#include <windows.h>

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxDynamicLinker.h"
#include "kvbase/rx/KvRxModule.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvbase/rx/KvRxVariant.h"

namespace {

// The last value the test module recorded under key, taken out of the registry; -1 when there is none.
int64_t takeRecord(const wchar_t* key) {
  KvRxObjectPtr value(kvrxSysRegistry()->remove(key), kKvRxObjAttach);
  return value ? kvrxVariantOf(value.get()).getInt64() : -1;
}

bool libraryIsLoaded(const wchar_t* file) { return GetModuleHandleW(file) != nullptr; }

TEST(DynamicLinker, LoadsWithTheLoadingModuleAndUnloads) {
  KvRxModule* module = kvrxDynamicLinkerLoadAppEx(L"LinkerTestModule");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(takeRecord(L"LinkerTestModule.message"), 1);
  EXPECT_EQ(takeRecord(L"LinkerTestModule.loading"), reinterpret_cast<intptr_t>(module))
      << "the entry point sees its own module object as the loading module";
  EXPECT_EQ(kvrxLoadingModule(), nullptr) << "cleared after the load message";
  EXPECT_EQ(module->moduleName(), L"LinkerTestModule");
  EXPECT_EQ(module->moduleHandle(), GetModuleHandleW(L"LinkerTestModule.dll"));

  EXPECT_EQ(kvrxDynamicLinkerLoadAppEx(L"LinkerTestModule.dll"), module) << "one module per library";
  EXPECT_EQ(takeRecord(L"LinkerTestModule.message"), -1) << "no second load message";
  EXPECT_EQ(kvrxDynamicLinkerModule(L"LinkerTestModule"), module);

  EXPECT_TRUE(kvrxDynamicLinkerUnloadApp(L"LinkerTestModule"));
  EXPECT_EQ(takeRecord(L"LinkerTestModule.message"), 2);
  EXPECT_FALSE(libraryIsLoaded(L"LinkerTestModule.dll")) << "one FreeLibrary per LoadLibrary";
  EXPECT_EQ(kvrxDynamicLinkerModule(L"LinkerTestModule"), nullptr);
  EXPECT_FALSE(kvrxDynamicLinkerUnloadApp(L"LinkerTestModule")) << "unloading twice does nothing";

  ASSERT_NE(kvrxDynamicLinkerLoadAppEx(L"LinkerTestModule"), nullptr) << "load, unload, load again";
  EXPECT_EQ(takeRecord(L"LinkerTestModule.message"), 1);
  EXPECT_TRUE(kvrxDynamicLinkerUnloadApp(L"LinkerTestModule"));
  takeRecord(L"LinkerTestModule.message");
  takeRecord(L"LinkerTestModule.loading");
}

TEST(DynamicLinker, RefusesLibrariesThatAreNoModules) {
  EXPECT_EQ(kvrxDynamicLinkerLoadAppEx(L"NoSuchModule"), nullptr);
  EXPECT_EQ(kvrxDynamicLinkerLoadAppEx(L""), nullptr);
  EXPECT_EQ(kvrxDynamicLinkerLoadAppEx(nullptr), nullptr);
  EXPECT_EQ(kvrxDynamicLinkerLoadAppEx(L"LinkerNoEntryModule"), nullptr);
  EXPECT_FALSE(libraryIsLoaded(L"LinkerNoEntryModule.dll")) << "a library without entry point is freed again";
  EXPECT_FALSE(kvrxDynamicLinkerUnloadApp(L"NoSuchModule"));
}

TEST(DynamicLinker, AFailedStartUpKeepsNothing) {
  KvRxObjectPtr flag = makeBoolVariant(true);
  kvrxSysRegistry()->putAt(L"LinkerTestModule.fail", flag.detach());
  EXPECT_THROW(kvrxDynamicLinkerLoadAppEx(L"LinkerTestModule"), KvError);
  kvrxRelease(kvrxSysRegistry()->remove(L"LinkerTestModule.fail"));
  EXPECT_EQ(kvrxLoadingModule(), nullptr) << "cleared also when the entry point throws";
  EXPECT_EQ(kvrxDynamicLinkerModule(L"LinkerTestModule"), nullptr);
  EXPECT_FALSE(libraryIsLoaded(L"LinkerTestModule.dll"));

  ASSERT_NE(kvrxDynamicLinkerLoadAppEx(L"LinkerTestModule"), nullptr) << "a later load works";
  EXPECT_TRUE(kvrxDynamicLinkerUnloadApp(L"LinkerTestModule"));
  takeRecord(L"LinkerTestModule.message");
  takeRecord(L"LinkerTestModule.loading");
}

}  // namespace
