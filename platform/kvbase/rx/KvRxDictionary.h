// Dictionaries of runtime objects by name: the interface (entries have a key and an id, the id being the entry's
// position), its iterator, and the plain implementation made by kvrxCreateRxDictionary. Property sets answer as
// dictionaries too, through KvRxDispatchImpl (KvRxPropDesc.h).
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/rx/basics/KvString.h"

class KvRxDictionaryIterator : public KvRxObject {
 public:
  static KvRxClass* desc();
  KvRxClass* isA() const override;
  virtual bool done() const = 0;
  // Moves to the next entry; false when there is none.
  virtual bool next() = 0;
  virtual KvString key() const = 0;
  virtual uint32_t id() const = 0;
  virtual KvRxObjectPtr object() const = 0;
};

using KvRxDictionaryIteratorPtr = KvSmartPtr<KvRxDictionaryIterator>;

class KvRxDictionary : public KvRxObject {
 public:
  static KvRxClass* desc();
  KvRxClass* isA() const override;
  // The id that idAt answers for a missing key.
  static constexpr uint32_t kNoId = 0xFFFFFFFFu;

  // The value of an entry; null when there is none.
  virtual KvRxObjectPtr getAt(uint32_t id) const = 0;
  virtual KvRxObjectPtr getAt(const KvString& key) const = 0;
  // Replaces the value of an existing entry and answers the old one; null (and no change) for an id at or beyond
  // the entry count.
  virtual KvRxObjectPtr putAt(uint32_t id, KvRxObject* value) = 0;
  // Sets the value of a key (a new key is added at the end) and answers the old value; the entry's id is given
  // back when asked for.
  virtual KvRxObjectPtr putAt(const KvString& key, KvRxObject* value, uint32_t* id = nullptr) = 0;
  // Removes an entry and answers its value; the ids of the later entries drop by one.
  virtual KvRxObjectPtr remove(const KvString& key) = 0;
  virtual KvRxObjectPtr remove(const KvString& key, uint32_t& id) = 0;
  virtual KvRxObjectPtr remove(uint32_t id) = 0;

  virtual bool has(const KvString& key) const = 0;
  virtual bool has(uint32_t id) const = 0;
  virtual uint32_t idAt(const KvString& key) const = 0;
  // The key of an entry; empty when there is none.
  virtual KvString keyAt(uint32_t id) const = 0;
  virtual uint32_t numEntries() const = 0;
  // An iterator over the entries in id order.
  virtual KvRxDictionaryIteratorPtr newIterator() const = 0;
  virtual bool isCaseSensitive() const = 0;
  // Whether ids follow the order of the keys (false: they follow the order of insertion).
  virtual bool isSorted() const = 0;
};

using KvRxDictionaryPtr = KvSmartPtr<KvRxDictionary>;

// A new, empty plain dictionary (reference count 1), ids in insertion order. Keys are compared as given, or
// ignoring the case of letters when caseSensitive is false.
KvRxDictionaryPtr kvrxCreateRxDictionary(bool caseSensitive = true);
