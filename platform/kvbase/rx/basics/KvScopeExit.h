// Runs a tidy-up when the scope it lives in ends, on return and when an exception passes alike, so that a step that
// must follow another is written once beside it instead of in every exit path.
#pragma once

#include <utility>

template <class Action>
class KvScopeExit {
 public:
  explicit KvScopeExit(Action action) : m_action(std::move(action)) {}
  ~KvScopeExit() { m_action(); }
  KvScopeExit(const KvScopeExit&) = delete;
  KvScopeExit& operator=(const KvScopeExit&) = delete;

 private:
  Action m_action;
};
