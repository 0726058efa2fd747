// The base of every entity that a block record holds: colour, layer, linetype and its scale, line weight,
// transparency and visibility, which it hands to the graphics system as its traits before it draws; and the
// sub-entity paths that a pick turns a graphics marker into.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/cm/KvCmColor.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/KvDbSubentPath.h"

class KvGiDrawableTraits;

namespace KvDb {

// Line weights in hundredths of a millimetre, and the three special values.
enum LineWeight : int32_t {
  kLnWt000 = 0,
  kLnWt005 = 5,
  kLnWt009 = 9,
  kLnWt013 = 13,
  kLnWt015 = 15,
  kLnWt018 = 18,
  kLnWt020 = 20,
  kLnWt025 = 25,
  kLnWt030 = 30,
  kLnWt035 = 35,
  kLnWt040 = 40,
  kLnWt050 = 50,
  kLnWt053 = 53,
  kLnWt060 = 60,
  kLnWt070 = 70,
  kLnWt080 = 80,
  kLnWt090 = 90,
  kLnWt100 = 100,
  kLnWt106 = 106,
  kLnWt120 = 120,
  kLnWt140 = 140,
  kLnWt158 = 158,
  kLnWt200 = 200,
  kLnWt211 = 211,
  kLnWtByLayer = -1,
  kLnWtByBlock = -2,
  kLnWtByLwDefault = -3,
};

// Whether a value is one of the line weights above.
bool isValidLineWeight(int32_t weight);

}  // namespace KvDb

class KvDbEntity;
using KvDbEntityPtr = KvSmartPtr<KvDbEntity>;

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
  KvDb::LineWeight lineWeight() const { return m_lineWeight; }
  Kvix::ErrorStatus setLineWeight(KvDb::LineWeight weight);

  // Transparency: by layer after construction.
  KvCmTransparency transparency() const { return m_transparency; }
  Kvix::ErrorStatus setTransparency(const KvCmTransparency& transparency);

  // Visibility: an invisible entity draws nothing.
  bool visibility() const { return m_visible; }
  Kvix::ErrorStatus setVisibility(bool visible);

  // Current layer, linetype and colour of the database; the entity keeps its own colour when it is not by layer.
  void setDatabaseDefaults(KvDbDatabase* database) override;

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

  // Traits handed to the graphics system before drawing; answers the drawable flags.
  uint32_t subSetAttributes(KvGiDrawableTraits* traits) const override;

 private:
  KvCmColor m_color;
  KvDbObjectId m_layerId;
  KvDbObjectId m_linetypeId;
  double m_linetypeScale = 1.0;
  KvDb::LineWeight m_lineWeight = KvDb::kLnWtByLayer;
  KvCmTransparency m_transparency;
  bool m_visible = true;
};
