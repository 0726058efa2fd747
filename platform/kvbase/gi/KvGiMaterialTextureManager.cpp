#include "kvbase/gi/KvGiMaterialTextureManager.h"

#include "kvbase/gi/raster/KvGiRasterImage.h"

namespace {
KvRxObject* newMaterialTextureManager();
}  // namespace

KVRX_DEFINE_MEMBERS(KvGiMaterialTextureManager, KvRxObject, newMaterialTextureManager)

namespace {
KvRxObject* newMaterialTextureManager() { return KvRxObjectImpl<KvGiMaterialTextureManager>::createObject().detach(); }
}  // namespace

void KvGiMaterialTextureManager::setSharingMode(SharingMode mode) {
  std::lock_guard lock(m_mutex);
  m_mode = mode;
  if (m_mode == SharingMode::kNone)
    m_textures.clear();
}

KvSmartPtr<KvGiMaterialTextureData> KvGiMaterialTextureManager::find(const KvString& source) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_textures.find(source);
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

size_t KvGiMaterialTextureManager::numKept() const {
  std::lock_guard lock(m_mutex);
  return m_textures.size();
}
