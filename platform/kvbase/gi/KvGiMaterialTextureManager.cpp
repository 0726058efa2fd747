/*
 * Keeps texture data by source key behind one mutex, so that several loads can share it. Nothing
 * is kept until setSharingMode leaves the initial kNone; then keep stores, find hands out
 * references, and releaseUnused drops what only the map still holds.
 */
#include "kvbase/gi/KvGiMaterialTextureManager.h"

#include <vector>

#include "kvbase/gi/raster/KvGiRasterImage.h"

namespace {
KvRxObject* newMaterialTextureManager();
}  // namespace

KVRX_DEFINE_MEMBERS(KvGiMaterialTextureManager, KvRxObject, newMaterialTextureManager)

namespace {
// detach passes the reference on to the caller; otherwise the object would be gone when the
// temporary pointer ends.
KvRxObject* newMaterialTextureManager() { return KvRxObjectImpl<KvGiMaterialTextureManager>::createObject().detach(); }
}  // namespace

void KvGiMaterialTextureManager::setSharingMode(SharingMode mode) {
  std::lock_guard lock(m_mutex);
  m_mode = mode;
  // Only the manager's references go; entries that already hold a texture keep it.
  if (m_mode == SharingMode::kNone)
    m_textures.clear();
}

KvSmartPtr<KvGiMaterialTextureData> KvGiMaterialTextureManager::find(const KvString& source) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_textures.find(source);
  // The returned pointer takes its reference while the lock is held, so releaseUnused cannot see a
  // texture being handed out as unused.
  return found != m_textures.end() ? found->second : KvSmartPtr<KvGiMaterialTextureData>();
}

void KvGiMaterialTextureManager::keep(const KvString& source, KvGiMaterialTextureData* data) {
  std::lock_guard lock(m_mutex);
  if (m_mode == SharingMode::kNone || !data)
    return;
  m_textures[source] = data;
}

void KvGiMaterialTextureManager::clear() {
  std::lock_guard lock(m_mutex);
  m_textures.clear();
}

void KvGiMaterialTextureManager::releaseUnused() {
  // The data go after the lock is left: their destructors may call back into whoever registered their textures.
  std::vector<KvSmartPtr<KvGiMaterialTextureData>> unused;
  {
    std::lock_guard lock(m_mutex);
    for (auto it = m_textures.begin(); it != m_textures.end();) {
      // A count of one is the map's own reference.
      if (kvrxNumRefs(it->second.get()) == 1) {
        // Moved out, not copied, so the erase below destroys no texture data.
        unused.push_back(std::move(it->second));
        it = m_textures.erase(it);
      } else {
        ++it;
      }
    }
  }
}

size_t KvGiMaterialTextureManager::numKept() const {
  std::lock_guard lock(m_mutex);
  return m_textures.size();
}
