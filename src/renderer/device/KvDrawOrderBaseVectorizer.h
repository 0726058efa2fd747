// The vectorizer layer of the draw-order family: it switches the overlay being drawn, displays all of a view's
// drawables, keeps the metafile being recorded, and carries the mode word by which selections switch material
// processing off. The renderer vectorizer derives from it and supplies lights and the metafile hooks.
#pragma once

#include <cstdint>

#include "kvbase/gs/vectorize/KvGsBaseMaterialVectorizer.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvDrawOrderBaseMetafile;
class KvGsBaseVectorizeView;
class KvGsEntityNode;
class KvGsNode;

class KvDrawOrderBaseVectorizer : public KvGsBaseMaterialVectorizer {
 public:
  // Values of the mode word while which material processing is skipped.
  static constexpr uint32_t kModeSelection = 4;
  static constexpr uint32_t kModeSelectionAlt = 8;
  // The vectorizing flags value of a display of all overlays.
  static constexpr uint32_t kDisplayAllOverlaysFlags = 2;

  KvDrawOrderBaseVectorizer();
  ~KvDrawOrderBaseVectorizer() override;

  virtual void switchOverlay(int overlay) { m_overlay = overlay; }
  int currentOverlay() const { return m_overlay; }
  // Displays every drawable of the view in the current overlay, with the vectorizing flags set to
  // kDisplayAllOverlaysFlags for the display and put back afterwards, also when it throws.
  virtual void displayAllOverlays(KvGsBaseVectorizeView& view);
  // The view's lights pass: the renderer vectorizer turns on the view's lights.
  virtual void turnOnLights() {}
  // At the start of each view vectorization a renderer device has the materials released since the last one that
  // are still cached processed again by this vectorizer (KvTrVecDevice::collectMaterialCacheNodes).
  void beginViewVectorization() override;
  // Processes a model's cached material again for the current traits (a material that left the rendition and is
  // still cached); the draw-order family processes no materials.
  virtual void processMaterialNode(uint64_t materialId, KvGsNode* node) {}
  // Whether the view being vectorized is regenerated (invalid) in this update.
  virtual bool isViewRegenerated() const;

  uint32_t modeWord() const { return m_mode; }
  void setModeWord(uint32_t mode) { m_mode = mode; }
  uint32_t& modeWordRef() { return m_mode; }
  bool skipsMaterials() const { return m_mode == kModeSelection || m_mode == kModeSelectionAlt; }
  uint32_t vectorizingFlags() const { return m_vectorizingFlags; }

  // The draw-order family keeps no material texture data.
  bool supportsMaterialTextureDataFiler() const { return false; }
  KvRxObjectPtr materialTextureDataFiler() const { return nullptr; }

  // The metafile operations of the view's node walk, for the entity node being recorded (null for a scratch
  // recording). The draw-order family caches nothing: newGsMetafile answers null, so entities draw straight.
  virtual KvRxObjectPtr newGsMetafile() { return nullptr; }
  virtual void beginMetafile(KvRxObject* metafile, const KvGsEntityNode* node) {}
  virtual void endMetafile(KvRxObject* metafile, const KvGsEntityNode* node) {}
  virtual void playMetafile(const KvRxObject* metafile, const KvGsEntityNode* node) {}

  KvDrawOrderBaseMetafile* currentMetafile() const { return m_metafile.get(); }
  void setCurrentMetafile(KvDrawOrderBaseMetafile* metafile);

 private:
  KvSmartPtr<KvDrawOrderBaseMetafile> m_metafile;
  int m_overlay = 0;
  uint32_t m_mode = 0;
  uint32_t m_vectorizingFlags = 0;
};
