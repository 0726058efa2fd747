// Resolvers that produce a texture when the renderer needs it. The preservers are the two the renderer core
// builds from a texture definition: one keeps an immediate texture for good, the other hands it out once and then
// defers to the definition's own resolver.
#pragma once

#include "renderer/rendition/KvTrVisTexture.h"

class KvTrVisTextureResolver : public KvRxObject {
 public:
  // Fills the holder with the texture (or null) and answers it.
  virtual KvTrVisTexturePtr& resolveTexture(KvTrVisTexturePtr& texture) = 0;
};
using KvTrVisTextureResolverPtr = KvSmartPtr<KvTrVisTextureResolver>;

class KvTrVisTexturePreserver : public KvTrVisTextureResolver {
 public:
  explicit KvTrVisTexturePreserver(KvTrVisTexturePtr texture = nullptr) : m_texture(std::move(texture)) {}
  // The held texture with a reference added, on every call.
  KvTrVisTexturePtr& resolveTexture(KvTrVisTexturePtr& texture) override;

 protected:
  KvTrVisTexturePtr m_texture;
};

class KvTrVisOnceTexturePreserver : public KvTrVisTexturePreserver {
 public:
  KvTrVisOnceTexturePreserver(KvTrVisTexturePtr texture, KvTrVisTextureResolverPtr fallback)
      : KvTrVisTexturePreserver(std::move(texture)), m_fallback(std::move(fallback)) {}
  // The held texture on the first call, which also lets it go; every later call answers what the fallback does
  // (null without a fallback).
  KvTrVisTexturePtr& resolveTexture(KvTrVisTexturePtr& texture) override;

 private:
  KvTrVisTextureResolverPtr m_fallback;
};
