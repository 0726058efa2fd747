// The renderer device's copies of database objects that its geometry refers to (layers, visual styles), each
// registered in the rendition under a 64-bit identifier. Persistent objects are found by their database id, others
// by the address of their drawable. The container decides when to add, update and remove; the instantiation says how
// an entry is synchronised with its object and what it sends to the rendition. Every entry keeps the identifier it
// is registered under as its rendererId (kKvTrNoRenditionId until then).
#pragma once

#include <cstdint>
#include <map>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGsLayerNode;
class KvTrVecDevice;

// The rendition identifier of an entry that is not registered.
inline constexpr uint64_t kKvTrNoRenditionId = ~uint64_t{0};

template <class Entry, class Definition>
class KvTrVecBasicDbObjContainer {
 public:
  using EntryPtr = KvSmartPtr<Entry>;
  using Key = uint64_t;

  // Answers the cached layer node of an object, or null.
  class OptAccessor {
   public:
    virtual KvGsLayerNode* layerNode(KvGiObjectId id) const = 0;

   protected:
    ~OptAccessor() = default;
  };

  virtual ~KvTrVecBasicDbObjContainer() = default;

  // The rendition identifier of the object, registering it first when it is new; kKvTrNoRenditionId for id 0 or an
  // object that cannot be found (no entry is left behind).
  uint64_t findOrCreate(KvTrVecDevice& device, KvGiObjectId id, const OptAccessor* accessor, EntryPtr* out) {
    if (!id)
      return kKvTrNoRenditionId;
    const Key key = keyOf(id);
    if (auto found = m_byId.find(key); found != m_byId.end()) {
      if (out)
        *out = found->second;
      return found->second->rendererId;
    }
    EntryPtr entry = createData();
    m_byId.emplace(key, entry);
    if (out)
      *out = entry;
    if (KvGsLayerNode* node = accessor ? accessor->layerNode(id) : nullptr)
      return addToRendition(device, *entry, id, nullptr, node);
    if (KvSmartPtr<KvGiDrawable> drawable = openDrawable(device, id))
      return addToRendition(device, *entry, id, drawable.get(), nullptr);
    m_byId.erase(key);
    if (out)
      out->release();
    return kKvTrNoRenditionId;
  }

  uint64_t findOrCreateForDrawable(KvTrVecDevice& device, const KvGiDrawable* drawable, const OptAccessor* accessor,
                                   EntryPtr* out) {
    if (!drawable)
      return kKvTrNoRenditionId;
    if (drawable->isPersistent())
      return findOrCreate(device, drawable->id(), accessor, out);
    const Key key = keyOf(drawable);
    if (auto found = m_byDrawable.find(key); found != m_byDrawable.end()) {
      if (out)
        *out = found->second;
      return found->second->rendererId;
    }
    EntryPtr entry = createData();
    m_byDrawable.emplace(key, entry);
    if (out)
      *out = entry;
    return addToRendition(device, *entry, nullptr, drawable, accessor ? accessor->layerNode(nullptr) : nullptr);
  }

  // Synchronises a known object again; false for id 0 or an unknown one.
  bool modify(KvTrVecDevice& device, KvGiObjectId id) {
    auto found = id ? m_byId.find(keyOf(id)) : m_byId.end();
    if (found == m_byId.end())
      return false;
    const KvSmartPtr<KvGiDrawable> drawable = openDrawable(device, id);
    updateInRendition(device, *found->second, id, drawable.get(), nullptr);
    return true;
  }

  bool removeById(KvTrVecDevice& device, KvGiObjectId id) {
    auto found = id ? m_byId.find(keyOf(id)) : m_byId.end();
    if (found == m_byId.end())
      return false;
    removeFromRendition(device, *found->second);
    m_byId.erase(found);
    return true;
  }

  // Removes every entry from the rendition and forgets it.
  void clear(KvTrVecDevice& device) {
    for (auto& [key, entry] : m_byId)
      removeFromRendition(device, *entry);
    for (auto& [key, entry] : m_byDrawable)
      removeFromRendition(device, *entry);
    m_byId.clear();
    m_byDrawable.clear();
  }

  size_t numEntries() const { return m_byId.size() + m_byDrawable.size(); }
  EntryPtr entryOf(KvGiObjectId id) const {
    auto found = m_byId.find(keyOf(id));
    return found != m_byId.end() ? found->second : EntryPtr();
  }
  EntryPtr entryOfDrawable(const KvGiDrawable* drawable) const {
    auto found = m_byDrawable.find(keyOf(drawable));
    return found != m_byDrawable.end() ? found->second : EntryPtr();
  }

 protected:
  static Key keyOf(const void* pointer) { return static_cast<Key>(reinterpret_cast<uintptr_t>(pointer)); }

  virtual EntryPtr createData() = 0;
  // What the entry sends to the rendition.
  virtual const Definition& definitionOf(const Entry& entry) const = 0;
  // The object behind an id, opened through the device's graphics context.
  virtual KvSmartPtr<KvGiDrawable> openDrawable(KvTrVecDevice& device, KvGiObjectId id) = 0;
  virtual uint64_t addToRendition(KvTrVecDevice& device, Entry& entry, KvGiObjectId id, const KvGiDrawable* drawable,
                                  KvGsLayerNode* node) = 0;
  virtual void updateInRendition(KvTrVecDevice& device, Entry& entry, KvGiObjectId id, const KvGiDrawable* drawable,
                                 KvGsLayerNode* node) = 0;
  virtual void removeFromRendition(KvTrVecDevice& device, Entry& entry) = 0;

  std::map<Key, EntryPtr> m_byId;
  std::map<Key, EntryPtr> m_byDrawable;
};
