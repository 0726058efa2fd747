// A drawable descriptor that lives on the stack while a picker reports or replays a drawable it does not draw: made,
// it becomes the vectorizer's current descriptor (its parent the one current before), so that the path of a hit is
// complete; gone, it puts its parent back, also when an exception passes.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"

class KvGiLocalDrawableDesc {
 public:
  // The drawable's id when it is persistent, else the drawable itself; the descriptor flags (KvGiDescFlag bits).
  KvGiLocalDrawableDesc(KvGiBaseVectorizer& vectorizer, KvGiObjectId id, const KvGiDrawable* drawable,
                        uint32_t descFlags = 0)
      : m_vectorizer(vectorizer) {
    m_desc.parent = vectorizer.currentDrawableDescMutable();
    m_desc.persistId = id;
    m_desc.transientDrawable = id ? nullptr : drawable;
    m_desc.descFlags = descFlags;
    vectorizer.setCurrentDrawableDesc(&m_desc);
  }
  KvGiLocalDrawableDesc(const KvGiLocalDrawableDesc&) = delete;
  KvGiLocalDrawableDesc& operator=(const KvGiLocalDrawableDesc&) = delete;
  ~KvGiLocalDrawableDesc() { m_vectorizer.setCurrentDrawableDesc(m_desc.parent); }

  KvGiDrawableDesc& desc() { return m_desc; }

 private:
  KvGiBaseVectorizer& m_vectorizer;
  KvGiDrawableDesc m_desc;
};
