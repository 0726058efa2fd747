// The two texture preservers.
#include "renderer/rendition/KvTrVisTexturePreserver.h"

// Hands out a held texture, either by copying the smart pointer on every call or by moving it out
// once and then asking the fallback.
KvTrVisTexturePtr& KvTrVisTexturePreserver::resolveTexture(KvTrVisTexturePtr& texture) {
  texture = m_texture;
  return texture;
}

KvTrVisTexturePtr& KvTrVisOnceTexturePreserver::resolveTexture(KvTrVisTexturePtr& texture) {
  if (m_texture) {
    texture = std::move(m_texture);
    m_texture = nullptr;
    return texture;
  }
  if (m_fallback)
    return m_fallback->resolveTexture(texture);
  texture = nullptr;
  return texture;
}
