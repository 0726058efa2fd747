// Puts process-wide state back when a test's scope ends: the host's settings, registered classes, services,
// overrules. A test that restores them by hand at its end leaks them into the next test whenever an assertion
// returns first; a guard made right after the change runs however the scope ends.
//
//   CJnSystem::instance()->settings()->setDisplayOptions(word);
//   const ScopeExit restore([] { CJnSystem::instance()->resetSettings(); });
#pragma once

#include <utility>

template <class Undo>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Undo undo) : m_undo(std::move(undo)) {}
  ~ScopeExit() { m_undo(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Undo m_undo;
};
