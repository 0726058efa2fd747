// Visual styles: named sets of display traits (faces, edges, display settings) that a viewport shows its view
// with. The database holds the standard styles in its visual-style dictionary.
#pragma once

#include <string>

#include "kvdb/KvDbObject.h"

namespace KvDb {

// The kinds of standard style.
enum class VisualStyleType : int32_t {
  kFlat = 0,
  kFlatWithEdges = 1,
  kGouraud = 2,
  kGouraudWithEdges = 3,
  k2DWireframe = 4,
  k3DWireframe = 5,
  kHidden = 6,
  kBasic = 7,
  kRealistic = 8,
  kConceptual = 9,
  kCustom = 10,
};

}  // namespace KvDb

class KvDbVisualStyle : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbVisualStyle);

  // The traits of a style, by number.
  enum Trait : int32_t {
    kFaceLightingModel = 1,    // 0 invisible, 1 constant, 2 phong, 3 gooch
    kFaceLightingQuality = 2,  // 0 none, 1 per face, 2 per vertex
    kFaceColorMode = 3,        // 0 no colour, 1 object colour
    kFaceOpacity = 4,          // percent, 0 to 100
    kEdgeModel = 5,            // 0 no edges, 1 isolines, 2 facet edges
    kEdgeColor = 6,            // colour index
    kDisplayStyle = 7,         // bit set: 1 backgrounds, 2 lighting, 4 textures, 8 materials
    kEdgeWidth = 8,            // pixels
    kTraitCount = 9,
  };

  const std::wstring& name() const { return m_name; }
  Kvix::ErrorStatus setName(const wchar_t* name);
  KvDb::VisualStyleType type() const { return m_type; }
  // Sets the type and the traits that go with it.
  Kvix::ErrorStatus setType(KvDb::VisualStyleType type);
  // The value of a trait; 0 for a number outside the table.
  int32_t trait(int32_t which) const;
  // eInvalidIndex for a number outside the table.
  Kvix::ErrorStatus setTrait(int32_t which, int32_t value);

 private:
  std::wstring m_name;
  KvDb::VisualStyleType m_type = KvDb::VisualStyleType::k2DWireframe;
  int32_t m_traits[kTraitCount] = {};
};

using KvDbVisualStylePtr = KvSmartPtr<KvDbVisualStyle>;

// The visual-style dictionary of a database: styles by name (ignoring case), in order.
class KvDbVisualStyleDictionary : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbVisualStyleDictionary);

  KvDbObjectId getAt(const wchar_t* name) const;
  // eDuplicateKey for a name that is taken, eInvalidInput for a style without a name.
  Kvix::ErrorStatus add(KvDbObjectId& id, KvDbVisualStyle* style);
  const KvDbObjectIdArray& styleIds() const { return m_styles; }

 private:
  KvDbObjectIdArray m_styles;
};
