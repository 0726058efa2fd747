// The attributes that apply to the geometry a drawable sends next: colour, layer, line type and weight, fill,
// material, transparency, selection marker and the rest. A drawable sets them through this interface; the vectorizer
// keeps them in a KvGiSubEntityTraitsData and resolves ByLayer and ByBlock values into effective traits.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/KvRxClass.h"

class KvCmEntityColor;
class KvCmTransparency;
class KvGiFill;
class KvGiMapper;
class KvGeVector3d;
struct KvGiLineStyleModifiers;

// Which traits changed since the geometry last saw them; the vectorizer hands the word to onTraitsModified
// listeners. kAllChanged marks a fresh start (every trait must be taken as new).
enum class KvGiTraitsChange : uint32_t {
  kColor = 0x1,
  kTrueColor = 0x2,
  kLayer = 0x4,
  kFillType = 0x8,
  kLineWeight = 0x10,
  kLineType = 0x20,
  kLineTypeScale = 0x40,
  kPlotStyle = 0x80,
  kMaterial = 0x100,
  kMapper = 0x200,
  kVisualStyle = 0x400,
  kTransparency = 0x800,
  kDrawFlags = 0x1000,
  kSelectionGeom = 0x2000,
  kShadowFlags = 0x4000,
  kSectionable = 0x8000,
  kSelectionFlags = 0x10000,
  kSecondaryTrueColor = 0x20000,
  kLineStyleModifiers = 0x40000,
  kFill = 0x80000,
  kThickness = 0x100000,
  kLockFlags = 0x200000,
  kHighlight = 0x400000,
  kSelectionMarker = 0x800000,
  kAllChanged = 0x0FFFFFFF,
};
using KvGiSubEntityTraitsChangedFlags = uint32_t;
constexpr uint32_t operator|(KvGiTraitsChange a, KvGiTraitsChange b) {
  return static_cast<uint32_t>(a) | static_cast<uint32_t>(b);
}
constexpr uint32_t kvgiBit(KvGiTraitsChange change) { return static_cast<uint32_t>(change); }

// The draw flags of a sub-entity.
enum class KvGiDrawFlag : uint32_t {
  kNone = 0,
  kDrawBackfaces = 0x1,
  kDrawHatchGroup = 0x2,
  kDrawFrontfacesOnly = 0x4,
  kDrawGradientFill = 0x8,
  kDrawSolidFill = 0x10,
  kDrawNoLineWeight = 0x20,
  kDrawNoPlotstyle = 0x80,
  kDrawContourFill = 0x100,
  kDrawUnderlayReference = 0x200,
  kDrawWipeoutFill = 0x400,  // a fill in the background colour that hides what lies beneath it
  kDrawOverlay = 0x100000,   // view furniture drawn over the drawing
};

// Selection flags (the low byte of the traits' flag word).
enum class KvGiSelectionFlag : uint8_t {
  kNone = 0,
  kSelectionIgnore = 1,  // filled geometry that picks by its inside as well as its outline
};

class KvGiSubEntityTraits : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiSubEntityTraits);

  // Colour index (0 ByBlock, 256 ByLayer, 1..255 the palette) and true colour; setting one sets the other.
  virtual void setColor(uint16_t colorIndex) = 0;
  virtual void setTrueColor(const KvCmEntityColor& color) = 0;
  virtual void setLayer(KvGiObjectId layer) = 0;
  virtual void setLineType(KvGiObjectId lineType) = 0;
  virtual void setSelectionMarker(KvGsMarker marker) = 0;
  virtual void setFillType(KvGiFillType fillType) = 0;
  virtual void setLineWeight(KvGiLineWeight lineWeight) = 0;
  virtual void setLineTypeScale(double scale = 1.0) = 0;
  virtual void setThickness(double thickness) = 0;
  virtual void setPlotStyleName(int32_t nameType, KvGiObjectId plotStyle = nullptr) = 0;
  virtual void setMaterial(KvGiObjectId material) = 0;
  // The mapper is copied; null removes it.
  virtual void setMapper(const KvGiMapper* mapper) = 0;
  virtual void setVisualStyle(KvGiObjectId visualStyle) = 0;
  virtual void setTransparency(const KvCmTransparency& transparency) = 0;
  virtual void setDrawFlags(uint32_t drawFlags) = 0;
  virtual void setSelectionGeom(bool selectionGeom) = 0;
  virtual void setShadowFlags(uint32_t shadowFlags) = 0;
  virtual void setSectionable(bool sectionable) = 0;
  virtual void setSelectionFlags(uint8_t selectionFlags) = 0;
  virtual void setSecondaryTrueColor(const KvCmEntityColor& color) = 0;
  // The fill (hatch pattern or gradient) of filled geometry; shared, reference counted. Null removes it.
  virtual void setFill(const KvGiFill* fill) = 0;

  virtual uint16_t color() const = 0;
  virtual KvCmEntityColor trueColor() const = 0;
  virtual KvGiObjectId layer() const = 0;
  virtual KvGiObjectId lineType() const = 0;
  virtual KvGsMarker selectionMarker() const = 0;
  virtual KvGiFillType fillType() const = 0;
  virtual KvGiLineWeight lineWeight() const = 0;
  virtual double lineTypeScale() const = 0;
  virtual double thickness() const = 0;
  virtual int32_t plotStyleNameType() const = 0;
  virtual KvGiObjectId plotStyleNameId() const = 0;
  virtual KvGiObjectId material() const = 0;
  virtual const KvGiMapper* mapper() const = 0;
  virtual KvGiObjectId visualStyle() const = 0;
  virtual KvCmTransparency transparency() const = 0;
  virtual uint32_t drawFlags() const = 0;
  virtual bool selectionGeom() const = 0;
  virtual uint32_t shadowFlags() const = 0;
  virtual bool sectionable() const = 0;
  virtual uint8_t selectionFlags() const = 0;
  virtual KvCmEntityColor secondaryTrueColor() const = 0;
  virtual const KvGiFill* fill() const = 0;
};

// The highlighting part of the traits, which only the graphics system's own vectorizers offer.
// Line type 2 is "highlighted", 1 "normal".
class KvGiSubEntityTraitsEx : public KvGiSubEntityTraits {
 public:
  KVRX_DECLARE_MEMBERS(KvGiSubEntityTraitsEx);

  // The traits as this interface, or null when they do not offer it.
  static KvGiSubEntityTraitsEx* safeCast(KvGiSubEntityTraits* traits);

  virtual void setLineType2(int32_t type) = 0;
  virtual int32_t lineType2() const = 0;
  virtual void setHighlightFlags(bool on, uint32_t flags) = 0;
  // Whether highlighting is on; flags receives the highlight word when given.
  virtual bool highlightFlags(uint32_t* flags = nullptr) const = 0;

  // Extended traits that only some traits keep; the defaults ignore what is set and answer nothing.
  virtual void setLockFlags(uint32_t lockFlags) {}
  virtual uint32_t lockFlags() const { return 0; }
  // The modifiers are copied; null removes them.
  virtual void setLineStyleModifiers(const KvGiLineStyleModifiers* modifiers) {}
  virtual const KvGiLineStyleModifiers* lineStyleModifiers() const { return nullptr; }
  // Data a caller attaches to the traits; shared, reference counted. Null removes it.
  virtual void setAuxData(const KvRxObject* data) {}
  virtual const KvRxObject* auxData() const { return nullptr; }
  // The normal of the plane that filled geometry lies in, or null when none is known; fillPlane answers whether
  // one is set and writes it to normal.
  virtual void setFillPlane(const KvGeVector3d* normal) {}
  virtual bool fillPlane(KvGeVector3d& normal) const { return false; }
};
