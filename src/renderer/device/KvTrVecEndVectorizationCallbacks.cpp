#include "renderer/device/KvTrVecEndVectorizationCallbacks.h"

#include "kvbase/rx/basics/KvScopeExit.h"

void KvTrVecEndVectorizationCallbacks::add(Callback callback, void* argument) {
  if (!callback)
    return;
  std::lock_guard lock(m_mutex);
  m_entries.push_back({callback, argument});
}

size_t KvTrVecEndVectorizationCallbacks::size() const {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

void KvTrVecEndVectorizationCallbacks::run(KvDrawOrderBaseVectorizer& vectorizer) {
  std::lock_guard lock(m_mutex);
  if (m_running || m_entries.empty())
    return;
  m_running = true;
  // Callbacks registered while these run wait for the next view vectorization.
  const size_t count = m_entries.size();
  std::vector<Entry> kept;
  size_t done = 0;
  KvScopeExit finish([&] {
    // What did not run (after a throw) stays, as does what was registered meanwhile.
    kept.insert(kept.end(), m_entries.begin() + static_cast<std::ptrdiff_t>(done), m_entries.end());
    m_entries = std::move(kept);
    m_running = false;
    m_stay = false;
  });
  while (done < count) {
    const Entry entry = m_entries[done];
    m_stay = false;
    ++done;
    entry.callback(entry.argument, vectorizer);
    if (m_stay)
      kept.push_back(entry);
  }
}
