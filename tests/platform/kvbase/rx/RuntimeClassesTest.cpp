// Runtime classes: registration by name, derivation, protocol extensions, and reference counting through queryX.
#include <gtest/gtest.h>

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace {

int gLiveShapes = 0;

class TestShape : public KvRxObject {
 public:
  TestShape() { ++gLiveShapes; }
  ~TestShape() override { --gLiveShapes; }
  static KvRxClass* desc() { return kvrxFindKvRxClass(L"TestShape"); }
  KvRxClass* isA() const override { return desc(); }
};

KvRxObject* makeShape() { return new KvRxObjectImpl<TestShape>(); }

TEST(RuntimeClasses, RegisterFindCreateDelete) {
  KvRxClass* cls = newKvRxClass(L"TestShape", L"KvRxObject", 0, makeShape);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(kvrxFindKvRxClass(L"TestShape"), cls);
  EXPECT_EQ(newKvRxClass(L"TestShape", L"KvRxObject"), nullptr) << "a taken name is refused";
  EXPECT_EQ(newKvRxClass(L"Orphan", L"NoSuchParent"), nullptr) << "an unknown parent is refused";
  EXPECT_TRUE(cls->isDerivedFrom(KvRxObject::desc()));

  KvRxObjectPtr shape(cls->create(), kKvRxObjAttach);
  EXPECT_EQ(gLiveShapes, 1);
  EXPECT_TRUE(shape->isKindOf(KvRxObject::desc()));
  EXPECT_EQ(kvrxNumRefs(shape.get()), 1u);
  {
    KvRxObjectPtr copy = shape;
    EXPECT_EQ(kvrxNumRefs(shape.get()), 2u);
  }
  EXPECT_EQ(kvrxNumRefs(shape.get()), 1u);
  shape.release();
  EXPECT_EQ(gLiveShapes, 0) << "the last release deletes the object once";

  deleteKvRxClass(cls);
  EXPECT_EQ(kvrxFindKvRxClass(L"TestShape"), nullptr);
}

TEST(RuntimeClasses, StaticObjectsIgnoreReferences) {
  newKvRxClass(L"TestShape", L"KvRxObject", 0, makeShape);
  {
    KvStaticRxObject<TestShape> shape;
    kvrxRelease(&shape);
    kvrxRelease(&shape);
    EXPECT_EQ(gLiveShapes, 1);
    EXPECT_EQ(kvrxNumRefs(&shape), 0u);
  }
  deleteKvRxClass(kvrxFindKvRxClass(L"TestShape"));
}

TEST(RuntimeClasses, ProtocolExtensionsFollowTheParentChain) {
  KvRxClass* base = newKvRxClass(L"TestBase", L"KvRxObject");
  KvRxClass* derived = newKvRxClass(L"TestDerived", L"TestBase");
  KvRxClass* protocol = newKvRxClass(L"TestProtocol", L"KvRxObject");
  KvStaticRxObject<KvRxObject> extension;
  EXPECT_EQ(base->addX(protocol, &extension), nullptr);
  EXPECT_EQ(derived->getX(protocol), &extension);
  EXPECT_EQ(base->delX(protocol), &extension);
  EXPECT_EQ(derived->getX(protocol), nullptr);
  for (KvRxClass* cls : {protocol, derived, base})
    deleteKvRxClass(cls);
}

TEST(RuntimeClasses, FailedCastThrowsNotThatKindOfClass) {
  KvStaticRxObject<KvRxObject> object;
  EXPECT_EQ(object.queryX(KvRxClass::desc()), nullptr);
  EXPECT_THROW(object.x(KvRxClass::desc()), KvError_NotThatKindOfClass);
  try {
    object.x(KvRxClass::desc());
  } catch (const KvError& error) {
    EXPECT_EQ(error.status(), Kvix::eNotThatKindOfClass);
  }
}

TEST(SystemRegistry, OwnsByKeyAndHandsBackOnRemove) {
  KvStaticRxObject<KvRxObject> first;
  KvStaticRxObject<KvRxObject> second;
  KvRxSysRegistry* reg = kvrxSysRegistry();
  EXPECT_EQ(reg->putAt(L"TestKey", &first), nullptr);
  EXPECT_EQ(reg->putAt(L"TestKey", &second), &first);
  EXPECT_EQ(reg->at(L"TestKey"), &second);
  EXPECT_EQ(reg->remove(L"TestKey"), &second);
  EXPECT_EQ(reg->remove(L"TestKey"), nullptr);
}

}  // namespace
