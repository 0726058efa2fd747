// The editor: the host's command-level event source. Reactors registered with it hear when a system variable is
// about to change and after it changed. The host keeps one editor in the runtime registry under "KvEditor".
#pragma once

#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

// The base of the event reactors of the runtime.
class KvRxEventReactor : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvRxEventReactor);
};

class KvEditorReactor : public KvRxEventReactor {
 public:
  KVRX_DECLARE_MEMBERS(KvEditorReactor);

  // A system variable of that name is about to be set.
  virtual void onSystemVariableWillChange(const wchar_t* name) {}
  // The variable was set (success true) or the value was refused (false).
  virtual void onSystemVariableChanged(const wchar_t* name, bool success) {}
};

// The key of the editor in the runtime registry.
constexpr const wchar_t* kKvEditorRegistryKey = L"KvEditor";

class KvEditor : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvEditor);

  // The editor holds a reference to each reactor; adding one twice keeps one entry.
  void addReactor(KvEditorReactor* reactor);
  void removeReactor(KvEditorReactor* reactor);
  size_t numReactors() const { return m_reactors.size(); }

  void fireSystemVariableWillChange(const wchar_t* name) const;
  void fireSystemVariableChanged(const wchar_t* name, bool success) const;

  // The editor in the runtime registry, or null when there is none (or the entry is of another class).
  static KvEditor* registered();

 private:
  std::vector<KvSmartPtr<KvEditorReactor>> m_reactors;
};
