// How a classic device decides, for one update, whether its views regenerate on several threads, seen through
// "MaxRegenThreads" afterwards: the table that the device class's tests and the loaded module's window-device
// tests both run, and the overrule that makes a drawable's regeneration single-threaded. Each case starts with
// "MaxRegenThreads" 3 and the host's regeneration thread count 6.
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxOverrule.h"

namespace kvtest {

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
  uint16_t threadsAfter;   // "MaxRegenThreads" after the update
};

inline constexpr RegenThreadCase kRegenThreadCases[] = {
    {true, true, false, 0, 3},   // the property keeps its own value
    {true, false, false, 0, 3},  // and needs no host flag
    {false, true, false, 0, 6},  // the host's count is copied for the update
    {false, false, false, 0, 3},
    {false, true, true, 0, 3},   // drawable overrules run single-threaded
    {false, true, false, 2, 3},  // optimisation level 2 keeps the update single-threaded
};

}  // namespace kvtest
