// Pass and viewport brackets, traits, colours with fading and draw modes, lineweights, translucency and highlighting.
#include "output/base/KvGiBaseGeometry.h"

#include <cmath>

#include "output/base/KvGiGeometryPixelOutput.h"
#include "output/base/KvGiOutputQueries.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/gi/traits/KvPsPlotStyleData.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

namespace {

// Turns view state and entity traits into the output state that a back end sets: colour, pen
// width, fill and alpha. A pass runs setupForView, then beginViewport and endViewport around each
// view, then endView. Colours go through the palette and fading to setOutputColor, lineweights
// through the current view to setPenWidth, and transparency to setTransparencyAlpha. The draw
// mode, highlighting and the lineweight and translucency switches gate these setters, so a new
// trait may leave the output as it was.
constexpr uint32_t kPaletteBackground = 0;
constexpr uint32_t kPaletteForeground = 7;

// Null for a null device or one without the query interface; callers read that as "no" to each
// question.
const KvGiOutputDeviceQueries* deviceQueries(const KvGsBaseVectorizeDevice* device) {
  return dynamic_cast<const KvGiOutputDeviceQueries*>(device);
}

}  // namespace

// One object shared by the whole process, handed out by mutable reference. setupForView copies the
// default lineweight from it, so a change to that value shows from the next pass.
KvGiOutputHostSettings& kvgiOutputHostSettings() {
  static KvGiOutputHostSettings settings;
  return settings;
}

KvGiBaseGeometry::KvGiBaseGeometry() = default;
KvGiBaseGeometry::~KvGiBaseGeometry() = default;

void KvGiBaseGeometry::setupForView(KvGsBaseVectorizeDevice* device, KvGiOutputDevice*) {
  const KvGiOutputHostSettings& host = kvgiOutputHostSettings();
  m_device = device;
  m_defaultLineweight = host.defaultLineweight;
  m_inViewPass = true;
  const KvGiOutputDeviceQueries* queries = deviceQueries(device);
  m_dragging = queries && queries->isDrawDragging();
  m_realtimeDisplay = queries && queries->isRtdisplay();
  // Dragging always makes drawing fast; real-time display does so only when the host hides images
  // during it.
  m_fastDraw = m_dragging || (m_realtimeDisplay && host.hideImagesInRealtime != 0);
  m_translucencyOn = host.transparencyDisplay != 0;
  // Taken once per pass from the background colour, so the palette must be set before this call
  // for fading to aim at it.
  m_fadeTargetColor = backgroundColor();
  m_highQualityImages = true;
  const auto* context = device ? dynamic_cast<const KvGiContextEx*>(device->userGiContext()) : nullptr;
  // Without an extended context, or while plotting, images keep the high quality set above.
  if (context && !context->isPlotGeneration()) {
    m_highQualityImages = context->imageQuality() == KvGiContextEx::ImageQuality::kHigh;
  }
}

void KvGiBaseGeometry::endView() {
  m_device = nullptr;
  m_inViewPass = false;
  m_dragging = false;
  m_realtimeDisplay = false;
  m_fastDraw = false;
}

void KvGiBaseGeometry::beginViewport(KvGsViewImpl* view, bool, bool frame) {
  // Drops the clip of an earlier view whose endViewport did not run, so that clips do not pile up.
  releaseViewportClip();
  m_view = view;
  m_fadeWeight = 1.0;
  m_fadingIntensity = 0;
  m_currentColor = 0;
  m_pendingFrame = frame ? 2 : 1;
  m_screenRect = view ? view->screenRect() : KvGsDCRect();
  // Primitives reach the output in device pixels; hatch patterns are spaced in world units.
  if (view)
    setPatternTransform(view->worldToDeviceMatrix());
  else
    resetPatternTransform();
  const KvGiOutputDeviceQueries* queries = deviceQueries(m_device);
  if (!(queries && queries->isUpdateDraw()) && !m_dragging)
    m_translucencyOn = true;
  // Nothing of a view reaches beyond its viewport (the viewports of a sheet lie side by side on the paper). A view
  // of a viewport on a sheet keeps off the viewport's edge, where the sheet's view drew the viewport's border.
  if (view) {
    const bool onSheet = (view->getClientViewInfo().viewportFlags & KvGsClientViewInfo::kDependentViewport) != 0;
    const int32_t inset = onSheet ? 1 : 0;
    // Device y may run either way, and the inset must point inwards in both cases. On a sheet, y
    // from 600 to 0 gives dy -1 and a clip from 599 to 1; y from 0 to 600 gives 1 to 599.
    const int32_t dy = m_screenRect.m_min.y <= m_screenRect.m_max.y ? inset : -inset;
    pushClipRect(KvddPoint{m_screenRect.m_min.x + inset, m_screenRect.m_min.y + dy},
                 KvddPoint{m_screenRect.m_max.x - inset, m_screenRect.m_max.y - dy});
    m_viewportClipped = true;
  }
  // A view with no lineweight scale and no listed widths draws thin lines. The pen is set to 0
  // once, and the flag then keeps the lineweight setters from widening it until endViewport.
  if (view && view->lineweightToDcScale() == 0.0 && view->lineweightEnum().empty()) {
    m_viewportLineweights = false;
    setPenWidth(0);
  } else {
    m_viewportLineweights = true;
  }
}

void KvGiBaseGeometry::releaseViewportClip() {
  if (!m_viewportClipped)
    return;
  m_viewportClipped = false;
  popClip();
}

void KvGiBaseGeometry::endViewport() {
  // Goes back to opaque first, so that the last entity's alpha does not reach the frame.
  setTransparencyAlphaIf(false, kKvddOpaque);
  // The frame lies on the viewport's edge, drawn whole.
  releaseViewportClip();
  if (m_frameDrawingEnabled && m_pendingFrame != 0)
    drawViewportFrame(m_view, m_pendingFrame == 2);
  m_viewportLineweights = true;
  resetPatternTransform();
  m_view = nullptr;
  m_pendingFrame = 0;
}

void KvGiBaseGeometry::drawViewportFrame(KvGsViewImpl*, bool) {}
void KvGiBaseGeometry::drawTrackingSplitter(const KvddRect&, const KvddRect&, KvddColor, bool) {}
void KvGiBaseGeometry::drawTrackingSplitter(const KvddRect&, KvddColor, bool) {}
void KvGiBaseGeometry::resetBorderInfo() {}
void KvGiBaseGeometry::addViewportBorderInfo(KvGsViewImpl*) {}
void KvGiBaseGeometry::setCompareDrawBorder(bool) {}
// A back end that overrides a push must override popClip to match, since beginViewport and
// releaseViewportClip rely on the pairing.
void KvGiBaseGeometry::pushClipRect(const KvddPoint&, const KvddPoint&) {}
void KvGiBaseGeometry::pushClipPolygons(std::span<const KvddPoint>, std::span<const int32_t>) {}
void KvGiBaseGeometry::popClip() {}
void KvGiBaseGeometry::applyHighlightStyle() {}
void KvGiBaseGeometry::applyPlotStyle(const KvPsPlotStyleData&) {}
KvGiGeometryPixelOutput* KvGiBaseGeometry::ownPixelOutput() { return nullptr; }

void KvGiBaseGeometry::setTraits(const KvGiSubEntityTraitsData& traits) {
  setFillType(traits.fillType());
  setEntityColor(traits.trueColor());
  setLineWeight(traits.lineWeight());
  setTransparency(traits.transparency());
}

// Goes through the ordinary setters, so their gates hold here too: in the foreground and
// background draw modes the colour stays as it is.
void KvGiBaseGeometry::resetTraits() {
  setFill(false);
  setEntityColor(KvCmEntityColor(KvCmColorMethod::kForeground));
  setPenWidthIfLineweights(0);
  setTransparency(KvCmTransparency(KvCmTransparency::Method(0)));
}

// One shared bit is enough to apply a trait, and the masks overlap: 0x2 lies in both the colour
// and the lineweight mask and applies both, while 0x10 applies the lineweight alone.
void KvGiBaseGeometry::applyChangedTraits(uint32_t changes, const KvGiSubEntityTraitsData& traits) {
  if (changes & kColorChanged)
    setEntityColor(traits.trueColor());
  if (changes & kLineWeightChanged)
    setLineWeight(traits.lineWeight());
  if (changes & kFillTypeChanged)
    setFillType(traits.fillType());
  if (changes & kTransparencyChanged)
    setTransparency(traits.transparency());
}

void KvGiBaseGeometry::beginText(const KvGiTextStyle& style, bool fontPath) {
  m_fontPath = fontPath;
  m_textAsGeometry = false;
  m_textIsTrueType = style.isTtfFont();
  // Only TrueType styles look up a font; without one the em height stays 1.0.
  const KvGiFont* font = m_textIsTrueType ? KvGiFont::forStyle(style) : nullptr;
  m_textEmHeight = font ? font->emHeight() : 1.0;
  m_inTextRun = true;
}

void KvGiBaseGeometry::setupTextGlyphs(const KvGeVector3d&, const KvGeVector3d&) {}

// The next glyph mode is derived from m_textAsGeometry, so it has to be set before that flag is
// cleared.
void KvGiBaseGeometry::endText() {
  // A run that fell back to geometry keeps the next run's small glyphs as outlines, not substitutes.
  m_glyphMode = m_textAsGeometry ? kGlyphFallback : 0;
  m_fontPath = false;
  m_textAsGeometry = false;
  m_textEmHeight = 1.0;
  m_textIsTrueType = false;
  m_inTextRun = false;
}

// The lineweight and colour stay in force after the call; nothing restores the former ones.
void KvGiBaseGeometry::drawPolylineWithTraits(const KvGePoint3d* points, uint32_t count, const KvCmEntityColor& color,
                                              KvGiLineWeight lineWeight) {
  setLineWeight(lineWeight);
  setEntityColor(color);
  polylineOut(count, points);
}

// Colours.

void KvGiBaseGeometry::setPalette(const KvddColor* palette, uint16_t size) {
  // Only the pointer is kept, so the array must outlive its use here.
  m_palette = palette;
  m_paletteSize = size;
}

// Indexes beyond the palette resolve to the foreground entry, and without a palette every entry is black.
KvddColor KvGiBaseGeometry::paletteEntry(uint32_t index) const {
  if (!m_palette || m_paletteSize == 0)
    return 0;
  // With 256 entries, index 300 gives entry 7; a palette of 7 entries or fewer has no foreground
  // entry and gives entry 0.
  if (index >= m_paletteSize)
    index = kPaletteForeground < m_paletteSize ? kPaletteForeground : 0;
  return m_palette[index];
}

KvddColor KvGiBaseGeometry::colorToRgb(const KvCmEntityColor& color) const {
  switch (color.colorMethod()) {
    case KvCmColorMethod::kByColor:
      return kvddRgb(color.red(), color.green(), color.blue());
    case KvCmColorMethod::kByACI:
      // The index is the low 16 bits of the word; the bits above are masked off.
      return paletteEntry(color.getRGBM() & 0xFFFF);
    default:
      return paletteEntry(kPaletteForeground);
  }
}

// Blends each of the three colour bytes separately and cuts off the fraction. With weight 0.75, a
// channel of 100 and a target of 200 give 200 * 0.25 + 100 * 0.75 = 125. The top byte of the
// result is 0.
KvddColor KvGiBaseGeometry::faded(KvddColor color) const {
  KvddColor out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double target = (m_fadeTargetColor >> shift) & 0xFF;
    const double channel = (color >> shift) & 0xFF;
    const auto value = uint32_t(std::trunc(target * (1.0 - m_fadeWeight) + channel * m_fadeWeight)) & 0xFF;
    out |= value << shift;
  }
  return out;
}

void KvGiBaseGeometry::setRgbColor(KvddColor color) {
  if (m_drawMode > KvGiDrawMode::kXor)
    return;
  // The unfaded colour is remembered, so that setFading can work from it again instead of fading a
  // faded colour.
  m_currentColor = color;
  setOutputColor(m_fadingIntensity != 0 ? faded(color) : color);
}

void KvGiBaseGeometry::setEntityColor(const KvCmEntityColor& color) {
  if (m_drawMode > KvGiDrawMode::kXor)
    return;
  setRgbColor(colorToRgb(color));
}

void KvGiBaseGeometry::setFading(int32_t percent) {
  m_fadingIntensity = percent;
  // 30 percent leaves 0.7 of the colour and 100 percent leaves only the fade colour. The weight
  // stays within 0 to 1 only for 0 to 100 percent.
  m_fadeWeight = (100 - percent) / 100.0;
  setOutputColor(percent != 0 ? faded(m_currentColor) : m_currentColor);
}

KvddColor KvGiBaseGeometry::foregroundColor() const { return paletteEntry(kPaletteForeground); }
KvddColor KvGiBaseGeometry::backgroundColor() const { return paletteEntry(kPaletteBackground); }

void KvGiBaseGeometry::setDrawModeIfChanged(KvGiDrawMode mode) {
  if (mode == m_drawMode)
    return;
  m_drawMode = mode;
  setDrawMode();
}

// Going back to a mode up to kXor sets no colour here; the forced colour lasts until the next
// colour setter.
void KvGiBaseGeometry::setDrawMode() {
  if (m_drawMode == KvGiDrawMode::kForeground)
    setOutputColor(foregroundColor());
  else if (m_drawMode == KvGiDrawMode::kBackground)
    setOutputColor(backgroundColor());
}

// Lineweights.

int32_t KvGiBaseGeometry::lineweightToPixels(KvGiLineWeight lineWeight) const {
  // The enumeration's values are hundredths of a millimetre. Only kByDefault is replaced here;
  // other values go to the view as they are.
  int32_t hundredths = int32_t(lineWeight);
  if (lineWeight == KvGiLineWeight::kByDefault)
    hundredths = m_defaultLineweight;
  // The scale belongs to the view, so outside a viewport the width is 0.
  if (!m_view)
    return 0;
  return int32_t(std::lround(m_view->lineweightToPixels(hundredths)));
}

// A negative width means the default, and 0.25 mm becomes 25 hundredths. The pixel result is cut
// off, not rounded: 2.7 gives 2 here and 3 in lineweightToPixels.
int32_t KvGiBaseGeometry::lineweightToPixelsD(double millimetres) const {
  if (millimetres < 0.0)
    millimetres = m_defaultLineweight / 100.0;
  if (!m_view)
    return 0;
  return int32_t(std::trunc(m_view->lineweightToPixels(int32_t(std::lround(millimetres * 100.0)))));
}

void KvGiBaseGeometry::setPenWidthIfLineweights(int32_t pixels) {
  if (m_lineweightDisplay && m_viewportLineweights)
    setPenWidth(pixels);
}

void KvGiBaseGeometry::setLineWeight(KvGiLineWeight lineWeight) {
  if (m_lineweightDisplay && m_viewportLineweights)
    setPenWidth(lineweightToPixels(lineWeight));
}

// Translucency and highlighting.

void KvGiBaseGeometry::setTransparency(const KvCmTransparency& transparency) {
  if (!m_translucencyOn)
    return;
  // Highlighted geometry is drawn opaque, as is an alpha of 255 or a transparency not given by
  // alpha. An alpha of 128 passes through unchanged.
  int32_t alpha = kKvddOpaque;
  if (!m_highlighted && transparency.isByAlpha() && transparency.alpha() < 255)
    alpha = transparency.alpha();
  setTransparencyAlpha(alpha);
}

void KvGiBaseGeometry::setTransparencyAlphaIf(bool enable, int32_t alpha) {
  if (!m_translucencyOn)
    return;
  setTransparencyAlpha(enable && !m_highlighted ? alpha : kKvddOpaque);
}

void KvGiBaseGeometry::setHighlight(bool on, int32_t style) {
  if (style == kKvGiTranslucencySwitch) {
    if (on) {
      const bool was = m_translucencyOn;
      m_translucencyOn = kvgiOutputHostSettings().transparencyDisplay != 0;
      // The alpha is reset directly, because the transparency setters do nothing once the switch
      // is off.
      if (was && !m_translucencyOn)
        setTransparencyAlpha(kKvddOpaque);
    } else if (m_translucencyOn) {
      m_translucencyOn = false;
      setTransparencyAlpha(kKvddOpaque);
    }
    return;
  }
  // A new style for geometry already highlighted is ignored; highlighting must go off before
  // another style can take effect.
  if (on == m_highlighted)
    return;
  m_highlighted = on;
  if (!on)
    setTransparencyAlpha(kKvddOpaque);
  // The unsigned comparison also catches negative styles: -1 becomes a huge number and falls back
  // to 0, as 6 does, while 5 is kept.
  m_highlightStyle = uint32_t(style) < uint32_t(kKvGiHighlightStyleCount) ? style : 0;
  applyHighlightStyle();
}

// Obeys the same gates as entity traits, so a highlighted geometry takes the selection's colour
// and lineweight but stays opaque.
void KvGiBaseGeometry::applySelectionStyle(const KvGiSelectionStyle& style) {
  if (m_drawMode <= KvGiDrawMode::kXor)
    setEntityColor(style.color);
  if (m_lineweightDisplay && m_viewportLineweights)
    setPenWidth(lineweightToPixels(style.lineWeight));
  setTransparency(style.transparency);
}
