// How the vectorizer condenses the drawable's traits into its traits record for the packager: colours and
// transparency (from plot styles, or by layer), lineweights, line and fill patterns, draw-flag mirrors, visual
// styles, shadows and highlighting.
#include "kvbase/gi/KvGiContext.h"
#include "renderer/device/KvTrOverlayTraits.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecLayerContainer.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"

namespace {

// Draw flags of the traits that the vectorizer mirrors.
constexpr uint32_t kDrawFlagA400 = 0x100000;
constexpr uint32_t kDrawFlag10 = 0x10;
constexpr uint32_t kDrawFlagA100000 = 0x1000000;
constexpr uint32_t kDrawFlagB400 = 0x4000000;
// Plot-style line types from this number on are not patterns the renderer draws.
constexpr int kPlotStyleLinetypeLimit = 31;
// The plot-style fill styles stored: solid (64) to 72; above, and for TrueType text, solid.
constexpr int kPlotStyleFillSolid = 64;
constexpr int kPlotStyleFillLast = 72;
// The line pattern number of a drawable line type that the renderer draws as a pattern of its own.
constexpr int kRendererLinePattern = 2;

bool isByLayerColor(const KvCmEntityColor& color) {
  return color.colorMethod() == KvCmColorMethod::kByLayer ||
         (color.colorMethod() == KvCmColorMethod::kByACI && color.colorIndex() == 256);
}

// The overlay that a render-type weight draws in.
int overlayOfWeight(uint32_t weight) {
  // Weights 3 and above 12 fall to overlay 0, as does a negative render type, which the cast to
  // unsigned in renderTypeOnChange makes large.
  switch (weight) {
    case 0:
      return 3;
    case 1:
      return 12;
    case 2:
      return 4;
    case 4:
      return 9;
    case 5:
      return 5;
    case 6:
      return 11;
    case 7:
      return 2;
    case 8:
      return 1;
    case 9:
      return 6;
    case 10:
      return 7;
    case 11:
      return 8;
    case 12:
      return 10;
    default:
      return 0;
  }
}

}  // namespace

void KvTrVecVectorizer::setTransparentColor(const KvCmEntityColor& color, const KvCmTransparency& transparency) {
  m_source.traits.setColorAndTransparency(color, transparency);
  // The flag is set together with the colour so that the two agree: alpha 255 is opaque and clears
  // it, 254 sets it.
  m_source.traits.setFlag(KvTrVecTraitsFlag::kTransparent, transparency.alpha() < 255);
}

void KvTrVecVectorizer::onTraitsModified() {
  KvDrawOrderBaseVectorizer::onTraitsModified();
  if (!isRecording())
    return;
  KvTrVecTraitsState& state = m_source.traits;
  const KvGiSubEntityTraitsData& effective = effectiveTraits();
  const KvGiSubEntityTraitsData& own = entityTraitsData();
  // The layer record comes first because m_layerEntry decides below between the drawable's own
  // values and the effective ones.
  resolveLayerRecord(effective.layer());
  processMaterial(effective.material());
  const bool transparencyShown = (m_flagsA & KvTrVecFlagA::kShowTransparency) != 0;
  // A positive override lineweight already in the record outranks both the plot style and the
  // drawable; neither branch below overwrites it.
  const bool kindTwoSet = state.current().has(KvTrVecTraitsField::kLineweight) &&
                          state.current().lineweight.kind == KvMfGeomLineweight::kOverride &&
                          state.current().lineweight.integerValue() > 0;

  KvPsPlotStyleData style;
  if (effectivePlotStyle(style)) {
    const KvCmEntityColor color = (style.flags & KvPsPlotStyleData::kOwnColor) ? style.color : effective.trueColor();
    if (transparencyShown && !effective.transparency().isSolid())
      setTransparentColor(color, effective.transparency());
    else
      state.setColor(color);
    if (!kindTwoSet) {
      // With a negative style lineweight the drawable's is used, which counts hundredths of a
      // millimetre. So does the record: a style of 0.35 gives 35, and a drawable's 25 becomes 0.25
      // and then 25 again.
      const double millimetres =
          style.lineweight >= 0.0 ? style.lineweight : static_cast<int32_t>(effective.lineWeight()) / 100.0;
      state.setLineweight(KvMfGeomLineweight::real(millimetres * 100.0, KvMfGeomLineweight::kPlotStyle));
    }
    state.setLinePattern(
        style.linetype >= 0 && style.linetype < kPlotStyleLinetypeLimit ? static_cast<uint8_t>(style.linetype) : 0);
    int fill = static_cast<int>(style.fillStyle);
    // The record counts fills from solid as 0: style 66 is stored as 2 and 72 as 8, while 63 and
    // 73 become solid.
    if (fill > kPlotStyleFillLast || fill < kPlotStyleFillSolid || (m_flagsA & KvTrVecFlagA::kOverlayDrawable))
      fill = kPlotStyleFillSolid;
    state.setFillPattern(static_cast<uint8_t>(fill - kPlotStyleFillSolid));
    state.setEndJoin(
        KvTrVecEndJoin::make(static_cast<uint32_t>(style.endStyle), static_cast<uint32_t>(style.joinStyle)));
    setFlagB(KvTrVecFlagB::kShadowCast | KvTrVecFlagB::kShadowReceive, false);
  } else {
    const bool withLayer = m_layerEntry != nullptr;
    // With a renderer layer record the renderer resolves by-layer values itself.
    const KvGiSubEntityTraitsData& t = withLayer ? own : effective;
    if (!transparencyShown || effective.transparency().isSolid()) {
      // With a layer record the own colour is stored even if it says by layer; without one it is
      // the effective colour. The test for transparency uses the effective value in both cases.
      state.setColor(withLayer || !isByLayerColor(t.trueColor()) ? t.trueColor() : effective.trueColor());
    } else {
      const KvCmEntityColor color = withLayer ? own.trueColor() : effective.trueColor();
      const KvCmTransparency transparency =
          (!withLayer && own.transparency().isByLayer()) ? effective.transparency() : t.transparency();
      setTransparentColor(color, transparency);
    }
    state.setLinePattern(lineType2() == kRendererLinePattern ? kRendererLinePattern : 0);
    int32_t number = static_cast<int32_t>(withLayer ? own.lineWeight() : effective.lineWeight());
    if (!kindTwoSet)
      state.setLineweight(KvMfGeomLineweight::integer(number));
    state.setEndJoin(KvTrVecEndJoin::kDefault);
    const uint32_t drawFlags = effective.drawFlags();
    setFlagA(KvTrVecFlagA::kOverlayDrawable, (drawFlags & kDrawFlagA400) != 0);
    // Reads the bit that the statement before has just set, so these two must keep their order.
    setFlagA(KvTrVecFlagA::kNoShading, (m_flagsA & KvTrVecFlagA::kOverlayDrawable) || (drawFlags & kDrawFlag10));
    setFlagA(KvTrVecFlagA::kDrawFlag1000000Mirror, (drawFlags & kDrawFlagA100000) != 0);
    if (drawFlags & kDrawFlagB400)
      setFlagB(KvTrVecFlagB::kDrawFlag4000000, true);
    // The shadow bits are inverted: 0 casts and receives, 0x1 only receives, 0x2 only casts, 0x3
    // does neither.
    setFlagB(KvTrVecFlagB::kShadowCast, !(effective.shadowFlags() & 0x1));
    setFlagB(KvTrVecFlagB::kShadowReceive, !(effective.shadowFlags() & 0x2));
  }
  updateHighlightTraits(effective);
}

void KvTrVecVectorizer::updateHighlightTraits(const KvGiSubEntityTraitsData& effective) {
  KvTrVecTraitsState& state = m_source.traits;
  if (!(m_flagsA & KvTrVecFlagA::kDynamicSubHighlight)) {
    const bool highlighted = isHighlighted();
    uint32_t style = 0;
    // The call names the base class because this class's own highlightFlags answers only 1 or 0,
    // without the style.
    KvDrawOrderBaseVectorizer::highlightFlags(&style);
    // The record is touched only on a change. It has two forms of highlighting, a flag for style 0
    // and a number for other styles; the new form is switched on first, then the old one off.
    // Going from style 0 to 3 sets the style and then clears the flag.
    if (highlighted != ((m_flagsA & KvTrVecFlagA::kHighlighted) != 0) || style != m_forced.lastHighlightStyle) {
      if (highlighted) {
        if (style == 0)
          state.setFlag(KvTrVecTraitsFlag::kHighlightNoStyle, true);
        else
          state.setHighlightStyle(style);
      }
      if (m_forced.lastHighlightStyle == 0) {
        if (!highlighted || style != 0)
          state.setFlag(KvTrVecTraitsFlag::kHighlightNoStyle, false);
      } else if (!highlighted || style == 0) {
        state.setHighlightStyle(0);
      }
      setFlagA(KvTrVecFlagA::kHighlighted, highlighted);
      m_forced.lastHighlightStyle = style;
    }
    return;
  }
  // The device highlights sub-entities itself: the mask says which parts of the geometry stay unhighlighted.
  const uint16_t f = effective.flags();
  uint32_t mask = 15;
  // The complement of mask is stored: flags 0 give 15 and store 0, 0x1 gives 5 and stores 10, 0x2
  // gives 14 and stores 1, 0x100 gives 10 and stores 5. 0x4 comes last and overrides the others
  // with 1, stored as 14.
  if (f & 0x107) {
    mask = (f & 0x100) ? 10 : 15;
    if (f & 0x1)
      mask &= ~0xAu;
    if (f & 0x2)
      mask &= ~0x1u;
    if (f & 0x4)
      mask = 1;
  }
  state.setSubHighlightMask(static_cast<uint8_t>(~mask & 15));
  const uint64_t marker = static_cast<uint64_t>(effective.selectionMarker());
  if (m_model && marker != m_forced.lastSelectionMarker) {
    uint64_t taken = marker;
    if (!(m_flagsA & KvTrVecFlagA::kSupportBlocks)) {
      // If a drawable on the way up is selected as a whole and its parent selects nested ones, the
      // marker is replaced by 0.
      for (const KvGiDrawableDesc* desc = currentDrawableDesc(); desc; desc = desc->parent) {
        if (desc->hasDescFlag(KvGiDescFlag::kSelectAsWhole) && desc->parent &&
            desc->parent->hasDescFlag(KvGiDescFlag::kSelectNested)) {
          taken = 0;
          break;
        }
      }
    }
    // The value written is remembered, not the one asked for, so a marker replaced by 0 is checked
    // again on the next call and taken once the nesting no longer applies.
    m_forced.lastSelectionMarker = taken;
    state.setSelectionMarker(taken);
  }
}

void KvTrVecVectorizer::renderTypeOnChange(int renderType) {
  // Render types weigh as their own number.
  const uint32_t weight = static_cast<uint32_t>(renderType);
  // The lowest bit of the overlay's traits decides. The flag is kept even while nothing is
  // recorded; polygonOut reads it to choose between packing and the platform.
  const bool first = (kvTrOverlayTraits(overlayOfWeight(weight)) & 0x1) != 0;
  setFlagA(KvTrVecFlagA::kRenderTypeFlag, first);
  if (isRecording())
    m_source.traits.setFlag(KvTrVecTraitsFlag::kOverlayProperty, first);
}

void KvTrVecVectorizer::setHighlightFlags(bool on, uint32_t flags) {
  KvDrawOrderBaseVectorizer::setHighlightFlags(on, flags);
  m_highlightFlags = on ? static_cast<uint8_t>(flags) : 0;
  const bool highlighted = m_highlightFlags != 0;
  m_source.traits.setFlag(KvTrVecTraitsFlag::kHighlightNoStyle, highlighted);
  setFlagA(KvTrVecFlagA::kHighlighted, highlighted);
  uint32_t style = 0;
  KvDrawOrderBaseVectorizer::highlightFlags(&style);
  // Taking over the base's style here keeps the next updateHighlightTraits from seeing a change of
  // style where there is none.
  m_forced.lastHighlightStyle = style;
}

bool KvTrVecVectorizer::highlightFlags(uint32_t* flags) const {
  const bool highlighted = (m_flagsA & KvTrVecFlagA::kHighlighted) != 0;
  if (flags)
    *flags = highlighted ? 1 : 0;
  return highlighted;
}

bool KvTrVecVectorizer::forceElementFlagByte(uint32_t code) {
  // One code can be forced at a time: a second call, or the code already in force, answers false
  // and changes nothing. After true, further calls are refused until releaseElementFlagByte or
  // resetForcedFlags.
  if (m_forced.forced || code == m_forced.elementFlag)
    return false;
  m_forced.elementFlag = code;
  if (isRecording())
    m_source.traits.setElementFlagByte(static_cast<uint8_t>(code));
  m_forced.forced = true;
  return true;
}

bool KvTrVecVectorizer::releaseElementFlagByte() {
  if (m_forced.elementFlag == 0)
    return false;
  m_forced.elementFlag = 0;
  if (isRecording())
    m_source.traits.setElementFlagByte(0);
  m_forced.forced = false;
  return true;
}

// This forgets the last highlight style and selection marker too, so updateHighlightTraits next
// compares with their initial values.
void KvTrVecVectorizer::resetForcedFlags() { m_forced = ForcedFlags{}; }

// The renderer layer record of the layer the primitives are drawn on; its 32-bit id is the packager's layer word.
void KvTrVecVectorizer::resolveLayerRecord(KvGiObjectId layer) {
  if (layer == m_layerId)
    return;
  // The old record is dropped before the lookup, so a failure leaves no entry and the word
  // 0xFFFFFFFF instead of the previous layer's. A failed layer is not looked up again until the
  // layer changes.
  m_layerId = layer;
  m_layerEntry = nullptr;
  m_source.layerWord = 0xFFFFFFFFu;
  if (!layer || !m_device)
    return;
  const auto lock = m_device->lockDevice(KvTrDeviceMutex::kLayers);
  KvTrVecLayerContainer::EntryPtr entry;
  const uint64_t id = m_device->layerContainer().findOrCreate(*m_device, layer, nullptr, &entry);
  if (id == kKvTrNoRenditionId || !entry)
    return;
  m_layerEntry = entry.get();
  m_source.layerWord = static_cast<uint32_t>(id);
}
