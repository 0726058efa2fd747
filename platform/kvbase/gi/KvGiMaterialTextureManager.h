// The texture manager of a device: material texture entries hand it the texture data they loaded from a source, so
// that the materials of a device that name one source share one texture instead of loading it again.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/rx/basics/KvString.h"

class KvGiMaterialTextureData;

class KvGiMaterialTextureManager : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiMaterialTextureManager);

  // How the manager keeps what it is given.
  enum class SharingMode : int32_t {
    kNone = 0,    // keeps nothing: every load reads its source again
    kShared = 1,  // keeps each source's texture data until clear
  };

  virtual void setSharingMode(SharingMode mode);
  SharingMode sharingMode() const { return m_mode; }
  // The texture data kept for a source; null when none is kept.
  virtual KvSmartPtr<KvGiMaterialTextureData> find(const KvString& source) const;
  // Keeps the data of a source (nothing without sharing); a later one for the same source replaces it.
  virtual void keep(const KvString& source, KvGiMaterialTextureData* data);
  virtual void clear();
  // Lets go of the texture data that nobody but the manager holds any more (their holders unlink them as they go).
  virtual void releaseUnused();
  size_t numKept() const;

 private:
  SharingMode m_mode = SharingMode::kNone;
  mutable std::mutex m_mutex;
  std::map<KvString, KvSmartPtr<KvGiMaterialTextureData>> m_textures;
};
