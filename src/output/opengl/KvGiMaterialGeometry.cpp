// Following the traits' material and mapper, the item cache, and the visual-style gate.
#include "output/opengl/KvGiMaterialGeometry.h"

#include <algorithm>
#include <cmath>

#include "output/base/KvGiOutputQueries.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/tables/KvDbMaterial.h"
#include "kvdb/tables/KvDbVisualStyle.h"

namespace {

constexpr uint32_t kMaterialChanged = uint32_t(KvGiTraitsChange::kMaterial);
constexpr uint32_t kMapperChanged = uint32_t(KvGiTraitsChange::kMapper);
constexpr uint32_t kDrawFlagsChanged = uint32_t(KvGiTraitsChange::kDrawFlags);

// The material behind an id, open for read; null for a null id or an object of another kind.
KvSmartPtr<KvDbMaterial> openMaterial(KvGiObjectId id) {
  if (!id)
    return nullptr;
  const KvDbObjectId objectId(id);
  // An erased id is answered like a null one, before any attempt to open it.
  if (objectId.isErased())
    return nullptr;
  KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(objectId);
  return KvSmartPtr<KvDbMaterial>::cast(object.get());
}

}  // namespace

// Mapper and texture coordinates.

void KvGiMapperRenderItem::setMapper(const KvGiMapper* entityMapper, const KvGiMaterialTraitsData& traits) {
  m_mapper = entityMapper ? *entityMapper : traits.diffuseMap.mapper();
}

void KvGiMapperRenderItem::setObjectExtents(uint32_t count, const KvGePoint3d* vertices) {
  // Vertex 0 seeds both corners, so the loop starts at 1. With no vertices both corners stay at a
  // default point.
  m_min = m_max = count && vertices ? vertices[0] : KvGePoint3d();
  for (uint32_t i = 1; vertices && i < count; ++i) {
    m_min = {std::min(m_min.x, vertices[i].x), std::min(m_min.y, vertices[i].y), std::min(m_min.z, vertices[i].z)};
    m_max = {std::max(m_max.x, vertices[i].x), std::max(m_max.y, vertices[i].y), std::max(m_max.z, vertices[i].z)};
  }
}

void KvGiMapperRenderItem::computeCoordinates(const KvGePoint3d* vertices, uint32_t count, const int32_t* indices,
                                              const KvGeVector3d& normal,
                                              std::vector<std::array<double, 2>>& coordinates) const {
  // The two axes of the plane that the face's normal stands most nearly upright on.
  const double nx = std::abs(normal.x), ny = std::abs(normal.y), nz = std::abs(normal.z);
  // The preset x and y serve a normal that leans mostly along z. A normal of (0.1, -0.9, 0.3) has
  // y as its largest part and projects onto x and z. On ties x wins over y, and y over z.
  int first = 0, second = 1;
  if (nx >= ny && nx >= nz) {
    first = 1;
    second = 2;
  } else if (ny >= nz) {
    first = 0;
    second = 2;
  }
  auto axis = [](const KvGePoint3d& p, int which) { return which == 0 ? p.x : which == 1 ? p.y : p.z; };
  const bool fit = m_mapper.autoTransform() == KvGiMapper::AutoTransform::kObject;
  const auto& m = m_mapper.transform();
  for (uint32_t k = 0; k < count; ++k) {
    const int32_t index = indices[k];
    // The caller sizes coordinates beforehand; an index outside it is skipped and writes nothing.
    // Vertices must reach at least as far, because the index is checked against coordinates alone.
    if (index < 0 || size_t(index) >= coordinates.size())
      continue;
    const KvGePoint3d& p = vertices[index];
    double u, v;
    if (fit) {
      const double uSpan = axis(m_max, first) - axis(m_min, first);
      const double vSpan = axis(m_max, second) - axis(m_min, second);
      // With a box from 2 to 6 on the first axis, a point at 3 gets u = 0.25. A box without extent
      // on an axis gives 0 there and avoids dividing by zero.
      u = uSpan > 0.0 ? (axis(p, first) - axis(m_min, first)) / uSpan : 0.0;
      v = vSpan > 0.0 ? 1.0 - (axis(p, second) - axis(m_min, second)) / vSpan : 0.0;
    } else {
      const KvGePoint3d q(axis(p, first), axis(p, second), 0.0);
      // The transform is read row by row, four entries to a row, with m[3] and m[7] as the
      // offsets. The projected point has z = 0, so m[2] and m[6] drop out. With m[0] = 0.5, m[1] =
      // 0 and m[3] = 0.25, x = 2 gives u = 1.25.
      u = m[0] * q.x + m[1] * q.y + m[3];
      v = m[4] * q.x + m[5] * q.y + m[7];
    }
    coordinates[size_t(index)] = {u, v};
  }
}

// The geometry.

KvGiMaterialGeometry::KvGiMaterialGeometry() = default;
KvGiMaterialGeometry::~KvGiMaterialGeometry() = default;

void KvGiMaterialGeometry::setupForView(KvGsBaseVectorizeDevice* device, KvGiOutputDevice* outputDevice) {
  KvGiBaseGeometry::setupForView(device, outputDevice);
  m_items.clear();
  m_currentMaterialId = nullptr;
  m_currentMaterialItem = nullptr;
}

void KvGiMaterialGeometry::beginViewport(KvGsViewImpl* view, bool clearScreen, bool frame) {
  KvGiBaseGeometry::beginViewport(view, clearScreen, frame);
  m_visualStyle = nullptr;
  // Every viewport starts from GL's default material, so the first material of its geometry is applied afresh.
  m_currentMaterialId = nullptr;
  // The items in m_items survive a change of viewport, so a material seen before is applied again
  // without being rebuilt.
  m_currentMaterialItem = nullptr;
  const auto* queries = dynamic_cast<const KvGiOutputProjectionQueries*>(view);
  KvGiObjectId style = queries ? queries->viewVisualStyle() : nullptr;
  // In 2D optimized mode the style is not opened, so m_visualStyle stays null and both gates below
  // answer true.
  if (style && view->mode() != KvGsView::k2DOptimized) {
    KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(KvDbObjectId(style));
    m_visualStyle = KvSmartPtr<KvDbVisualStyle>::cast(object.get());
    // An object that could not be opened just leaves the viewport without a style; one that opened
    // as another class is an error.
    if (object && !m_visualStyle)
      throw KvError_NotThatKindOfClass(object->isA()->name(), KvDbVisualStyle::desc()->name());
  }
}

void KvGiMaterialGeometry::endViewport() {
  m_visualStyle = nullptr;
  KvGiBaseGeometry::endViewport();
}

const KvDbVisualStyle* KvGiMaterialGeometry::visualStyle() const { return m_visualStyle.get(); }

bool KvGiMaterialGeometry::areMaterialsShown() const {
  return !m_visualStyle || (m_visualStyle->trait(KvDbVisualStyle::kDisplayStyle) & KvDbVisualStyle::kDisplayMaterials);
}

bool KvGiMaterialGeometry::areTexturesShown() const {
  return !m_visualStyle || (m_visualStyle->trait(KvDbVisualStyle::kDisplayStyle) & KvDbVisualStyle::kDisplayTextures);
}

void KvGiMaterialGeometry::setTraits(const KvGiSubEntityTraitsData& traits) {
  KvGiBaseGeometry::setTraits(traits);
  // The mapper goes first because setMaterial may run processMaterial, which hands m_mapper and
  // m_entityMapper on to the render item. In the other order the material would be processed with
  // the previous entity's mapper.
  setMapper(traits.mapper());
  setMaterial(traits.material());
}

void KvGiMaterialGeometry::resetTraits() {
  KvGiBaseGeometry::resetTraits();
  setMapper(nullptr);
  setMaterial(nullptr);
}

void KvGiMaterialGeometry::applyChangedTraits(uint32_t changes, const KvGiSubEntityTraitsData& traits) {
  KvGiBaseGeometry::applyChangedTraits(changes, traits);
  // Same order as in setTraits: mapper before material.
  if (changes & kMapperChanged)
    setMapper(traits.mapper());
  if (changes & kMaterialChanged)
    setMaterial(traits.material());
  if (changes & kDrawFlagsChanged)
    setDrawFlags(traits.drawFlags());
}

void KvGiMaterialGeometry::setMapper(const KvGiMapper* mapper) {
  m_entityMapper = mapper != nullptr;
  if (mapper)
    m_mapper = *mapper;
}

void KvGiMaterialGeometry::setMaterial(KvGiObjectId material) {
  // A repeated id is skipped only while its item is current; if non-shaded mode or the style gate
  // left no item, the material is processed again. A null id after a null id needs no item, since
  // GL's default material from the start of the viewport still holds.
  if (material == m_currentMaterialId && (m_currentMaterialItem || !material))
    return;
  m_currentMaterialId = material;
  processMaterial(material);
}

KvGiMaterialItemPtr KvGiMaterialGeometry::createMaterialItem(KvGiObjectId material, const KvGiMaterialTraitsData&) {
  auto item = std::make_shared<KvGiMaterialItem>();
  item->materialId = material;
  return item;
}

void KvGiMaterialGeometry::processMaterial(KvGiObjectId material) {
  if (isNonShadedMode()) {
    // Dropping the item lets setMaterial process the same id again once shading is back.
    // resetMaterial runs only for a null id and only if an item was current.
    if (areMaterialsShown() && m_currentMaterialItem) {
      if (!material)
        resetMaterial();
      m_currentMaterialItem = nullptr;
    }
    return;
  }
  // This pointer must live to the end of the method, because traits below may refer into the
  // object it holds.
  KvSmartPtr<KvDbMaterial> object = openMaterial(material);
  // An id that does not open as a material falls back to the default item, though
  // m_currentMaterialId keeps the id that was asked for.
  if (!object)
    material = nullptr;
  const KvGiMaterialTraitsData& traits = object ? object->traits() : m_defaultTraits;
  if (!areMaterialsShown())
    return;
  // Done before the early return below, so the render item gets the present mapper even when the
  // material's item is kept.
  m_mapperRenderItem.setMapper(m_entityMapper ? &m_mapper : nullptr, traits);
  const uint32_t revision = object ? object->traitsRevision() : 0;
  if (m_currentMaterialItem && m_currentMaterialItem->materialId == material &&
      m_currentMaterialItem->revision == revision)
    return;
  m_currentMaterialItem = nullptr;
  KvGiMaterialItemPtr item;
  if (material) {
    // The reference is to the map's own slot, which is empty for a new id, so assigning to it
    // fills the cache. An item cached at revision 3 is replaced when the material reports 4.
    KvGiMaterialItemPtr& cached = m_items[material];
    if (!cached || cached->revision != revision) {
      cached = createMaterialItem(material, traits);
      // Id and revision are stamped here, so an override of createMaterialItem need not set them
      // for the comparisons above to work.
      cached->materialId = material;
      cached->revision = revision;
    }
    item = cached;
  } else {
    // The default item is kept outside m_items, so the clearing in setupForView does not touch it
    // and it is built once.
    if (!m_defaultMaterialItem) {
      m_defaultMaterialItem = createMaterialItem(nullptr, m_defaultTraits);
      m_defaultMaterialItem->materialId = nullptr;
    }
    item = m_defaultMaterialItem;
  }
  // Set before the call, so an override of applyMaterialItem already finds the new item through
  // currentMaterialItem().
  m_currentMaterialItem = item;
  applyMaterialItem(item);
}
