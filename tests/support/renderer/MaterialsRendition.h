// A recording rendition that also keeps the material and texture records it holds, by id, so that a test can read
// what the material code sent and what is left after releases.
#pragma once

#include <map>

#include "support/renderer/RecordingRendition.h"

class MaterialsRendition : public RecordingRendition {
 public:
  void addMaterial(KvTrVisId id, const KvTrVisMaterialDef& def) override {
    RecordingRendition::addMaterial(id, def);
    materials[id] = def;
  }
  void removeMaterial(KvTrVisId id) override {
    RecordingRendition::removeMaterial(id);
    materials.erase(id);
  }
  void addTexture(KvTrVisId id, const KvTrVisTextureDef& def) override {
    RecordingRendition::addTexture(id, def);
    textures[id] = def;
  }
  void removeTexture(KvTrVisId id) override {
    RecordingRendition::removeTexture(id);
    textures.erase(id);
  }
  std::map<KvTrVisId, KvTrVisMaterialDef> materials;
  std::map<KvTrVisId, KvTrVisTextureDef> textures;
};
