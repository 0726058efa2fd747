// The registration rule of the library's runtime classes: parents by cache or by descriptor, the cache filled and
// emptied, and "Class mismatch" for a foreign class of the same name whether or not the cache is filled.
#include <gmock/gmock.h>

#include "kvbase/rx/KvRxModule.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "registration/KvGsClassRegistration.h"

namespace {

class TestGsShape : public KvRxObject {
 public:
  KVGS_DECLARE_MEMBERS(TestGsShape);
};
KVGS_DEFINE_MEMBERS(TestGsShape)

class TestGsCircle : public TestGsShape {
 public:
  KVGS_DECLARE_MEMBERS(TestGsCircle);
};
KVGS_DEFINE_MEMBERS(TestGsCircle)

KvRxObject* makeCircle() { return new KvRxObjectImpl<TestGsCircle>(); }

const KvGsClassRow kRows[] = {
    kvgsClassRow<TestGsShape, KvRxModule>(),
    kvgsClassRow<TestGsCircle, TestGsShape>(makeCircle),
};

class ClassRegistration : public ::testing::Test {
 protected:
  void TearDown() override {
    kvgsDeleteClasses(kRows);
    for (const wchar_t* name : {L"TestGsCircle", L"TestGsShape"})
      deleteKvRxClass(kvrxFindKvRxClass(name));
  }
};

TEST_F(ClassRegistration, RegistersInOrderWithParentsAndRemovesInReverse) {
  kvgsRegisterClasses(kRows);
  KvRxClass* shape = kvrxFindKvRxClass(L"TestGsShape");
  KvRxClass* circle = kvrxFindKvRxClass(L"TestGsCircle");
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(shape->myParent(), KvRxModule::desc()) << "a base-library parent by its descriptor";
  EXPECT_EQ(circle->myParent(), shape) << "a parent of this library by its cache";
  EXPECT_EQ(TestGsCircle::s_classCache.cached(), circle);

  KvRxObjectPtr object(circle->create(), kKvRxObjAttach);
  EXPECT_EQ(object->isA(), circle);
  EXPECT_TRUE(object->isKindOf(shape));

  kvgsRegisterClasses(kRows);
  EXPECT_EQ(kvrxFindKvRxClass(L"TestGsCircle"), circle) << "registering the cached class again changes nothing";

  kvgsDeleteClasses(kRows);
  EXPECT_EQ(kvrxFindKvRxClass(L"TestGsShape"), nullptr);
  EXPECT_EQ(kvrxFindKvRxClass(L"TestGsCircle"), nullptr);
  EXPECT_EQ(TestGsCircle::s_classCache.cached(), nullptr) << "no freed descriptor stays cached";

  kvgsRegisterClasses(kRows);
  EXPECT_NE(kvrxFindKvRxClass(L"TestGsCircle"), nullptr) << "a second registration after removal";
}

TEST_F(ClassRegistration, AClassOfAnotherModuleWithTheSameNameStopsTheStart) {
  // Another module holds a class of the name; with the cache filled or still empty, registering stops the process.
  EXPECT_EXIT(
      {
        newKvRxClass(L"TestGsShape", L"KvRxObject");
        kvgsRegisterClasses(kRows);
      },
      ::testing::ExitedWithCode(kKvRxAbortExitCode), "Class mismatch");
  EXPECT_EXIT(
      {
        kvgsRegisterClasses(kRows);
        TestGsCircle::s_classCache.set(TestGsShape::desc());
        kvgsRegisterClass(kRows[1]);
      },
      ::testing::ExitedWithCode(kKvRxAbortExitCode), "Class mismatch");
}

}  // namespace
