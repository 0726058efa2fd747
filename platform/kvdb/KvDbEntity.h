// The base of every entity that a block record holds: colour, layer, linetype and its scale, line weight,
// transparency and visibility, which it hands to the graphics system as its traits before it draws; and the
// sub-entity paths that a pick turns a graphics marker into.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/cm/KvCmColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/KvDbSubentPath.h"

namespace KvDb {

// Line weights in hundredths of a millimetre and the by-layer, by-block and default values.
using LineWeight = KvGiLineWeight;

// Whether a value is one of the line weights.
bool isValidLineWeight(KvGiLineWeight weight);

}  // namespace KvDb

class KvDbEntity;
using KvDbEntityPtr = KvSmartPtr<KvDbEntity>;

// A face of an entity whose faces are sub-entities: its identifier and its outer boundary in world coordinates, a
// closed loop (the last point does not repeat the first). A curved face comes as several outlines, one per facet,
// each with the face's identifier.
struct KvDbFaceOutline {
  KvDbSubentId id;
  std::vector<KvGePoint3d> boundary;
};

class KvDbEntity : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbEntity);
  KvDbEntity();

  // Colour: by layer after construction.
  KvCmColor color() const { return m_color; }
  Kvix::ErrorStatus setColor(const KvCmColor& color);
  // The colour index (256 by layer, 0 by block, 1 to 255 an index; a true colour answers its nearest index).
  uint16_t colorIndex() const;
  Kvix::ErrorStatus setColorIndex(uint16_t index);

  // Layer: the record id; the database's layer "0" after setDatabaseDefaults. A null or non-layer id is refused.
  KvDbObjectId layerId() const { return m_layerId; }
  Kvix::ErrorStatus setLayer(const KvDbObjectId& layer);
  // By name in the entity's database; eKeyNotFound for an unknown name.
  Kvix::ErrorStatus setLayer(const wchar_t* layerName);

  // Linetype: the record id (by layer after setDatabaseDefaults); the scale multiplies the database's LTSCALE.
  KvDbObjectId linetypeId() const { return m_linetypeId; }
  Kvix::ErrorStatus setLinetype(const KvDbObjectId& linetype);
  Kvix::ErrorStatus setLinetype(const wchar_t* linetypeName);
  double linetypeScale() const { return m_linetypeScale; }
  Kvix::ErrorStatus setLinetypeScale(double scale);

  // Line weight: by layer after construction; eInvalidInput for a value that is no line weight.
  KvDb::LineWeight lineWeight() const { return KvDb::LineWeight(m_lineWeight); }
  Kvix::ErrorStatus setLineWeight(KvDb::LineWeight weight);

  // Transparency: by layer after construction.
  KvCmTransparency transparency() const { return m_transparency; }
  Kvix::ErrorStatus setTransparency(const KvCmTransparency& transparency);

  // Material: the id of a material of the database's material dictionary, or null (the default material). A
  // non-material id is refused.
  KvDbObjectId materialId() const { return m_materialId; }
  Kvix::ErrorStatus setMaterial(const KvDbObjectId& material);

  // Visibility: an invisible entity draws nothing.
  bool visibility() const { return m_visible; }
  Kvix::ErrorStatus setVisibility(bool visible);

  // Current layer, linetype and colour of the database; the entity keeps its own colour when it is not by layer.
  void setDatabaseDefaults(KvDbDatabase* database) override;

  // "Color" (the colour index) and "Visible".
  const KvRxPropDesc* findProperty(const wchar_t* name) const override;

  // Sub-entity paths of a graphics marker: the paths of the sub-entities of the given type that the marker
  // names, for a pick at pickPoint in a view whose world-to-eye transform is viewXform. containerIds is the id path
  // from the outermost block reference down to this entity. Entities without sub-entities answer eNotApplicable.
  virtual Kvix::ErrorStatus getSubentPathsAtGsMarker(KvDb::SubentType type, int64_t gsMarker,
                                                     const KvGePoint3d& pickPoint, const KvGeMatrix3d& viewXform,
                                                     std::vector<KvDbFullSubentPath>& subentPaths,
                                                     const KvDbObjectIdArray& containerIds) const;
  // The graphics markers that draw the sub-entity of a path.
  virtual Kvix::ErrorStatus getGsMarkersAtSubentPath(const KvDbFullSubentPath& path,
                                                     std::vector<int64_t>& gsMarkers) const;
  // A new entity that is the sub-entity of the path (a face or edge of a solid), not in a database; null when the
  // entity has no such sub-entity.
  virtual KvDbEntityPtr subentPtr(const KvDbFullSubentPath& path) const;
  // The faces of the entity, for solid-face selection; entities without faces leave the list empty.
  virtual void faceOutlines(std::vector<KvDbFaceOutline>& faces) const {}

 protected:
  // Hands colour, layer, linetype and its scale, line weight and transparency to the traits; answers the entity
  // flag, and the invisible flag for an invisible entity.
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override;

 private:
  // The small members first and the line weight in two bytes (every weight, -3 to 211, fits), so that they fill
  // the padding after the object's own small members and a line takes 136 bytes: with the heap's 8-byte header
  // that is one 144-byte block instead of a 160-byte one, on a drawing of a million entities 16 MB.
  bool m_visible = true;
  int16_t m_lineWeight = int16_t(KvGiLineWeight::kByLayer);
  KvCmColor m_color;
  KvCmTransparency m_transparency{KvCmTransparency::Method::kByLayer};
  KvDbObjectId m_layerId;
  KvDbObjectId m_linetypeId;
  double m_linetypeScale = 1.0;
  KvDbObjectId m_materialId;
};
