// The editor and its reactors.
#include "kvdb/KvEditor.h"

#include <algorithm>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxRegistry.h"

// Keeps a list of reactors, without duplicates, and passes system variable events to them in the
// order they were added.
KVRX_DEFINE_MEMBERS(KvRxEventReactor, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvEditorReactor, KvRxEventReactor, nullptr)
KVRX_DEFINE_MEMBERS(KvEditor, KvRxObject, nullptr)

void KvEditor::addReactor(KvEditorReactor* reactor) {
  if (!reactor)
    return;
  const bool attached =
      std::any_of(m_reactors.begin(), m_reactors.end(), [reactor](const auto& held) { return held.get() == reactor; });
  if (!attached)
    m_reactors.emplace_back(reactor);
}

void KvEditor::removeReactor(KvEditorReactor* reactor) {
  std::erase_if(m_reactors, [reactor](const auto& held) { return held.get() == reactor; });
}

void KvEditor::fireSystemVariableWillChange(const wchar_t* name) const {
  // The loop runs over a copy that holds its own references, so a reactor may add or remove
  // reactors, itself included, while it is being notified. One removed meanwhile is still called
  // in this round.
  const auto reactors = m_reactors;
  for (const auto& reactor : reactors)
    reactor->onSystemVariableWillChange(name);
}

void KvEditor::fireSystemVariableChanged(const wchar_t* name, bool success) const {
  const auto reactors = m_reactors;
  for (const auto& reactor : reactors)
    reactor->onSystemVariableChanged(name, success);
}

KvEditor* KvEditor::registered() { return kvrxCast<KvEditor>(kvrxSysRegistry()->at(kKvEditorRegistryKey)); }
