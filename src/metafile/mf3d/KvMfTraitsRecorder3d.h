// Traits recording of three-dimensional metafiles. Every container owns two recorders that remember the traits they
// wrote last and, before the next geometry record, write records only for the traits that changed: the sub-entity
// recorder for the entity's own traits (played onto the traits of the draw context that plays them), and the block
// recorder for the traits ByBlock values resolve to (played onto a traits store of the recorder, which the first of
// them installs as the vectorizer's block traits). Ten or more changes at once are written as one full record.
//
// Each trait is a small descriptor (its change bit, how it is compared, saved and applied); the record classes are
// one template over the descriptors, named after the trait: a plain class and a TM class (traits modified), which
// after applying its value tells the draw context. The last record of a change uses the TM class.
//
// Index: change bits; the block traits store; trait descriptors; record templates and their names; the recorders.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/simplifier/KvGiFill.h"
#include "kvbase/gi/traits/KvGiMapper.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/records3d/KvMfGeoRecord3d.h"

class KvMfGeoContainer3d;

// One bit per trait, the same for both recorders.
enum class KvMfTraitBit : uint32_t {
  kColor = 0x1,
  kFillType = 0x2,
  kLayer = 0x4,
  kLineType = 0x8,  // line type and line-type scale
  kLineWeight = 0x10,
  kPlotStyle = 0x20,
  kMaterial = 0x40,
  kMapper = 0x80,
  kVisualStyle = 0x100,
  kTransparency = 0x200,
  kDrawFlags = 0x400,
  kSelectionGeom = 0x800,
  kShadowFlags = 0x1000,
  kSectionable = 0x2000,
  kSelectionFlags = 0x4000,
  kFillPlane = 0x8000,  // sub-entity recorder only
  kSecondaryColor = 0x10000,
  kLineStyleModifiers = 0x20000,
  kFill = 0x40000,
  kLockFlags = 0x80000,
  kAuxData = 0x100000,
};
constexpr uint32_t kvmfBit(KvMfTraitBit bit) { return static_cast<uint32_t>(bit); }
// From this many changed traits on, one full record is written instead of one record per trait.
inline constexpr int kKvMfFullRecordThreshold = 10;

// Traits over one embedded traits record: setters store into it, getters read from it. The block recorder keeps its
// saved traits here, and its records modify them on playback. Not reference counted.
class KvGiSubEntityTraitsForData3d : public KvGiSubEntityTraits {
 public:
  KvGiSubEntityTraitsData& data() { return m_data; }
  const KvGiSubEntityTraitsData& data() const { return m_data; }

  void setColor(uint16_t colorIndex) override { m_data.setColor(colorIndex); }
  void setTrueColor(const KvCmEntityColor& color) override { m_data.setTrueColor(color); }
  void setLayer(KvGiObjectId layer) override { m_data.setLayer(layer); }
  void setLineType(KvGiObjectId lineType) override { m_data.setLineType(lineType); }
  // Markers belong to the entity, not to the block.
  void setSelectionMarker(KvGsMarker) override {}
  void setFillType(KvGiFillType fillType) override { m_data.setFillType(fillType); }
  void setLineWeight(KvGiLineWeight lineWeight) override { m_data.setLineWeight(lineWeight); }
  void setLineTypeScale(double scale) override { m_data.setLineTypeScale(scale); }
  void setThickness(double thickness) override { m_data.setThickness(thickness); }
  void setPlotStyleName(int32_t nameType, KvGiObjectId plotStyle) override {
    m_data.setPlotStyleName(nameType, plotStyle);
  }
  void setMaterial(KvGiObjectId material) override { m_data.setMaterial(material); }
  void setMapper(const KvGiMapper* mapper) override { m_data.setMapper(mapper); }
  void setVisualStyle(KvGiObjectId visualStyle) override { m_data.setVisualStyle(visualStyle); }
  void setTransparency(const KvCmTransparency& transparency) override { m_data.setTransparency(transparency); }
  void setDrawFlags(uint32_t drawFlags) override { m_data.setDrawFlags(drawFlags); }
  void setSelectionGeom(bool on) override { m_data.setSelectionGeom(on); }
  void setShadowFlags(uint32_t shadowFlags) override { m_data.setShadowFlags(shadowFlags); }
  void setSectionable(bool on) override { m_data.setSectionable(on); }
  void setSelectionFlags(uint8_t flags) override { m_data.setSelectionFlags(flags); }
  void setSecondaryTrueColor(const KvCmEntityColor& color) override { m_data.setSecondaryTrueColor(color); }
  void setFill(const KvGiFill* fill) override;

  uint16_t color() const override { return m_data.color(); }
  KvCmEntityColor trueColor() const override { return m_data.trueColor(); }
  KvGiObjectId layer() const override { return m_data.layer(); }
  KvGiObjectId lineType() const override { return m_data.lineType(); }
  KvGsMarker selectionMarker() const override { return m_data.selectionMarker(); }
  KvGiFillType fillType() const override { return m_data.fillType(); }
  KvGiLineWeight lineWeight() const override { return m_data.lineWeight(); }
  double lineTypeScale() const override { return m_data.lineTypeScale(); }
  double thickness() const override { return m_data.thickness(); }
  int32_t plotStyleNameType() const override { return m_data.plotStyleNameType(); }
  KvGiObjectId plotStyleNameId() const override { return m_data.plotStyleNameId(); }
  KvGiObjectId material() const override { return m_data.material(); }
  const KvGiMapper* mapper() const override { return m_data.mapper(); }
  KvGiObjectId visualStyle() const override { return m_data.visualStyle(); }
  KvCmTransparency transparency() const override { return m_data.transparency(); }
  uint32_t drawFlags() const override { return m_data.drawFlags(); }
  bool selectionGeom() const override { return m_data.selectionGeom(); }
  uint32_t shadowFlags() const override { return m_data.shadowFlags(); }
  bool sectionable() const override { return m_data.sectionable(); }
  uint8_t selectionFlags() const override { return m_data.selectionFlags(); }
  KvCmEntityColor secondaryTrueColor() const override { return m_data.secondaryTrueColor(); }
  const KvGiFill* fill() const override { return m_data.fill(); }

 private:
  KvGiSubEntityTraitsData m_data;
};

// The base of every trait record: not geometry, plays as "nothing drawn".
class KvMfSubTraitRecord3d : public KvMfGeoRecord3d {
 public:
  bool isGeometry() const override { return false; }
};

namespace kvmf_traits {

// A trait descriptor says which bit it owns, whether it differs between the saved and the current traits, what a
// record keeps of it, how that is saved into the saved traits and how a record applies it.
template <class T, KvMfTraitBit kBitValue>
struct PlainTrait {
  using Value = T;
  static constexpr uint32_t kBit = kvmfBit(kBitValue);
};

#define KVMF_PLAIN_TRAIT(Name, Type, Bit, Getter, Setter)                                     \
  struct Name : PlainTrait<Type, KvMfTraitBit::Bit> {                                         \
    static Value read(const KvGiSubEntityTraitsData& d) { return d.Getter(); }                \
    static bool differs(const KvGiSubEntityTraitsData& a, const KvGiSubEntityTraitsData& b) { \
      return !(a.Getter() == b.Getter());                                                     \
    }                                                                                         \
    static void save(KvGiSubEntityTraitsData& d, const Value& v) { d.Setter(v); }             \
    static void apply(KvGiSubEntityTraits& t, const Value& v) { t.Setter(v); }                \
  }

KVMF_PLAIN_TRAIT(TrueColor, KvCmEntityColor, kColor, trueColor, setTrueColor);
KVMF_PLAIN_TRAIT(FillType, KvGiFillType, kFillType, fillType, setFillType);
KVMF_PLAIN_TRAIT(LineWeight, KvGiLineWeight, kLineWeight, lineWeight, setLineWeight);
KVMF_PLAIN_TRAIT(Material, KvGiObjectId, kMaterial, material, setMaterial);
KVMF_PLAIN_TRAIT(VisualStyle, KvGiObjectId, kVisualStyle, visualStyle, setVisualStyle);
KVMF_PLAIN_TRAIT(Transparency, KvCmTransparency, kTransparency, transparency, setTransparency);
KVMF_PLAIN_TRAIT(DrawFlags, uint32_t, kDrawFlags, drawFlags, setDrawFlags);
KVMF_PLAIN_TRAIT(SelectionGeom, bool, kSelectionGeom, selectionGeom, setSelectionGeom);
KVMF_PLAIN_TRAIT(ShadowFlags, uint32_t, kShadowFlags, shadowFlags, setShadowFlags);
KVMF_PLAIN_TRAIT(Sectionable, bool, kSectionable, sectionable, setSectionable);
KVMF_PLAIN_TRAIT(SelectionFlags, uint8_t, kSelectionFlags, selectionFlags, setSelectionFlags);
KVMF_PLAIN_TRAIT(SecondaryColor, KvCmEntityColor, kSecondaryColor, secondaryTrueColor, setSecondaryTrueColor);
#undef KVMF_PLAIN_TRAIT

// A layer record carries the colour too, since a layer change changes what ByLayer resolves to.
struct Layer : PlainTrait<std::pair<KvGiObjectId, KvCmEntityColor>, KvMfTraitBit::kLayer> {
  static Value read(const KvGiSubEntityTraitsData& d) { return {d.layer(), d.trueColor()}; }
  static bool differs(const KvGiSubEntityTraitsData& a, const KvGiSubEntityTraitsData& b) {
    return a.layer() != b.layer();
  }
  static void save(KvGiSubEntityTraitsData& d, const Value& v) {
    d.setLayer(v.first);
    d.setTrueColor(v.second);
  }
  static void apply(KvGiSubEntityTraits& t, const Value& v) {
    t.setLayer(v.first);
    t.setTrueColor(v.second);
  }
};

struct LineType : PlainTrait<std::pair<KvGiObjectId, double>, KvMfTraitBit::kLineType> {
  static Value read(const KvGiSubEntityTraitsData& d) { return {d.lineType(), d.lineTypeScale()}; }
  // A NaN scale on either side counts as a change.
  static bool differs(const KvGiSubEntityTraitsData& a, const KvGiSubEntityTraitsData& b) {
    return a.lineType() != b.lineType() || !(a.lineTypeScale() == b.lineTypeScale());
  }
  static void save(KvGiSubEntityTraitsData& d, const Value& v) {
    d.setLineType(v.first);
    d.setLineTypeScale(v.second);
  }
  static void apply(KvGiSubEntityTraits& t, const Value& v) {
    t.setLineType(v.first);
    t.setLineTypeScale(v.second);
  }
};

struct PlotStyle : PlainTrait<std::pair<int32_t, KvGiObjectId>, KvMfTraitBit::kPlotStyle> {
  static Value read(const KvGiSubEntityTraitsData& d) { return {d.plotStyleNameType(), d.plotStyleNameId()}; }
  static bool differs(const KvGiSubEntityTraitsData& a, const KvGiSubEntityTraitsData& b) { return read(a) != read(b); }
  static void save(KvGiSubEntityTraitsData& d, const Value& v) { d.setPlotStyleName(v.first, v.second); }
  static void apply(KvGiSubEntityTraits& t, const Value& v) { t.setPlotStyleName(v.first, v.second); }
};

// The record owns a copy of the mapper (none when the traits had none).
struct Mapper : PlainTrait<std::optional<KvGiMapper>, KvMfTraitBit::kMapper> {
  static Value read(const KvGiSubEntityTraitsData& d) { return d.mapper() ? Value(*d.mapper()) : Value(); }
  static bool differs(const KvGiSubEntityTraitsData& a, const KvGiSubEntityTraitsData& b) { return read(a) != read(b); }
  static void save(KvGiSubEntityTraitsData& d, const Value& v) { d.setMapper(v ? &*v : nullptr); }
  static void apply(KvGiSubEntityTraits& t, const Value& v) { t.setMapper(v ? &*v : nullptr); }
};

// Lock flags, line-style modifiers and auxiliary data live only in extended traits; other traits ignore them.
struct LockFlags : PlainTrait<uint32_t, KvMfTraitBit::kLockFlags> {
  static Value read(const KvGiSubEntityTraitsData& d) { return d.lockFlags(); }
  static bool differs(const KvGiSubEntityTraitsData& a, const KvGiSubEntityTraitsData& b) { return read(a) != read(b); }
  static void save(KvGiSubEntityTraitsData& d, const Value& v) { d.setLockFlags(v); }
  static void apply(KvGiSubEntityTraits& t, const Value& v) {
    if (KvGiSubEntityTraitsEx* ex = KvGiSubEntityTraitsEx::safeCast(&t))
      ex->setLockFlags(v);
  }
};

struct LineStyleModifiers : PlainTrait<std::optional<KvGiLineStyleModifiers>, KvMfTraitBit::kLineStyleModifiers> {
  static Value read(const KvGiSubEntityTraitsData& d) {
    return d.lineStyleModifiers() ? Value(*d.lineStyleModifiers()) : Value();
  }
  static bool differs(const KvGiSubEntityTraitsData& a, const KvGiSubEntityTraitsData& b) { return read(a) != read(b); }
  static void save(KvGiSubEntityTraitsData& d, const Value& v) { d.setLineStyleModifiers(v ? &*v : nullptr); }
  static void apply(KvGiSubEntityTraits& t, const Value& v) {
    if (KvGiSubEntityTraitsEx* ex = KvGiSubEntityTraitsEx::safeCast(&t))
      ex->setLineStyleModifiers(v ? &*v : nullptr);
  }
};

// The record and the saved traits each hold a clone of the fill; fills are compared by what they fill with, so
// that an unchanged fill is not recorded again before every geometry record.
struct Fill : PlainTrait<KvSmartPtr<KvGiFill>, KvMfTraitBit::kFill> {
  // Throws KvError_NotThatKindOfClass when the clone is not a fill.
  static Value read(const KvGiSubEntityTraitsData& d);
  static bool differs(const KvGiSubEntityTraitsData& a, const KvGiSubEntityTraitsData& b);
  static void save(KvGiSubEntityTraitsData& d, const Value& v) { d.setFill(v.get()); }
  static void apply(KvGiSubEntityTraits& t, const Value& v) { t.setFill(v.get()); }
};

// Auxiliary data is kept by reference, so an unchanged one is not recorded again.
struct AuxData : PlainTrait<KvSmartPtr<KvRxObject>, KvMfTraitBit::kAuxData> {
  static Value read(const KvGiSubEntityTraitsData& d) { return Value(d.auxData()); }
  static bool differs(const KvGiSubEntityTraitsData& a, const KvGiSubEntityTraitsData& b) {
    return a.auxData() != b.auxData();
  }
  static void save(KvGiSubEntityTraitsData& d, const Value& v);
  static void apply(KvGiSubEntityTraits& t, const Value& v) {
    if (KvGiSubEntityTraitsEx* ex = KvGiSubEntityTraitsEx::safeCast(&t))
      ex->setAuxData(v.get());
  }
};

}  // namespace kvmf_traits

// A record of one trait of the entity's own traits, applied to the draw context's traits; the TM form then tells
// the draw context.
template <class Trait, bool kTraitsModified>
class KvMfSubEntityTraitRecord3d : public KvMfSubTraitRecord3d {
 public:
  explicit KvMfSubEntityTraitRecord3d(typename Trait::Value value) : m_value(std::move(value)) {}
  bool play(KvGiConveyorGeometry&, KvGiConveyorContext* context) override {
    if (!context)
      return false;
    Trait::apply(context->subEntityTraits(), m_value);
    if constexpr (kTraitsModified)
      context->onTraitsModified();
    return false;
  }
  const typename Trait::Value& value() const { return m_value; }

 private:
  typename Trait::Value m_value;
};

// A record of one trait of the block traits, applied to the block recorder's store; both forms play alike.
template <class Trait, bool kTraitsModified>
class KvMfBlockTraitRecord3d : public KvMfSubTraitRecord3d {
 public:
  KvMfBlockTraitRecord3d(KvGiSubEntityTraitsForData3d& store, typename Trait::Value value)
      : m_store(&store), m_value(std::move(value)) {}
  bool play(KvGiConveyorGeometry&, KvGiConveyorContext*) override {
    Trait::apply(*m_store, m_value);
    return false;
  }
  const typename Trait::Value& value() const { return m_value; }

 private:
  KvGiSubEntityTraitsForData3d* m_store;
  typename Trait::Value m_value;
};

// The plane of the following filled geometry, set on the draw context's extended traits (null: none), without
// telling the draw context.
class KvMfFillPlaneTraitRecord3d : public KvMfSubTraitRecord3d {
 public:
  explicit KvMfFillPlaneTraitRecord3d(const KvGeVector3d* normal);
  bool play(KvGiConveyorGeometry&, KvGiConveyorContext* context) override;
  const KvGeVector3d* normal() const { return m_hasNormal ? &m_normal : nullptr; }

 private:
  KvGeVector3d m_normal;
  bool m_hasNormal;
};

// The whole of the entity's traits, applied to the draw context's traits, which are then told.
class KvMfTraitsRecord3d : public KvMfSubTraitRecord3d {
 public:
  explicit KvMfTraitsRecord3d(const KvGiSubEntityTraitsData& data) : m_data(data) {}
  bool play(KvGiConveyorGeometry&, KvGiConveyorContext* context) override;
  const KvGiSubEntityTraitsData& data() const { return m_data; }

 private:
  KvGiSubEntityTraitsData m_data;
};

// The record names the two recorders share, over their record template: a plain and a TM name for every trait.
template <template <class, bool> class Record>
struct KvTraitRecordNames3d {
  template <class Trait>
  using Plain = Record<Trait, false>;
  template <class Trait>
  using TM = Record<Trait, true>;
  using RecTraitsSubTrueColor = Plain<kvmf_traits::TrueColor>;
  using RecTraitsSubTrueColorTM = TM<kvmf_traits::TrueColor>;
  using RecTraitsSubFillType = Plain<kvmf_traits::FillType>;
  using RecTraitsSubFillTypeTM = TM<kvmf_traits::FillType>;
  using RecTraitsSubLayer = Plain<kvmf_traits::Layer>;
  using RecTraitsSubLayerTM = TM<kvmf_traits::Layer>;
  using RecTraitsSubLineType = Plain<kvmf_traits::LineType>;
  using RecTraitsSubLineTypeTM = TM<kvmf_traits::LineType>;
  using RecTraitsSubLineWeight = Plain<kvmf_traits::LineWeight>;
  using RecTraitsSubLineWeightTM = TM<kvmf_traits::LineWeight>;
  using RecTraitsSubPlotStyle = Plain<kvmf_traits::PlotStyle>;
  using RecTraitsSubPlotStyleTM = TM<kvmf_traits::PlotStyle>;
  using RecTraitsSubMaterial = Plain<kvmf_traits::Material>;
  using RecTraitsSubMaterialTM = TM<kvmf_traits::Material>;
  using RecTraitsSubMapper = Plain<kvmf_traits::Mapper>;
  using RecTraitsSubMapperTM = TM<kvmf_traits::Mapper>;
  using RecTraitsSubVisualStyle = Plain<kvmf_traits::VisualStyle>;
  using RecTraitsSubVisualStyleTM = TM<kvmf_traits::VisualStyle>;
  using RecTraitsSubTransparency = Plain<kvmf_traits::Transparency>;
  using RecTraitsSubTransparencyTM = TM<kvmf_traits::Transparency>;
  using RecTraitsSubDrawFlags = Plain<kvmf_traits::DrawFlags>;
  using RecTraitsSubDrawFlagsTM = TM<kvmf_traits::DrawFlags>;
  using RecTraitsSubLockFlags = Plain<kvmf_traits::LockFlags>;
  using RecTraitsSubLockFlagsTM = TM<kvmf_traits::LockFlags>;
  using RecTraitsSubSelectionGeom = Plain<kvmf_traits::SelectionGeom>;
  using RecTraitsSubSelectionGeomTM = TM<kvmf_traits::SelectionGeom>;
  using RecTraitsSubShadowFlags = Plain<kvmf_traits::ShadowFlags>;
  using RecTraitsSubShadowFlagsTM = TM<kvmf_traits::ShadowFlags>;
  using RecTraitsSubSectionable = Plain<kvmf_traits::Sectionable>;
  using RecTraitsSubSectionableTM = TM<kvmf_traits::Sectionable>;
  using RecTraitsSubSelectionFlags = Plain<kvmf_traits::SelectionFlags>;
  using RecTraitsSubSelectionFlagsTM = TM<kvmf_traits::SelectionFlags>;
  using RecTraitsSubSecondaryTrueColor = Plain<kvmf_traits::SecondaryColor>;
  using RecTraitsSubSecondaryTrueColorTM = TM<kvmf_traits::SecondaryColor>;
  using RecTraitsSubLineStyleModifiers = Plain<kvmf_traits::LineStyleModifiers>;
  using RecTraitsSubLineStyleModifiersTM = TM<kvmf_traits::LineStyleModifiers>;
  using RecTraitsSubFill = Plain<kvmf_traits::Fill>;
  using RecTraitsSubFillTM = TM<kvmf_traits::Fill>;
  using RecTraitsSubAuxData = Plain<kvmf_traits::AuxData>;
  using RecTraitsSubAuxDataTM = TM<kvmf_traits::AuxData>;
};

// The record names of the sub-entity recorder.
struct KvSubEntityTraitsSave3d : KvTraitRecordNames3d<KvMfSubEntityTraitRecord3d> {
  using RecTraitsSubFillPlane = KvMfFillPlaneTraitRecord3d;
  using FullRecord = KvMfTraitsRecord3d;
};

// The record names of the block recorder.
struct KvByBlockTraitsSave3d : KvTraitRecordNames3d<KvMfBlockTraitRecord3d> {
  // The whole of the block traits: copied into the recorder's store on playback, which then becomes the
  // vectorizer's block traits.
  class RecByLayerTraits3d : public KvMfSubTraitRecord3d {
   public:
    RecByLayerTraits3d(KvGiSubEntityTraitsForData3d& store, const KvGiSubEntityTraitsData& data)
        : m_store(&store), m_data(data) {}
    bool play(KvGiConveyorGeometry&, KvGiConveyorContext* context) override;
    const KvGiSubEntityTraitsData& data() const { return m_data; }

   private:
    KvGiSubEntityTraitsForData3d* m_store;
    KvGiSubEntityTraitsData m_data;
  };
  using FullRecord = RecByLayerTraits3d;
};

// One recorder; kBlock chooses the block recorder.
template <bool kBlock>
class KvTraitsRecorder3d {
 public:
  // Writes the records of what changed since the last recording into the container; the sub-entity recorder also
  // compares the fill plane of the drawable traits (null: none given). Answers whether anything was written.
  bool recordTraits(KvMfGeoContainer3d& container, const KvGiSubEntityTraitsData& current,
                    KvGiSubEntityTraits* drawableTraits);

  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool on) { m_enabled = on; }
  bool hasSaved() const { return m_hasSaved; }
  // Traits to record at the next recording even when unchanged (KvMfTraitBit mask).
  uint32_t forcedMask() const { return m_forced; }
  void setForcedMask(uint32_t mask) { m_forced = mask; }
  // The traits as last recorded.
  const KvGiSubEntityTraitsData& saved() const { return m_saved.data(); }
  // The change mask between the saved and the given traits, the forced traits included.
  uint32_t changeMask(const KvGiSubEntityTraitsData& current, KvGiSubEntityTraits* drawableTraits);

 private:
  // The store whose data the block recorder's records modify on playback; the sub-entity recorder uses it only as
  // its saved traits.
  KvGiSubEntityTraitsForData3d m_saved;
  bool m_enabled = true;
  bool m_hasSaved = false;
  uint32_t m_forced = 0;
  KvGeVector3d m_savedFillPlane;
  bool m_hasFillPlane = false;

  bool fillPlaneChanged(KvGiSubEntityTraits* drawableTraits);
  void writeChanged(KvMfGeoContainer3d& container, const KvGiSubEntityTraitsData& current, uint32_t mask,
                    KvGiSubEntityTraits* drawableTraits);
  template <class Trait>
  void writeTrait(KvMfGeoContainer3d& container, const KvGiSubEntityTraitsData& current, bool last);
};

using KvSubEntityTraitsRecorder3d = KvTraitsRecorder3d<false>;
using KvByBlockTraitsRecorder3d = KvTraitsRecorder3d<true>;
