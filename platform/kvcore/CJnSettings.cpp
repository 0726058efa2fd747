// The settings' defaults that depend on the machine.
#include "kvcore/CJnSettings.h"

#include <algorithm>
#include <thread>

namespace {

// Regeneration scales with cores up to the point where the views' clones and the model walk contend; 16 is far
// beyond what a drawing's views need.
constexpr unsigned kMaxDefaultRegenThreads = 16;

}  // namespace

CJnSettings::CJnSettings()
    : m_regenThreadCount(
          static_cast<int16_t>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxDefaultRegenThreads))) {}
