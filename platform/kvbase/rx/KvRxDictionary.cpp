// The plain dictionary: entries in insertion order, found by key through a small index.
#include "kvbase/rx/KvRxDictionary.h"

#include <map>
#include <vector>

#include "kvbase/rx/KvRxClass.h"

// With no pseudo-constructor, create() on these descriptors answers null; dictionaries come from
// kvrxCreateRxDictionary instead.
KVRX_DEFINE_MEMBERS(KvRxDictionaryIterator, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvRxDictionary, KvRxObject, nullptr)

namespace {

struct Entry {
  KvString key;
  KvRxObjectPtr value;
};

class PlainIterator : public KvRxDictionaryIterator {
 public:
  explicit PlainIterator(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
  bool done() const override { return m_at >= m_entries.size(); }
  // Answers whether an entry is current after the step. With two entries the first call gives
  // true, the second false, and later calls leave the position at the end.
  bool next() override {
    if (done())
      return false;
    ++m_at;
    return !done();
  }
  KvString key() const override { return done() ? KvString() : m_entries[m_at].key; }
  // This is the position within the snapshot, which may no longer match the dictionary's id after
  // a removal there.
  uint32_t id() const override { return done() ? KvRxDictionary::kNoId : static_cast<uint32_t>(m_at); }
  KvRxObjectPtr object() const override { return done() ? KvRxObjectPtr() : m_entries[m_at].value; }

 private:
  // A snapshot: changes to the dictionary after the iterator was made do not disturb it.
  std::vector<Entry> m_entries;
  size_t m_at = 0;
};

// An entry's id is simply its index in the vector, so ids run from 0 without gaps and hold only
// until an earlier entry is removed.
class PlainDictionary : public KvRxDictionary {
 public:
  explicit PlainDictionary(bool caseSensitive) : m_caseSensitive(caseSensitive) {}

  KvRxObjectPtr getAt(uint32_t id) const override { return id < m_entries.size() ? m_entries[id].value : nullptr; }
  KvRxObjectPtr getAt(const KvString& key) const override { return getAt(idAt(key)); }
  // Replaces only: an id past the end stores nothing and answers null, the same answer as for an
  // entry whose old value was null.
  KvRxObjectPtr putAt(uint32_t id, KvRxObject* value) override {
    if (id >= m_entries.size())
      return {};
    KvRxObjectPtr old = std::move(m_entries[id].value);
    m_entries[id].value = KvRxObjectPtr(value);
    return old;
  }
  // A new key is appended and answers null. A key already present keeps its position and its first
  // spelling: without case sensitivity, putting "ABC" over "Abc" changes the value but leaves
  // "Abc" as the key.
  KvRxObjectPtr putAt(const KvString& key, KvRxObject* value, uint32_t* id) override {
    uint32_t at = idAt(key);
    if (at == kNoId) {
      at = static_cast<uint32_t>(m_entries.size());
      m_entries.push_back({key, KvRxObjectPtr(value)});
      if (id)
        *id = at;
      return {};
    }
    if (id)
      *id = at;
    return putAt(at, value);
  }
  KvRxObjectPtr remove(const KvString& key) override {
    uint32_t id = 0;
    return remove(key, id);
  }
  KvRxObjectPtr remove(const KvString& key, uint32_t& id) override {
    // The caller receives the position the entry had before removal, or kNoId when the key is
    // absent.
    id = idAt(key);
    return remove(id);
  }
  KvRxObjectPtr remove(uint32_t id) override {
    if (id >= m_entries.size())
      return {};
    KvRxObjectPtr old = std::move(m_entries[id].value);
    // Later entries move down by one: removing id 0 from A, B, C leaves B at 0 and C at 1, so ids
    // saved earlier must be looked up again.
    m_entries.erase(m_entries.begin() + id);
    return old;
  }
  bool has(const KvString& key) const override { return idAt(key) != kNoId; }
  bool has(uint32_t id) const override { return id < m_entries.size(); }
  uint32_t idAt(const KvString& key) const override {
    for (size_t i = 0; i < m_entries.size(); ++i) {
      const KvString& k = m_entries[i].key;
      if (m_caseSensitive ? k == key : k.compareNoCase(key.view()) == 0)
        return static_cast<uint32_t>(i);
    }
    return kNoId;
  }
  KvString keyAt(uint32_t id) const override { return id < m_entries.size() ? m_entries[id].key : KvString(); }
  uint32_t numEntries() const override { return static_cast<uint32_t>(m_entries.size()); }
  KvRxDictionaryIteratorPtr newIterator() const override {
    // Each iterator copies all entries, so it also keeps their values referenced while it lives.
    return KvRxObjectImpl<PlainIterator>::createObject(m_entries);
  }
  bool isCaseSensitive() const override { return m_caseSensitive; }
  bool isSorted() const override { return false; }

 private:
  // Property sets hold tens of entries, so a linear search beats a second index.
  std::vector<Entry> m_entries;
  bool m_caseSensitive;
};

}  // namespace

KvRxDictionaryPtr kvrxCreateRxDictionary(bool caseSensitive) {
  return KvRxObjectImpl<PlainDictionary>::createObject(caseSensitive);
}
