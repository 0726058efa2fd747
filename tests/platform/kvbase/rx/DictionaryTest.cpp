// Dictionaries: the plain one by key and id, and a property set whose entries run descriptors on their object.
#include <gtest/gtest.h>

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxPropDesc.h"
#include "kvbase/rx/basics/KvResBuf.h"

namespace {

TEST(Dictionary, KeysIdsAndIteration) {
  KvRxDictionaryPtr dict = kvrxCreateRxDictionary();
  KvRxVariantPtr one = makeInt32Variant(1);
  uint32_t id = 99;
  EXPECT_TRUE(dict->putAt(L"One", one.get(), &id).isNull());
  EXPECT_EQ(id, 0u);
  dict->putAt(L"Two", makeInt32Variant(2).get());
  dict->putAt(L"Three", makeInt32Variant(3).get());
  EXPECT_EQ(kvrxNumRefs(one.get()), 2u) << "the dictionary holds a reference";

  KvRxObjectPtr old = dict->putAt(L"One", makeInt32Variant(10).get());
  EXPECT_EQ(old.get(), one.get()) << "replacing answers the old value";
  EXPECT_EQ(dict->idAt(L"Two"), 1u);
  EXPECT_EQ(dict->idAt(L"two"), KvRxDictionary::kNoId) << "case-sensitive by default";
  EXPECT_TRUE(dict->putAt(7, one.get()).isNull()) << "an id beyond the entries changes nothing";
  EXPECT_EQ(dict->numEntries(), 3u);

  dict->remove(L"One");
  EXPECT_EQ(dict->keyAt(0), KvString(L"Two")) << "later ids move down";
  std::vector<std::wstring> keys;
  for (KvRxDictionaryIteratorPtr it = dict->newIterator(); !it->done(); it->next())
    keys.push_back(it->key().str() + L"=" + std::to_wstring(kvrxVariantOf(it->object().get()).getInt32()));
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"Two=2", L"Three=3"}));

  KvRxDictionaryPtr folded = kvrxCreateRxDictionary(false);
  folded->putAt(L"WindowHDC", one.get());
  EXPECT_TRUE(folded->has(L"windowhdc"));
}

// A device-like object with two properties.
class TestDevice : public KvRxDispatchImpl<> {
 public:
  bool doubleBuffer = true;
  uint16_t threads = 4;

  KvRxDictionary* propertiesMap() const override {
    static const KvRxDictionaryPtr map = [] {
      KvRxDictionaryPtr m = kvrxCreateRxDictionary();
      kvrxAddProperties(
          *m,
          {
              kvrxMakePropDesc(
                  L"DoubleBufferEnabled",
                  [](const KvRxObject* o) { return KvVariant(static_cast<const TestDevice*>(o)->doubleBuffer); },
                  [](KvRxObject* o, const KvVariant& v) { static_cast<TestDevice*>(o)->doubleBuffer = v.getBool(); }),
              kvrxMakePropDesc(
                  L"MaxRegenThreads",
                  [](const KvRxObject* o) { return KvVariant(static_cast<const TestDevice*>(o)->threads); },
                  [](KvRxObject* o, const KvVariant& v) { static_cast<TestDevice*>(o)->threads = v.getUInt16(); }),
              kvrxMakePropDesc(
                  L"DPI", [](const KvRxObject*) { return KvVariant(int32_t(96)); }, nullptr),
          });
      return m;
    }();
    return map.get();
  }
};

TEST(Dictionary, PropertySetRunsDescriptors) {
  TestDevice device;
  EXPECT_EQ(device.numEntries(), 3u);
  EXPECT_TRUE(kvrxVariantOf(device.getAt(L"DoubleBufferEnabled").get()).getBool());

  KvRxObjectPtr old = device.putAt(L"MaxRegenThreads", makeUInt16Variant(8).get());
  EXPECT_EQ(kvrxVariantOf(old.get()).getUInt16(), 4) << "a put answers the old value";
  EXPECT_EQ(device.threads, 8);

  // Bad values are answered with null and change nothing: not a variant, out of range, read-only.
  KvResBufPtr notAVariant = KvResBuf::newInt16(2);
  EXPECT_TRUE(device.putAt(L"MaxRegenThreads", notAVariant.get()).isNull());
  EXPECT_TRUE(device.putAt(L"MaxRegenThreads", makeInt32Variant(-1).get()).isNull());
  EXPECT_TRUE(device.putAt(L"DPI", makeInt32Variant(300).get()).isNull());
  EXPECT_EQ(device.threads, 8);
  EXPECT_EQ(kvrxVariantOf(device.getAt(L"DPI").get()).getInt32(), 96);

  EXPECT_TRUE(device.getAt(L"NoSuchKey").isNull());
  EXPECT_TRUE(device.putAt(3, makeBoolVariant(true).get()).isNull()) << "an index at the entry count";
  try {
    device.remove(L"DPI");
    FAIL() << "a fixed property set cannot lose entries";
  } catch (const KvError& error) {
    EXPECT_EQ(error.code(), Kvix::eNotApplicable);
  }
  EXPECT_TRUE(device.has(L"DPI"));
}

}  // namespace
