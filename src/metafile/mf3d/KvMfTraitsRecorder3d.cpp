/*
 * Finds the traits that changed since the last recording, writes records for them into a
 * container, and plays such records back. recordTraits is the way in: changeMask compares the
 * current traits with m_saved, then either writeChanged emits one record per changed trait or one
 * full record is written. Both ways bring m_saved up to date for the next comparison. Block
 * records keep a pointer to the recorder's m_saved and change it on playback, so the recorder must
 * outlive them and stay at its address.
 */
#include "metafile/mf3d/KvMfTraitsRecorder3d.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/simplifier/KvGiFill.h"
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/rx/basics/KvError.h"
#include "metafile/mf3d/KvMfGeoContainer3d.h"

// Stores a clone, so later changes to the caller's fill do not reach these traits; null clears the
// fill.
void KvGiSubEntityTraitsForData3d::setFill(const KvGiFill* fill) {
  KvSmartPtr<KvGiFill> clone;
  if (fill)
    clone = kvmf_traits::Fill::Value(static_cast<KvGiFill*>(fill->clone()), kKvRxObjAttach);
  m_data.setFill(clone.get());
}

namespace kvmf_traits {

Fill::Value Fill::read(const KvGiSubEntityTraitsData& d) {
  if (!d.fill())
    return nullptr;
  KvRxObjectPtr clone(d.fill()->clone(), kKvRxObjAttach);
  Value fill = Value::cast(clone.get());
  if (!fill)
    throw KvError_NotThatKindOfClass();
  return fill;
}

namespace {

// The comparison is exact, also for the doubles: a tiny difference costs one more fill record but
// is not missed.
bool sameHatchLine(const KvGiHatchPatternLine& a, const KvGiHatchPatternLine& b) {
  return a.angle == b.angle && a.baseX == b.baseX && a.baseY == b.baseY && a.offsetX == b.offsetX &&
         a.offsetY == b.offsetY && a.dashes == b.dashes;
}

// Whether two fills fill alike: same class, deviation and pattern or gradient.
bool sameFill(const KvGiFill& a, const KvGiFill& b) {
  if (&a == &b)
    return true;
  // Equal runtime classes are what make the static_casts of b below valid once dynamic_cast has
  // identified a.
  if (a.isA() != b.isA() || a.deviation() != b.deviation())
    return false;
  if (const auto* hatch = dynamic_cast<const KvGiHatchPattern*>(&a)) {
    const auto& other = static_cast<const KvGiHatchPattern&>(b).patternLines();
    // With both ends given, std::equal also compares the lengths, so a pattern that merely begins
    // like the other is different. The order of the lines counts too.
    return std::equal(hatch->patternLines().begin(), hatch->patternLines().end(), other.begin(), other.end(),
                      sameHatchLine);
  }
  if (const auto* gradient = dynamic_cast<const KvGiGradientFill*>(&a)) {
    const auto& other = static_cast<const KvGiGradientFill&>(b);
    return gradient->kind == other.kind && gradient->angle == other.angle && gradient->shift == other.shift &&
           gradient->tint == other.tint && gradient->oneColor == other.oneColor && gradient->colors == other.colors &&
           gradient->positions == other.positions;
  }
  // A fill class of which nothing more is known is the same only as itself.
  return false;
}

}  // namespace

bool Fill::differs(const KvGiSubEntityTraitsData& a, const KvGiSubEntityTraitsData& b) {
  // With a fill missing, the pointers decide: two nulls are equal, a null and a fill differ.
  if (!a.fill() || !b.fill())
    return a.fill() != b.fill();
  return !sameFill(*a.fill(), *b.fill());
}

void AuxData::save(KvGiSubEntityTraitsData& d, const Value& v) {
  // The saved traits share the object, so that an unchanged one compares equal.
  d.setAuxData(v.get());
}

}  // namespace kvmf_traits

// The normal is copied, because the recorder passes a pointer to its m_savedFillPlane, which the
// next plane change overwrites.
KvMfFillPlaneTraitRecord3d::KvMfFillPlaneTraitRecord3d(const KvGeVector3d* normal)
    : m_normal(normal ? *normal : KvGeVector3d()), m_hasNormal(normal != nullptr) {}

bool KvMfFillPlaneTraitRecord3d::play(KvGiConveyorGeometry&, KvGiConveyorContext* context) {
  if (!context)
    return false;
  if (KvGiSubEntityTraitsEx* ex = KvGiSubEntityTraitsEx::safeCast(&context->subEntityTraits()))
    ex->setFillPlane(normal());
  return false;
}

bool KvMfTraitsRecord3d::play(KvGiConveyorGeometry&, KvGiConveyorContext* context) {
  if (!context)
    return false;
  KvGiSubEntityTraits& traits = context->subEntityTraits();
  traits.setTrueColor(m_data.trueColor());
  traits.setFillType(m_data.fillType());
  traits.setLayer(m_data.layer());
  traits.setLineType(m_data.lineType());
  traits.setLineTypeScale(m_data.lineTypeScale());
  traits.setLineWeight(m_data.lineWeight());
  traits.setPlotStyleName(m_data.plotStyleNameType(), m_data.plotStyleNameId());
  traits.setMaterial(m_data.material());
  traits.setMapper(m_data.mapper());
  traits.setVisualStyle(m_data.visualStyle());
  traits.setTransparency(m_data.transparency());
  traits.setDrawFlags(m_data.drawFlags());
  traits.setSelectionGeom(m_data.selectionGeom());
  traits.setShadowFlags(m_data.shadowFlags());
  traits.setSectionable(m_data.sectionable());
  traits.setSelectionFlags(m_data.selectionFlags());
  // The traits of the extended set travel in the full record too, so that switching to it at ten changes loses
  // none of them.
  kvmf_traits::LockFlags::apply(traits, kvmf_traits::LockFlags::read(m_data));
  traits.setSecondaryTrueColor(m_data.secondaryTrueColor());
  kvmf_traits::LineStyleModifiers::apply(traits, kvmf_traits::LineStyleModifiers::read(m_data));
  traits.setFill(m_data.fill());
  kvmf_traits::AuxData::apply(traits, kvmf_traits::AuxData::read(m_data));
  // Comes after the last setter, so that the context reacts to the complete set and not to a mix
  // of old and new values.
  context->onTraitsModified();
  return false;
}

// The store is filled before the context is tested, so it is up to date even without one. Once it
// is installed, later single-trait block records change the block traits in place, without
// installing them again.
bool KvByBlockTraitsSave3d::RecByLayerTraits3d::play(KvGiConveyorGeometry&, KvGiConveyorContext* context) {
  m_store->data() = m_data;
  if (!context)
    return false;
  if (auto* vectorizer = dynamic_cast<KvGiBaseVectorizer*>(&context->subEntityTraits()))
    vectorizer->setByBlockTraits(&m_store->data());
  return false;
}

namespace {

// The traits in the order their records are written.
template <class... Traits>
struct TraitList {};
using RecordOrder =
    TraitList<kvmf_traits::TrueColor, kvmf_traits::FillType, kvmf_traits::Layer, kvmf_traits::LineType,
              kvmf_traits::LineWeight, kvmf_traits::PlotStyle, kvmf_traits::Material, kvmf_traits::Mapper,
              kvmf_traits::VisualStyle, kvmf_traits::Transparency, kvmf_traits::DrawFlags, kvmf_traits::LockFlags,
              kvmf_traits::SelectionGeom, kvmf_traits::ShadowFlags, kvmf_traits::Sectionable,
              kvmf_traits::SelectionFlags, kvmf_traits::SecondaryColor, kvmf_traits::LineStyleModifiers,
              kvmf_traits::Fill, kvmf_traits::AuxData>;

// The fold makes one comparison per listed trait: if only fill type and lineweight differ, the
// result is 0x2 | 0x10 = 0x12. The fill plane is not in the list and is compared separately.
template <class... Traits>
uint32_t differingBits(const KvGiSubEntityTraitsData& saved, const KvGiSubEntityTraitsData& current,
                       TraitList<Traits...>) {
  uint32_t mask = 0;
  ((mask |= Traits::differs(saved, current) ? Traits::kBit : 0), ...);
  return mask;
}

}  // namespace

// Compares and remembers in one step: a changed plane is stored at once, so a second call with the
// same traits answers false. Traits that are not extended count as having no plane.
template <bool kBlock>
bool KvTraitsRecorder3d<kBlock>::fillPlaneChanged(KvGiSubEntityTraits* drawableTraits) {
  KvGeVector3d normal;
  const KvGiSubEntityTraitsEx* ex = KvGiSubEntityTraitsEx::safeCast(drawableTraits);
  const bool has = ex && ex->fillPlane(normal);
  const bool same = has == m_hasFillPlane && (!has || normal.isEqualTo(m_savedFillPlane, KvGeContext::gTol));
  if (same)
    return false;
  m_hasFillPlane = has;
  m_savedFillPlane = has ? normal : KvGeVector3d();
  return true;
}

// Not a pure query: in the sub-entity recorder it also updates the saved fill plane, so an extra
// call before recordTraits would use up a plane change before it is recorded.
template <bool kBlock>
uint32_t KvTraitsRecorder3d<kBlock>::changeMask(const KvGiSubEntityTraitsData& current,
                                                KvGiSubEntityTraits* drawableTraits) {
  // Forced bits join the real differences. If layer and colour both change, 0x4 | 0x1 = 0x5 is cut
  // to 0x4 below and counts as one change towards the full-record threshold.
  uint32_t mask = m_forced | differingBits(m_saved.data(), current, RecordOrder{});
  // The layer record carries the colour.
  if (mask & kvmfBit(KvMfTraitBit::kLayer))
    mask &= ~kvmfBit(KvMfTraitBit::kColor);
  if (!kBlock && drawableTraits && fillPlaneChanged(drawableTraits))
    mask |= kvmfBit(KvMfTraitBit::kFillPlane);
  return mask;
}

template <bool kBlock>
template <class Trait>
void KvTraitsRecorder3d<kBlock>::writeTrait(KvMfGeoContainer3d& container, const KvGiSubEntityTraitsData& current,
                                            bool last) {
  typename Trait::Value value = Trait::read(current);
  // The saved traits get their own copy (a separate clone of a fill).
  Trait::save(m_saved.data(), Trait::read(current));
  if constexpr (kBlock) {
    if (last)
      container.appendRecord(std::make_unique<KvMfBlockTraitRecord3d<Trait, true>>(m_saved, std::move(value)));
    else
      container.appendRecord(std::make_unique<KvMfBlockTraitRecord3d<Trait, false>>(m_saved, std::move(value)));
  } else {
    if (last)
      container.appendRecord(std::make_unique<KvMfSubEntityTraitRecord3d<Trait, true>>(std::move(value)));
    else
      container.appendRecord(std::make_unique<KvMfSubEntityTraitRecord3d<Trait, false>>(std::move(value)));
  }
}

template <bool kBlock>
void KvTraitsRecorder3d<kBlock>::writeChanged(KvMfGeoContainer3d& container, const KvGiSubEntityTraitsData& current,
                                              uint32_t mask, KvGiSubEntityTraits* drawableTraits) {
  // The fill plane comes last and has no TM form, so the last trait record before it is the last that notifies.
  uint32_t remaining = mask & ~kvmfBit(KvMfTraitBit::kFillPlane);
  const bool fillPlane = (mask & kvmfBit(KvMfTraitBit::kFillPlane)) != 0;
  auto write = [&]<class Trait>(Trait*) {
    if (!(remaining & Trait::kBit))
      return;
    // Cleared before the write, so that remaining is 0 exactly at the last trait. With mask 0x12
    // the fill type goes first, leaves 0x10 and takes the plain form; the lineweight then leaves 0
    // and takes the TM form.
    remaining &= ~Trait::kBit;
    writeTrait<Trait>(container, current, remaining == 0 && !fillPlane);
  };
  // The null pointers only carry the trait types and are never dereferenced; the comma fold keeps
  // the order of RecordOrder.
  [&]<class... Traits>(TraitList<Traits...>) { (write(static_cast<Traits*>(nullptr)), ...); }(RecordOrder{});
  if (fillPlane)
    container.appendRecord(std::make_unique<KvMfFillPlaneTraitRecord3d>(m_hasFillPlane ? &m_savedFillPlane : nullptr));
}

// The first recording takes the full path, as there is nothing saved to compare with. In the block
// recorder that full record also installs the store that the later single records modify.
template <bool kBlock>
bool KvTraitsRecorder3d<kBlock>::recordTraits(KvMfGeoContainer3d& container, const KvGiSubEntityTraitsData& current,
                                              KvGiSubEntityTraits* drawableTraits) {
  // While switched off, the recorder keeps its saved traits and forced bits, so a later recording
  // still compares with what was last written.
  if (!m_enabled)
    return false;
  if (m_hasSaved) {
    const uint32_t mask = changeMask(current, drawableTraits);
    if (mask == 0)
      return false;
    // Nine set bits still give nine single records, ten give the full record; the fill plane
    // counts as one of them.
    if (std::popcount(mask) < kKvMfFullRecordThreshold) {
      writeChanged(container, current, mask, drawableTraits);
      m_forced = 0;
      return true;
    }
    // Written before the full record, whose playback ends by telling the context, so the plane is
    // already set by then.
    if (mask & kvmfBit(KvMfTraitBit::kFillPlane))
      container.appendRecord(
          std::make_unique<KvMfFillPlaneTraitRecord3d>(m_hasFillPlane ? &m_savedFillPlane : nullptr));
  } else if (!kBlock && drawableTraits && fillPlaneChanged(drawableTraits)) {
    container.appendRecord(std::make_unique<KvMfFillPlaneTraitRecord3d>(m_hasFillPlane ? &m_savedFillPlane : nullptr));
  }
  m_saved.data() = current;
  if constexpr (kBlock)
    container.appendRecord(std::make_unique<KvByBlockTraitsSave3d::RecByLayerTraits3d>(m_saved, current));
  else
    container.appendRecord(std::make_unique<KvMfTraitsRecord3d>(current));
  m_forced = 0;
  m_hasSaved = true;
  return true;
}

// The members are defined in this source file, so both recorders are instantiated here for code
// that sees only the header.
template class KvTraitsRecorder3d<false>;
template class KvTraitsRecorder3d<true>;
