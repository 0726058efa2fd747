// What the tests of a classic device's regeneration share, those of the device class in-process and those of the
// loaded module's window device: the host's progress meter that counts, the overrule that makes a drawable's
// regeneration single-threaded, and the table of the multithreading decision for one update, seen through
// "MaxRegenThreads" while the update draws (each case starts with "MaxRegenThreads" 3 and the host's thread count
// 6; afterwards the property holds 3 again).
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxOverrule.h"
#include "kvcore/CJnSettings.h"

namespace kvtest {

// The host's progress meter of a regeneration, counting what it is told.
class CountingProgress : public CJnRegenProgress {
 public:
  void setRange(int32_t value) override { range = value; }
  void start(int32_t) override { ++starts; }
  void step() override { ++steps; }
  int32_t range = -1;
  int starts = 0;
  int steps = 0;
};

// Attached to the drawable class, an overrule of this kind keeps regeneration on one thread.
class DrawableOverrule : public KvRxOverrule {
 public:
  static KvRxClass* desc() { return kvrxEnsureClass(L"KvGiDrawableOverrule", KvRxOverrule::desc()); }
  KvRxClass* isA() const override { return desc(); }
};

struct RegenThreadCase {
  bool enableMultithread;  // the device's "EnableMultithread"
  bool hostFlag;           // the host's multithreaded-regeneration flag
  bool overrule;           // a DrawableOverrule attached during the update
  uint32_t optimized;      // the update's optimisation level
  uint16_t threadsDuring;  // "MaxRegenThreads" while the update draws
};

inline constexpr RegenThreadCase kRegenThreadCases[] = {
    {true, true, false, 0, 3},    // the property keeps its own value
    {true, false, false, 0, 3},   // and needs no host flag
    {false, true, false, 0, 6},   // the host's count is copied for the update
    {false, false, false, 0, 3},  // without the host's flag its count is not copied
    {false, true, true, 0, 3},    // drawable overrules run single-threaded
    {false, true, false, 2, 3},   // optimisation level 2 keeps the update single-threaded
};

}  // namespace kvtest
