// The context a vectorization runs against: it answers questions about the drawing as a whole (its database,
// default line weight, plot styles, whether the user asked to stop) and opens drawables by id.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gi/traits/KvPsPlotStyleData.h"
#include "kvbase/rx/KvRxClass.h"

class KvGiDrawable;
class KvGiSelectionStyle;
class KvGiTextStyle;
class KvGiConveyorGeometry;
class KvGePoint3d;
class KvGeVector3d;
class KvGeExtents3d;

class KvGiContext : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiContext);

  // The database being drawn, opaque to the graphics interface; null for drawings without one.
  virtual void* database() const = 0;
  // Opens the drawable behind an id for reading; null when there is none. The caller releases it (kvrxRelease).
  virtual KvGiDrawable* openDrawable(KvGiObjectId id) const = 0;
  virtual bool isPlotGeneration() const { return false; }
  virtual KvGiLineWeight defaultLineWeight() const { return KvGiLineWeight::k025; }
  virtual double commonLinetypeScale() const { return 1.0; }
  // Whether the regeneration should stop now; polled between drawables.
  virtual bool regenAbort() const { return false; }
};

// The plot-style modes of a drawing.
enum class KvGiPlotStyleType : int32_t {
  kNone = 0,
  kByColor = 1,
  kByName = 2,
};

// The full context: image quality, plot styles, selection styles and the text machinery.
class KvGiContextEx : public KvGiContext {
 public:
  KVRX_DECLARE_MEMBERS(KvGiContextEx);

  // The context as the full interface, or null.
  static KvGiContextEx* cast(KvGiContext* context);
  static const KvGiContextEx* cast(const KvGiContext* context);

  enum class ImageQuality : int32_t { kDraft = 0, kHigh = 1 };
  // The anti-aliasing the context asks of a renderer: 0 none.
  virtual int32_t antiAliasingMode() const { return 0; }
  virtual ImageQuality imageQuality() const { return ImageQuality::kHigh; }
  virtual bool displayMeshSilhouettes() const { return false; }
  // Whether TrueType text is drawn as filled outlines (true) or as its outline polylines.
  virtual bool fillTtf() const { return true; }
  // Whether TrueType outlines go to the geometry as curve polygons (ttfPolyDrawProc) instead of triangles.
  virtual bool ttfPolyDrawMode() const { return false; }

  virtual KvGiPlotStyleType plotStyleType() const { return KvGiPlotStyleType::kNone; }
  // The plot style of a colour index (colour-dependent styles) or of a drawable (named styles); without plot
  // styles, KvPsPlotStyleData::kDefault.
  virtual void plotStyle(int32_t colorIndex, KvPsPlotStyleData& data) const;
  virtual void plotStyle(KvGiObjectId id, KvPsPlotStyleData& data) const;
  // Fills the highlight style of the given kind; answers the number of colour slots of an entry that it set (0
  // when none). Here every kind is the classic stippled look.
  virtual int32_t selectionStyle(uint32_t kind, KvGiSelectionStyle& style) const;
  // The circle zoom percentage of a viewport: how much finer than the plain deviation circles and arcs are broken
  // into chords. Without a database the drawing default.
  static constexpr int32_t kDefaultCircleZoomPercent = 1000;
  virtual int32_t circleZoomPercent(KvGiObjectId viewportId) const { return kDefaultCircleZoomPercent; }
  // How much geometry of a fading kind (0 to 2) is faded, in percent (0 none), and the context's line-weight
  // configuration of a kind (0 to 2); a renderer packs both into words of its viewports.
  virtual int32_t fadingIntensityPercentage(int32_t kind) const { return 0; }
  virtual int32_t lineweightConfiguration(int32_t kind) const { return 0; }
};
