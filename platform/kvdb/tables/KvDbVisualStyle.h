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

  // The traits of a style, by number. Traits 3 and 5 are the face's specular highlight (the modifier bit and its
  // amount), which the OpenGL output's lighting reads by number; trait 7 is what a view answers draw operator 11.
  enum Trait : int32_t {
    kFaceLightingModel = 1,    // 0 invisible, 1 constant, 2 phong, 3 gooch
    kFaceLightingQuality = 2,  // 0 none, 1 per face, 2 per vertex
    kFaceModifiers = 3,        // FaceModifier bits
    kFaceOpacity = 4,          // percent, 0 to 100
    kFaceSpecular = 5,         // a real: the specular highlight's amount, while kFaceSpecularModifier is set
    kEdgeColor = 6,            // colour index of the edges, 0 none
    kDisplayStyle = 7,         // DisplayFlag bits
    kEdgeWidth = 8,            // pixels
    kMonoColor = 9,            // the mono face colour, 0x00RRGGBB
    kEdgeModifiers = 10,       // EdgeModifier bits
    kEdgeStyle = 11,           // EdgeStyleFlag bits
    kSilhouetteWidth = 12,     // pixels
    kFaceColorMode = 13,       // FaceColorMode
    kEdgeModel = 14,           // 0 no edges, 1 isolines, 2 facet edges
    kTraitCount = 15,
  };
  // Values of kFaceColorMode.
  enum FaceColorMode : int32_t { kNoFaceColor = 0, kObjectColor = 1, kBackgroundColor = 2, kMonoFaceColor = 3 };
  // Bits of kDisplayStyle.
  enum DisplayFlag : int32_t {
    kDisplayBackgrounds = 1,
    kDisplayLighting = 2,
    kDisplayTextures = 4,
    kDisplayMaterials = 8
  };
  // Bits of kEdgeModifiers: the edges take the style's edge colour.
  enum EdgeModifier : int32_t { kEdgeColorModifier = 8 };
  // Bits of kEdgeStyle: silhouettes are drawn around the faces.
  enum EdgeStyleFlag : int32_t { kSilhouettes = 2 };
  // Bits of kFaceModifiers: faces are drawn with the style's opacity; they show a specular highlight.
  enum FaceModifier : int32_t { kFaceOpacityModifier = 1, kFaceSpecularModifier = 2 };

  const std::wstring& name() const { return m_name; }
  Kvix::ErrorStatus setName(const wchar_t* name);
  KvDb::VisualStyleType type() const { return m_type; }
  // Sets the type and the traits that go with it.
  Kvix::ErrorStatus setType(KvDb::VisualStyleType type);
  // The value of a trait (a real trait truncated); 0 for a number outside the table.
  int32_t trait(int32_t which) const;
  // eInvalidIndex for a number outside the table.
  Kvix::ErrorStatus setTrait(int32_t which, int32_t value);
  // Whether a trait holds a real rather than an integer, and its value as a real (an integer trait's too).
  static bool isRealTrait(int32_t which) { return which == kFaceSpecular; }
  double realTrait(int32_t which) const;
  Kvix::ErrorStatus setRealTrait(int32_t which, double value);
  // A style the host keeps for its own use, not offered to users.
  bool isInternal() const { return m_internal; }
  void setInternal(bool internal);

 protected:
  // Sets the style, as the host's property list numbers it, into visual-style traits (KvGiVisualStyleTraits).
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override;

 private:
  bool m_internal = false;
  std::wstring m_name;
  KvDb::VisualStyleType m_type = KvDb::VisualStyleType::k2DWireframe;
  // Integer traits are held exactly as reals.
  double m_traits[kTraitCount] = {};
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
