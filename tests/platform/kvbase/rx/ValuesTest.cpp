// Strings, variants, system-variable values, mutexes and feature switches.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvFeatureMgr.h"
#include "kvbase/rx/basics/KvMutex.h"
#include "kvbase/rx/basics/KvResBuf.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvbase/rx/basics/KvString.h"

namespace {

TEST(String, CompareIgnoringCase) {
  EXPECT_EQ(KvString(L"Wireframe").compareNoCase(L"WIREFRAME"), 0);
  EXPECT_LT(KvString(L"abc").compareNoCase(L"ABD"), 0);
  EXPECT_GT(KvString(L"abcd").compareNoCase(L"ABC"), 0);
  EXPECT_EQ(KvAnsiString("zh-CN").compareNoCase("ZH-cn"), 0);
  EXPECT_EQ(KvString(L"a.b.c").find(L".", 2), 3);
  EXPECT_EQ(KvString(L"layout1").mid(6), KvString(L"1"));
}

TEST(String, Utf8RoundTripAndMalformedBytes) {
  const KvString wide(L"Gr\u00FC\u00DFe \u4E2D \U0001F600");
  const KvAnsiString utf8(wide);
  EXPECT_EQ(utf8.str(),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE4\xB8\xAD \xF0\x9F\x98\x80");
  EXPECT_EQ(KvString(utf8), wide);
  // A truncated sequence, an overlong form and a lone continuation byte each decode to U+FFFD.
  EXPECT_EQ(KvString(KvAnsiString("a\xE4\xB8")), KvString(L"a\uFFFD"));
  EXPECT_EQ(KvString(KvAnsiString("\xC0\xAF")), KvString(L"\uFFFD\uFFFD"));
  EXPECT_EQ(KvString(KvAnsiString("\x80z")), KvString(L"\uFFFDz"));
}

TEST(Variant, IntegerReadsConvertWithinRange) {
  EXPECT_EQ(KvVariant(int32_t(4)).getUInt16(), 4);
  EXPECT_TRUE(KvVariant(int64_t(2)).getBool());
  EXPECT_EQ(KvVariant(true).getInt32(), 1);
  EXPECT_EQ(KvVariant(int64_t(0x7FFF0000ABCD)).getIntPtr(), intptr_t(0x7FFF0000ABCD));
  EXPECT_EQ(KvVariant(uint64_t(1) << 63).getUInt64(), uint64_t(1) << 63);
  EXPECT_DOUBLE_EQ(KvVariant(int16_t(-3)).getDouble(), -3.0);

  const auto invalid = [](auto&& read) {
    try {
      read();
      return false;
    } catch (const KvError& error) {
      return error.code() == Kvix::eInvalidInput;
    }
  };
  EXPECT_TRUE(invalid([] { KvVariant(int32_t(70000)).getUInt16(); })) << "no silent truncation";
  EXPECT_TRUE(invalid([] { KvVariant(int32_t(-1)).getUInt32(); }));
  EXPECT_TRUE(invalid([] { KvVariant(uint64_t(1) << 63).getInt64(); }));
  EXPECT_TRUE(invalid([] { KvVariant(1.5).getInt32(); }));
  EXPECT_TRUE(invalid([] { KvVariant(KvString(L"4")).getInt32(); }));
  EXPECT_TRUE(invalid([] { KvVariant().getBool(); }));
  EXPECT_TRUE(invalid([] { KvVariant(int32_t(1)).getString(); }));
}

TEST(Variant, RuntimeVariantsAndTheirClassCheck) {
  KvRxVariantPtr value = makeUInt16Variant(8);
  EXPECT_EQ(kvrxNumRefs(value.get()), 1u);
  EXPECT_EQ(kvrxVariantOf(value.get()).getUInt16(), 8);
  EXPECT_EQ(makeBoolVariant(true)->type(), KvVariant::Type::kBool);
  EXPECT_EQ(makeInt64Variant(-5)->getInt64(), -5);

  KvResBufPtr notAVariant = KvResBuf::newInt16(1);
  EXPECT_THROW(kvrxVariantOf(notAVariant.get()), KvError_NotThatKindOfClass);
  EXPECT_THROW(kvrxVariantOf(nullptr), KvError_NotThatKindOfClass);

  KvVariant holder(static_cast<const KvRxObject*>(notAVariant.get()));
  EXPECT_EQ(kvrxNumRefs(notAVariant.get()), 2u) << "a variant holds a reference to its object";
  holder.setInt32(3);
  EXPECT_EQ(kvrxNumRefs(notAVariant.get()), 1u);
}

TEST(ResBuf, ReadsBySystemVariableWidth) {
  EXPECT_EQ(KvResBuf::newInt16(3)->getInt32(), 3) << "a 16-bit variable reads as int32";
  EXPECT_EQ(KvResBuf::newInt32(-7)->getInt32(), -7);
  EXPECT_DOUBLE_EQ(KvResBuf::newInt16(2)->getDouble(), 2.0);
  EXPECT_EQ(KvResBuf::newPoint3d({1, 2, 3})->getPoint3d(), KvGePoint3d(1, 2, 3));
  EXPECT_THROW(KvResBuf::newDouble(1.0)->getInt32(), KvError);
  EXPECT_THROW(KvResBuf::newInt32(1)->getInt16(), KvError);
  EXPECT_THROW(KvResBuf::newRb()->getString(), KvError);
  EXPECT_TRUE(KvResBuf::newString(L"x")->isEqualTo(KvResBuf::newString(L"x").get()));
}

TEST(ResBuf, AValueMadeAfterOthersWereReleasedStartsEmpty) {
  // Released values may hand their memory to the next ones.
  for (int round = 0; round < 3; ++round) {
    std::vector<KvResBufPtr> values;
    for (int i = 0; i < 40; ++i)
      values.push_back(KvResBuf::newString(KvString(std::wstring(64, L'a' + i % 26))));
    values.clear();
    const KvResBufPtr fresh = KvResBuf::newRb();
    EXPECT_EQ(fresh->type(), KvResBuf::Type::kNone);
    EXPECT_THROW(fresh->getString(), KvError);
    EXPECT_EQ(KvResBuf::newString(L"b")->getString().str(), L"b");
  }
}

TEST(Mutex, IsReentrantAndCreatedOnceOnFirstGet) {
  KvMutex mutex;
  mutex.lock();
  EXPECT_TRUE(mutex.tryLock()) << "the holder may lock again";
  mutex.unlock();
  mutex.unlock();

  KvMutexPtr holder;
  EXPECT_EQ(holder.peek(), nullptr);
  std::vector<KvMutex*> seen(8);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      while (!go)
        std::this_thread::yield();
      seen[i] = holder.get();
    });
  go = true;
  for (std::thread& t : threads)
    t.join();
  for (KvMutex* m : seen)
    EXPECT_EQ(m, holder.peek()) << "threads racing for the first get share one mutex";

  int counter = 0;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([&] {
      for (int k = 0; k < 10000; ++k) {
        KvMutexPtrAutoLock lock(&holder);
        ++counter;
      }
    });
  for (std::thread& t : workers)
    t.join();
  EXPECT_EQ(counter, 40000);
  KvMutexPtrAutoLock none(static_cast<KvMutex*>(nullptr));  // locks nothing, must not crash
}

TEST(FeatureMgr, SwitchesAreOffUntilSet) {
  KvFeatureMgr& features = KvFeatureMgr::instance();
  constexpr uint64_t kNoCulling = 0x87C260AE;
  EXPECT_FALSE(features.isEnabled(kNoCulling));
  features.setEnabled(kNoCulling, true);
  EXPECT_TRUE(features.isEnabled(kNoCulling));
  EXPECT_FALSE(features.isEnabled(590629503));
  features.setEnabled(kNoCulling, false);
  EXPECT_FALSE(features.isEnabled(kNoCulling));
}

}  // namespace
