// Work that a renderer device runs when a view's vectorization ends, on the thread of the vectorizer that ended it.
// A callback is registered with an argument of its own; the end of the next view vectorization calls it with that
// argument and the vectorizer, and forgets it unless it asked to stay registered during that call. While the
// callbacks run, a vectorizer of the same device that ends on another thread waits for them.
//
// The post-vectorization hook is the device's single optional step after every view vectorization, switched by its
// own enable flag.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

class KvDrawOrderBaseVectorizer;

class KvTrVecEndVectorizationCallbacks {
 public:
  using Callback = void (*)(void* argument, KvDrawOrderBaseVectorizer& vectorizer);

  void add(Callback callback, void* argument);
  // Called by a running callback: it stays registered for the next view vectorization.
  void stayRegistered() { m_stay = true; }
  // Runs every callback registered so far, unless they are running already (a callback that ends a vectorization
  // of its own). A callback that throws is forgotten; the others keep their registration.
  void run(KvDrawOrderBaseVectorizer& vectorizer);
  size_t size() const;

 private:
  struct Entry {
    Callback callback = nullptr;
    void* argument = nullptr;
  };

  // The device's callback mutex; recursive, so that a callback may register another.
  mutable std::recursive_mutex m_mutex;
  std::vector<Entry> m_entries;
  bool m_running = false;
  bool m_stay = false;
};

struct KvTrVecPostVectorizationHook {
  std::function<void()> call;
  bool enabled = true;
};
