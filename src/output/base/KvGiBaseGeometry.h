// The common base of the classic output geometries (self-draw, GDI, fixed-function OpenGL). It sits at the end of the
// vectorization conveyor, after the simplifier, and turns traits into output state the same way for every back end:
// colours resolved through the device palette and faded towards the fade colour, draw modes, lineweights as pixel
// widths, translucency, highlighting, plot styles, TrueType text as Windows fonts, raster images and owner-drawn
// objects. The back ends supply the output state itself through the pure operations (colour word, pen width, fill
// switch, constant alpha).
//
// Index: pass and viewport brackets; viewport furniture hooks; traits; colours and draw modes; lineweights;
// translucency and highlighting; text; images.
#pragma once

#include <cstdint>

#include "pixels/render/KvddSurfaceRender.h"
#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gs/KvGsDCRect.h"

class KvGsBaseVectorizeDevice;
class KvGsViewImpl;
class KvGiOutputDevice;
class KvGiGeometryPixelOutput;
class KvGiSubEntityTraitsData;
class KvGiSelfGdiDrawable;
class KvPsPlotStyleData;
struct tagLOGFONTW;

// The draw modes of an output geometry. Above kHighlightXor the colour setters are ignored, so that everything drawn
// takes one colour.
enum class KvGiDrawMode : int32_t {
  kNormal = 0,
  kFillXor = 2,     // fills in exclusive-or, everything else in copy mode
  kXor = 3,         // everything in exclusive-or
  kForeground = 4,  // everything in the foreground colour
  kBackground = 5,  // everything in the background colour
};

// The look of highlighted geometry given with setHighlight; kTranslucencySwitch switches translucency instead.
inline constexpr int32_t kKvGiHighlightStyleCount = 6;
inline constexpr int32_t kKvGiTranslucencySwitch = 99;

// What a selection style sets: colour, translucency and lineweight.
struct KvGiSelectionStyle {
  KvCmEntityColor color{KvCmColorMethod::kForeground};
  KvCmTransparency transparency;
  KvGiLineWeight lineWeight = KvGiLineWeight::kByDefault;
};

class KvGiBaseGeometry : public KvGiGeometrySimplifier {
 public:
  KvGiBaseGeometry();
  ~KvGiBaseGeometry() override;

  // A drawing pass is one device update; the output device is the back end's own (window device).
  virtual void setupForView(KvGsBaseVectorizeDevice* device, KvGiOutputDevice* outputDevice);
  virtual void endView();
  virtual void beginViewport(KvGsViewImpl* view, bool clearScreen, bool frame);
  virtual void endViewport();
  // Whether the geometry hides by depth in the two-dimensional mode, so that a view must give it a depth range.
  virtual bool wantsDepth() const { return false; }

  virtual void drawViewportFrame(KvGsViewImpl* view, bool paperSpace);
  virtual void drawTrackingSplitter(const KvddRect& first, const KvddRect& second, KvddColor color, bool thick);
  virtual void drawTrackingSplitter(const KvddRect& rect, KvddColor color, bool thick);
  virtual void resetBorderInfo();
  virtual void addViewportBorderInfo(KvGsViewImpl* view);
  virtual void setCompareDrawBorder(bool on);

  virtual void setTraits(const KvGiSubEntityTraitsData& traits);
  virtual void resetTraits();
  // Bits of applyChangedTraits' change mask.
  enum TraitChange : uint32_t {
    kColorChanged = 0x3,
    kLineWeightChanged = 0x12,
    kFillTypeChanged = 0x8,
    kTransparencyChanged = 0x800,
  };
  virtual void applyChangedTraits(uint32_t changes, const KvGiSubEntityTraitsData& traits);

  // Clip rectangle corners in device pixels.
  virtual void pushClipRect(const KvddPoint& first, const KvddPoint& second);
  virtual void pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts);
  virtual void popClip();

  virtual void beginText(const KvGiTextStyle& style, bool fontPath);
  // The glyphs of the next text run, with its direction and up vectors in device pixels.
  virtual void setupTextGlyphs(const KvGeVector3d& direction, const KvGeVector3d& up);
  bool isTextAsGeometry() const { return m_textAsGeometry; }
  virtual void endText();
  // Between beginText and endText.
  bool inTextRun() const { return m_inTextRun; }
  // How the glyphs of the current text run are drawn: kGlyphFont as a Windows font, kGlyphSmallSubstitute as the
  // small-text substitute, 0 or -height as glyph outlines (filled above 8 pixels), kGlyphFallback after a run that
  // fell back to geometry. The GDI and self-draw geometries decide it; the others leave it 0.
  enum GlyphMode : int32_t { kGlyphFont = 2, kGlyphSmallSubstitute = 1, kGlyphFallback = -1 };
  int32_t glyphMode() const { return m_glyphMode; }

  void drawPolylineWithTraits(const KvGePoint3d* points, uint32_t count, const KvCmEntityColor& color,
                              KvGiLineWeight lineWeight);

  // Output state, supplied by the back end. Colours are 0x00BBGGRR words.
  virtual void setOutputColor(KvddColor color) = 0;
  virtual KvddColor outputColor() const = 0;
  KvddColor colorToRgb(const KvCmEntityColor& color) const;
  void setRgbColor(KvddColor color);
  void setEntityColor(const KvCmEntityColor& color);
  virtual void setPenWidth(int32_t pixels) = 0;
  virtual int32_t penWidth() const = 0;
  int32_t lineweightToPixelsD(double millimetres) const;
  int32_t lineweightToPixels(KvGiLineWeight lineWeight) const;
  void setPenWidthIfLineweights(int32_t pixels);
  void setLineWeight(KvGiLineWeight lineWeight);
  virtual void setFillOn(bool on) = 0;
  virtual bool isFillOn() const = 0;
  void setFill(bool on) { setFillOn(on); }
  void setFillType(KvGiFillType type) { setFillOn(type == KvGiFillType::kFillAlways); }
  // 0..255, or kKvddOpaque.
  virtual void setTransparencyAlpha(int32_t alpha) = 0;
  virtual int32_t transparencyAlpha() const = 0;
  void setTransparencyAlphaIf(bool enable, int32_t alpha);
  void setTransparency(const KvCmTransparency& transparency);
  virtual void applyPlotStyle(const KvPsPlotStyleData& plotStyle);
  void setPlotStyle(const KvPsPlotStyleData& plotStyle) { applyPlotStyle(plotStyle); }
  void applySelectionStyle(const KvGiSelectionStyle& style);
  KvddColor foregroundColor() const;
  virtual KvddColor backgroundColor() const;
  void setDrawModeIfChanged(KvGiDrawMode mode);
  virtual void setDrawMode();
  KvGiDrawMode drawMode() const { return m_drawMode; }
  void setHighlight(bool on, int32_t style);
  virtual void applyHighlightStyle();
  // The geometry's own device-pixel face; null for a geometry that takes world coordinates.
  virtual KvGiGeometryPixelOutput* ownPixelOutput();
  // Fading towards the fade colour by `percent` (0 switches it off), set by the view when the intensity changes.
  void setFading(int32_t percent);
  int32_t fadingIntensity() const { return m_fadingIntensity; }
  // The device palette (0x00BBGGRR words, entry 0 background, entry 7 foreground); not owned.
  void setPalette(const KvddColor* palette, uint16_t size);
  void setDeviceRect(const KvddRect& rect) { m_deviceRect = rect; }
  const KvddRect& deviceRect() const { return m_deviceRect; }
  void setFrameDrawingEnabled(bool on) { m_frameDrawingEnabled = on; }
  void setLineweightDisplay(bool on) { m_lineweightDisplay = on; }

  virtual void ownerDrawDc(KvGsViewImpl* view, const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                           const KvGiSelfGdiDrawable* drawable, bool deviceAligned, bool clip);
  // Images go through the device context of the geometry's own pixel face to the host's raster-image service; a
  // geometry without one simplifies them. Origin, u and v are in device pixels (u along a pixel row, v up the image).
  void rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                       const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                       bool transparent = false, double brightness = 50.0, double contrast = 50.0,
                       double fade = 0.0) override;

  // The state the pixel faces and back ends read.
  KvGsBaseVectorizeDevice* device() const { return m_device; }
  KvGsViewImpl* view() const { return m_view; }
  bool inViewPass() const { return m_inViewPass; }
  bool isDragging() const { return m_dragging; }
  bool isRealtimeDisplay() const { return m_realtimeDisplay; }
  bool isFastDraw() const { return m_fastDraw; }
  bool isHighlighted() const { return m_highlighted; }
  int32_t highlightStyle() const { return m_highlightStyle; }
  bool translucencyOn() const { return m_translucencyOn; }
  KvddColor fadeTargetColor() const { return m_fadeTargetColor; }
  const KvGsDCRect& viewScreenRect() const { return m_screenRect; }
  // The face that played records and text reach: the own one, or a recorder installed in front of it.
  KvGiGeometryPixelOutput* currentPixelOutput() const { return m_currentPixelOutput; }
  void setCurrentPixelOutput(KvGiGeometryPixelOutput* output) { m_currentPixelOutput = output; }
  const KvddColor* palette() const { return m_palette; }
  uint16_t paletteSize() const { return m_paletteSize; }

 protected:
  // Upright, unmirrored, right-angled text stays a font; anything else falls back to geometry.
  void checkTextAxes(const KvGeVector3d& direction, const KvGeVector3d& up);
  // Outlines of glyphs more than 8 pixels high are filled; smaller ones are drawn as outlines.
  static constexpr int32_t kFilledGlyphBelow = -8;
  // Decides the glyph mode of the run from its glyphs' direction and up vectors in device pixels. True when the
  // glyphs become outlines, for which the back end switches its output to filled, thin outlines.
  bool chooseGlyphMode(const KvGeVector3d& direction, const KvGeVector3d& up);
  // TrueType text of a run, or of a run of its own for text drawn straight: a Windows font through the current pixel
  // face while the glyph mode allows one, otherwise glyph outlines through the simplifier.
  void drawTrueTypeText(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                        const wchar_t* message, uint32_t length, const double* advances, const KvGiTextStyle& style,
                        double width, double height);
  // Called before text goes out as a Windows font.
  virtual void prepareFontText() {}
  // TrueType text through the current pixel face as a Windows font, or its small-text substitute.
  void outputTrueTypeText(const KvGePoint3d& position, const KvGeVector3d& direction, const wchar_t* text,
                          uint32_t length, double height, double width, const double* advances,
                          const tagLOGFONTW* font);
  KvddColor paletteEntry(uint32_t index) const;
  KvddColor faded(KvddColor color) const;

  bool m_noSizeWindow = false;   // text of any height is drawn as a font
  bool m_drawEverySize = false;  // no small-text substitutes
  bool m_textAsGeometry = false;
  bool m_textIsTrueType = false;
  // The em height of the run's font in text heights (a capital's): device fonts are asked for it.
  double m_textEmHeight = 1.0;
  // The run may stay a Windows font while its glyphs keep upright in the view plane.
  bool m_fontPath = false;
  int32_t m_glyphMode = 0;

 private:
  // Pops the clip that beginViewport pushed for its view, once.
  void releaseViewportClip();
  bool m_inTextRun = false;
  KvGsBaseVectorizeDevice* m_device = nullptr;
  KvGsViewImpl* m_view = nullptr;
  bool m_inViewPass = false;
  int32_t m_pendingFrame = 0;      // 0 none, else the frame flag of beginViewport plus one
  bool m_viewportClipped = false;  // the clip of the current view's viewport is pushed
  bool m_frameDrawingEnabled = false;
  KvGiGeometryPixelOutput* m_currentPixelOutput = nullptr;
  const KvddColor* m_palette = nullptr;
  uint16_t m_paletteSize = 0;
  KvddRect m_deviceRect;
  KvGsDCRect m_screenRect;
  bool m_lineweightDisplay = true;
  bool m_viewportLineweights = true;
  bool m_translucencyOn = true;
  KvGiDrawMode m_drawMode = KvGiDrawMode::kNormal;
  bool m_highlighted = false;
  int32_t m_highlightStyle = 0;
  int32_t m_defaultLineweight = 25;
  int32_t m_fadingIntensity = 0;
  double m_fadeWeight = 1.0;
  KvddColor m_currentColor = 0;
  KvddColor m_fadeTargetColor = 0;
  bool m_dragging = false;
  bool m_realtimeDisplay = false;
  bool m_fastDraw = false;
  bool m_highQualityImages = true;

 public:
  bool highQualityImages() const { return m_highQualityImages; }
};

// The screen's vertical pixels per inch times 21: the largest text height drawn as a font.
int32_t screenLogPixelsYTimes21();
