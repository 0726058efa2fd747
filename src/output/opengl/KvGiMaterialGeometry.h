// The layer of an output geometry that follows materials. It tracks the material and the mapper of the traits
// that reach it, builds a back-end item for each material once per pass (rebuilt when the material changes) and
// applies the item; it keeps the visual style of the current viewport, which decides whether materials and their
// textures show at all. The back end fills createMaterialItem and applyMaterialItem.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "output/base/KvGiBaseGeometry.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/KvGiMaterialItem.h"
#include "kvbase/gi/traits/KvGiMapper.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvDbVisualStyle;

using KvGiMaterialItemPtr = std::shared_ptr<KvGiMaterialItem>;

// The mapper of the current material's diffuse channel (the entity's own mapper when its traits carry one, else
// the diffuse map's) and the texture coordinates it gives the vertices of a face.
class KvGiMapperRenderItem {
 public:
  void setMapper(const KvGiMapper* entityMapper, const KvGiMaterialTraitsData& traits);
  const KvGiMapper& diffuseMapper() const { return m_mapper; }
  // The box of the vertices of the shell or mesh being drawn, to which an object mapper fits the texture.
  void setObjectExtents(uint32_t count, const KvGePoint3d* vertices);
  // Planar texture coordinates of the face's vertices (indices into vertices), written at those indices: the
  // face is projected along its normal's main axis; an object mapper fits the projected box to 0..1 (v running
  // down the image), others give the mapper transform's x and y.
  void computeCoordinates(const KvGePoint3d* vertices, uint32_t count, const int32_t* indices,
                          const KvGeVector3d& normal, std::vector<std::array<double, 2>>& coordinates) const;

 private:
  KvGiMapper m_mapper;
  KvGePoint3d m_min, m_max;
};

class KvGiMaterialGeometry : public KvGiBaseGeometry {
 public:
  KvGiMaterialGeometry();
  ~KvGiMaterialGeometry() override;

  // A pass starts with no items: ids of a drawing that is gone may be given again to other materials.
  void setupForView(KvGsBaseVectorizeDevice* device, KvGiOutputDevice* outputDevice) override;
  void beginViewport(KvGsViewImpl* view, bool clearScreen, bool frame) override;
  void endViewport() override;
  void setTraits(const KvGiSubEntityTraitsData& traits) override;
  void resetTraits() override;
  void applyChangedTraits(uint32_t changes, const KvGiSubEntityTraitsData& traits) override;

  virtual void setMaterial(KvGiObjectId material);
  // Copies the mapper; null keeps the one there is and marks that the entity gives none.
  virtual void setMapper(const KvGiMapper* mapper);
  virtual void setDrawFlags(uint32_t flags) {}
  virtual void processMaterial(KvGiObjectId material);
  virtual bool isNonShadedMode() const = 0;
  virtual void resetMaterial() {}
  // The back end's item for a material (null id: the default item); the base builds a bare item.
  virtual KvGiMaterialItemPtr createMaterialItem(KvGiObjectId material, const KvGiMaterialTraitsData& traits);
  virtual void applyMaterialItem(KvGiMaterialItemPtr item) {}

  // The visual-style gate: materials and their textures show unless the viewport's style switches them off.
  bool areMaterialsShown() const;
  bool areTexturesShown() const;
  // The visual style of the current viewport, open for read; null without one.
  const KvDbVisualStyle* visualStyle() const;
  const KvGiMaterialItemPtr& currentMaterialItem() const { return m_currentMaterialItem; }
  // The material of the last setMaterial; null for the default material.
  KvGiObjectId currentMaterialId() const { return m_currentMaterialId; }
  const KvGiMapperRenderItem& mapperRenderItem() const { return m_mapperRenderItem; }
  KvGiMapperRenderItem& mapperRenderItem() { return m_mapperRenderItem; }
  // The items built so far, for tests that count them.
  size_t cachedMaterialItems() const { return m_items.size(); }

 protected:
  KvGiMaterialItemPtr m_currentMaterialItem;

 private:
  KvGiObjectId m_currentMaterialId = nullptr;
  KvGiMapper m_mapper;
  bool m_entityMapper = false;
  KvSmartPtr<KvDbVisualStyle> m_visualStyle;
  KvGiMapperRenderItem m_mapperRenderItem;
  KvGiMaterialTraitsData m_defaultTraits;
  KvGiMaterialItemPtr m_defaultMaterialItem;
  std::unordered_map<KvGiObjectId, KvGiMaterialItemPtr> m_items;
};
