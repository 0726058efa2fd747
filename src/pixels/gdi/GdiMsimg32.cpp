/*
 * Looks up msimg32's exports at run time; a function-local static keeps the result, so later calls
 * only test a stored pointer.
 */
#include "pixels/gdi/GdiMsimg32.h"

#include <windows.h>

namespace {

// Loaded once under the runtime's thread-safe static initialisation and freed at process exit.
class Msimg32Probe {
 public:
  // If the library cannot be loaded, both pointers stay null and the answer is false.
  Msimg32Probe() : m_module(LoadLibraryW(L"msimg32")) {
    if (m_module) {
      m_alphaBlend = reinterpret_cast<void*>(GetProcAddress(m_module, "AlphaBlend"));
      m_gradientFill = reinterpret_cast<void*>(GetProcAddress(m_module, "GradientFill"));
    }
  }
  ~Msimg32Probe() {
    if (m_module)
      FreeLibrary(m_module);
  }
  // A copy would free the same module handle twice.
  Msimg32Probe(const Msimg32Probe&) = delete;
  Msimg32Probe& operator=(const Msimg32Probe&) = delete;

  bool hasGradientFill() const { return m_gradientFill != nullptr; }

 private:
  HMODULE m_module;
  void* m_alphaBlend = nullptr;
  void* m_gradientFill = nullptr;
};

}  // namespace

bool isGradientFillAvailable() {
  static const Msimg32Probe probe;
  return probe.hasGradientFill();
}
