// The common device properties by name, and the decision on multithreaded regeneration against the host's
// settings and the drawable overrules.
#include <gmock/gmock.h>

#include "devices/properties/KvGsCommonDevice.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxOverrule.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "support/ScopeExit.h"
#include "support/gs/KvGsClassicRegen.h"

namespace {

// A key that the dictionary does not answer yields a default-constructed variant, so a missing
// entry shows up as a failed comparison and a null pointer never reaches kvrxVariantOf.
KvVariant valueOf(const KvRxDictionary& dictionary, const wchar_t* key) {
  KvRxObjectPtr value = dictionary.getAt(KvString(key));
  return value ? kvrxVariantOf(value.get()) : KvVariant();
}

// The settings belong to the CJnSystem singleton and outlive a test, so TearDown resets them;
// gtest runs it even after a failed ASSERT.
class CommonDevice : public ::testing::Test {
 protected:
  void TearDown() override { CJnSystem::instance()->resetSettings(); }
  // Dereferences whatever the singleton holds at that moment, so it must not be called after
  // setSettings(nullptr) until resetSettings has run.
  CJnSettings& settings() { return *CJnSystem::instance()->settings(); }
};

TEST_F(CommonDevice, KeysInOrderWithTheirDefaultsAndEachTakesANewValue) {
  // Has to precede createObject: with a count of 6 in place the device would start with 6, not the
  // 4 in the table.
  settings().setRegenThreadCount(1);  // the host gives no count of its own
  auto device = KvRxObjectImpl<KvGsCommonDevice>::createObject();
  // Row order is the index order checked through keyAt. Each changed value must differ from its
  // initial one, or the read after the put would prove nothing.
  const struct {
    const wchar_t* key;
    KvVariant initial;
    KvVariant changed;
  } kKeys[] = {
      {L"DrawDragging", false, true},
      {L"RtDisplaying", false, true},
      {L"DoubleBufferEnabled", true, false},
      {L"ClearScreen", false, true},
      {L"DiscardBackFaces", false, true},
      {L"HardwareAccelerated", false, true},
      {L"EnableMultithread", false, true},
      {L"ForcePartialUpdate", false, true},
      {L"MaxRegenThreads", uint16_t{4}, uint16_t{7}},
      {L"AntialiasDraw", false, true},
  };
  ASSERT_EQ(device->numEntries(), std::size(kKeys));
  for (uint32_t i = 0; i < std::size(kKeys); ++i) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(kKeys[i].key)));
    EXPECT_EQ(device->keyAt(i), KvString(kKeys[i].key));
    EXPECT_EQ(valueOf(*device, kKeys[i].key), kKeys[i].initial);
    // The boxed temporary lives until the end of this statement, which keeps the raw pointer valid
    // during the call.
    KvRxObjectPtr old = device->putAt(KvString(kKeys[i].key), makeRxVariant(kKeys[i].changed).get());
    ASSERT_TRUE(old);
    EXPECT_EQ(kvrxVariantOf(old.get()), kKeys[i].initial) << "a put answers the old value";
    EXPECT_EQ(valueOf(*device, kKeys[i].key), kKeys[i].changed);
  }
  // The loop left these two properties true by name; the typed getters must see the same state.
  EXPECT_TRUE(device->isEnableMultithread());
  EXPECT_TRUE(device->isForcePartialUpdate());
}

TEST_F(CommonDevice, BadPutsAnswerNullAndChangeNothingRemovalsRaise) {
  auto device = KvRxObjectImpl<KvGsCommonDevice>::createObject();
  auto notAVariant = KvRxObjectImpl<KvGsCommonDevice>::createObject();
  EXPECT_FALSE(device->putAt(KvString(L"ClearScreen"), notAVariant.get()));
  EXPECT_FALSE(device->putAt(KvString(L"ClearScreen"), nullptr));
  EXPECT_FALSE(device->putAt(KvString(L"ClearScreen"), makeRxVariant(KvString(L"yes")).get()));
  // Indices start at 0, so with ten entries numEntries() is 10, the first index without an entry.
  EXPECT_FALSE(device->putAt(device->numEntries(), makeBoolVariant(true).get())) << "an index past the end";
  EXPECT_FALSE(device->putAt(KvString(L"NoSuchKey"), makeBoolVariant(true).get()));
  // ClearScreen starts out false and the refused puts would have set it, so false here shows that
  // none got through.
  EXPECT_FALSE(device->isClearScreen());

  // One pass per overload: by name, by name with an id, and by index. The suffix in 0u makes the
  // argument an unsigned index.
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    try {
      uint32_t id = 0;
      if (form == 0)
        device->remove(KvString(L"ClearScreen"));
      else if (form == 1)
        device->remove(KvString(L"ClearScreen"), id);
      else
        device->remove(0u);
      // Reached only if remove returns normally; the failure is recorded without a throw, so the
      // handler below does not hide it.
      ADD_FAILURE() << "removal went through";
    } catch (const KvError& error) {
      EXPECT_EQ(error.code(), 2);
    }
  }
  EXPECT_EQ(device->numEntries(), 10u);
}

TEST_F(CommonDevice, ThreadCountComesFromTheHostAndIsNeverZero) {
  settings().setRegenThreadCount(6);
  auto device = KvRxObjectImpl<KvGsCommonDevice>::createObject();
  EXPECT_EQ(device->maxRegenThreadsValue(), 6);
  settings().setRegenThreadCount(1);
  EXPECT_EQ(KvRxObjectImpl<KvGsCommonDevice>::createObject()->maxRegenThreadsValue(), 4) << "1 means no host value";

  // A zero put by name is raised to 1. A host count of 0 also ends as 1, whereas a host count of 1
  // gives the default 4.
  device->putAt(KvString(L"MaxRegenThreads"), makeUInt16Variant(0).get());
  EXPECT_EQ(valueOf(*device, L"MaxRegenThreads"), KvVariant(uint16_t{1}));
  settings().setRegenThreadCount(0);
  EXPECT_EQ(KvRxObjectImpl<KvGsCommonDevice>::createObject()->maxRegenThreadsValue(), 1);
}

using kvtest::DrawableOverrule;

// Attached to KvGiDrawable just as the drawable overrule is, and differs in the class it reports,
// which is what the kOther row needs.
class OtherOverrule : public KvRxOverrule {
 public:
  static KvRxClass* desc() { return kvrxEnsureClass(L"CommonDeviceTestOverrule", KvRxOverrule::desc()); }
  KvRxClass* isA() const override { return desc(); }
};

TEST_F(CommonDevice, MultithreadedRegenerationTruthTable) {
  enum class Overrule { kNone, kOther, kDrawable };
  const struct {
    bool enableMultithread;
    bool hostFlag;
    bool hasSettings;
    Overrule overrule;
    bool enabled;
    // The expected count shows its source: 3 was set on the device, 5 comes from the host, and 1
    // is left when there are no settings. It does not follow the enabled column, as disabled rows
    // still expect 5.
    uint16_t threads;
  } kCases[] = {
      {true, false, true, Overrule::kDrawable, true, 3},  // the property wins over everything
      {true, false, false, Overrule::kNone, true, 3},
      {false, false, true, Overrule::kNone, false, 5},
      {false, true, true, Overrule::kNone, true, 5},
      {false, true, true, Overrule::kOther, true, 5},  // overrules of other classes do not count
      {false, true, true, Overrule::kDrawable, false, 5},
      {false, true, false, Overrule::kNone, false, 1},  // a host without settings
  };
  // Both overrules are registered by address, so they are declared outside the loop and outlive
  // the detach step of each row.
  DrawableOverrule drawable;
  OtherOverrule other;
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.enableMultithread << c.hostFlag << c.hasSettings << int(c.overrule));
    // Must come first, because an earlier row may have removed the settings that the next two
    // lines dereference.
    CJnSystem::instance()->resetSettings();
    settings().setRegenThreadCount(5);
    settings().setRegenFlags(c.hostFlag ? uint32_t{kCJnRegenMultithreaded} : 0u);
    auto device = KvRxObjectImpl<KvGsCommonDevice>::createObject();
    // Replaces the count taken from the host at creation, so that 3 and 5 stay distinguishable.
    device->setMaxRegenThreadsValue(3);
    device->setEnableMultithread(c.enableMultithread);
    if (!c.hasSettings)
      CJnSystem::instance()->setSettings(nullptr);
    // Registrations sit on the KvGiDrawable class and would leak into later rows: a drawable
    // overrule left from the first row would turn the fourth from enabled to disabled. Both are
    // removed whichever was added, and the guard stands before the adds so that an early exit is
    // covered too.
    const ScopeExit detach([&drawable, &other] {
      KvRxOverrule::removeOverrule(KvGiDrawable::desc(), &drawable);
      KvRxOverrule::removeOverrule(KvGiDrawable::desc(), &other);
    });
    if (c.overrule == Overrule::kDrawable)
      KvRxOverrule::addOverrule(KvGiDrawable::desc(), &drawable);
    if (c.overrule == Overrule::kOther)
      KvRxOverrule::addOverrule(KvGiDrawable::desc(), &other);
    EXPECT_EQ(device->checkMtRegenEnabled(nullptr), c.enabled);
    EXPECT_EQ(device->maxRegenThreads(nullptr), c.threads);
  }
}

}  // namespace
