// The host singleton's service slot and settings object.
#include "kvcore/CJnSystem.h"

#include <atomic>

#include "kvcore/CJnSettings.h"

namespace {

// Holds both slots in one function-local static, built on first use. Each release store pairs with
// an acquire load, so a thread that reads a new pointer also sees what was written to the object
// before it was stored.
struct SystemState {
  std::atomic<CGsService*> graphicsService{nullptr};
  CJnSettings ownSettings;
  std::atomic<CJnSettings*> settings{&ownSettings};
};

SystemState& state() {
  static SystemState s;
  return s;
}

}  // namespace

CJnSystem::CJnSystem() = default;

CJnSystem* CJnSystem::instance() {
  static CJnSystem system;
  return &system;
}

CGsService* CJnSystem::graphicsService() const { return state().graphicsService.load(std::memory_order_acquire); }

void CJnSystem::setGraphicsService(CGsService* service) {
  state().graphicsService.store(service, std::memory_order_release);
}

CJnSettings* CJnSystem::settings() const { return state().settings.load(std::memory_order_acquire); }

void CJnSystem::setSettings(CJnSettings* settings) { state().settings.store(settings, std::memory_order_release); }

void CJnSystem::resetSettings() {
  SystemState& s = state();
  // Assigned in place, so pointers already handed out to this object stay valid.
  s.ownSettings = CJnSettings();
  s.settings.store(&s.ownSettings, std::memory_order_release);
}
