// A world draw that records what a drawable draws: each primitive with its points, the traits in force when it
// was sent and the model transform around it. Nested drawables (block contents) are drawn into the same record,
// with their own traits, so that a test sees a block reference's whole picture.
#pragma once

#include <string>
#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

// One entry of the record. The geometric fields are shared between kinds, and a field that a kind
// does not use keeps its default.
struct RecordedPrimitive {
  std::string kind;
  std::vector<KvGePoint3d> points;  // in world coordinates (through the model transform)
  // The face list of a shell as passed, or {rows, columns} for a mesh.
  std::vector<int32_t> faceList;
  // Filled for a shell that passes edge visibilities, one per edge of its first face; empty
  // otherwise.
  std::vector<uint8_t> edgeVisibility;
  std::vector<KvCmEntityColor> vertexColors;  // a shell's vertex colours, when it has them
  // The meaning depends on the kind: radius of a circle or arc, major radius of an ellipse arc,
  // degree of a NURBS curve, constant width of a pline, height of a text that passes one. The
  // model transform does not touch it, so a circle of radius 2 under a scaling by 3 still reads 2.
  double radius = 0.0;
  // The swept angle of an arc; for an ellipse arc it is end minus start, so 0.5 to 2.0 gives 1.5.
  // For a pline it holds the bulge at vertex 0.
  double sweep = 0.0;
  std::wstring text;
  KvGeVector3d u, v;  // image pixel steps, owner-draw edges, text direction (u)
  uint32_t imageWidth = 0;
  uint32_t boundaryCount = 0;
  int depth = 0;  // 0 for the drawable itself, 1 inside its first nested drawable, ...
  // Traits in force.
  KvGsMarker marker = kKvGiNoMarker;
  uint16_t colorIndex = 256;
  KvCmEntityColor trueColor;
  KvGiFillType fillType = KvGiFillType::kFillNever;
  // Not owned: this is the pointer last given to the traits, so the fill must still be alive when
  // a test follows it.
  const KvGiFill* fill = nullptr;
  uint32_t drawFlags = 0;
};

// Holds the traits that drawables set while drawing. Those with a member read back as set; the
// others are accepted and dropped, and their getters return fixed values. A nested draw saves the
// object whole and assigns it back, so a trait added as a member is restored without further work,
// but it must also be copied in RecordingGeometry::add to show up in a primitive.
class RecordingTraits : public KvGiSubEntityTraits {
 public:
  // Index and true colour are kept in step: whichever of the two setters is called last decides
  // both values.
  void setColor(uint16_t colorIndex) override {
    m_colorIndex = colorIndex;
    m_trueColor = KvCmEntityColor::fromIndex(colorIndex);
  }
  void setTrueColor(const KvCmEntityColor& color) override {
    m_trueColor = color;
    m_colorIndex = color.colorIndex();
  }
  void setLayer(KvGiObjectId layer) override { m_layer = layer; }
  void setLineType(KvGiObjectId lineType) override { m_lineType = lineType; }
  void setSelectionMarker(KvGsMarker marker) override { m_marker = marker; }
  void setFillType(KvGiFillType fillType) override { m_fillType = fillType; }
  void setLineWeight(KvGiLineWeight lineWeight) override { m_lineWeight = lineWeight; }
  void setLineTypeScale(double scale) override { m_lineTypeScale = scale; }
  void setThickness(double thickness) override {}
  void setPlotStyleName(int32_t, KvGiObjectId) override {}
  void setMaterial(KvGiObjectId) override {}
  void setMapper(const KvGiMapper*) override {}
  void setVisualStyle(KvGiObjectId) override {}
  void setTransparency(const KvCmTransparency& transparency) override { m_transparency = transparency; }
  void setDrawFlags(uint32_t drawFlags) override { m_drawFlags = drawFlags; }
  void setSelectionGeom(bool) override {}
  void setShadowFlags(uint32_t) override {}
  void setSectionable(bool) override {}
  void setSelectionFlags(uint8_t) override {}
  void setSecondaryTrueColor(const KvCmEntityColor&) override {}
  void setFill(const KvGiFill* fill) override { m_fill = fill; }

  uint16_t color() const override { return m_colorIndex; }
  KvCmEntityColor trueColor() const override { return m_trueColor; }
  KvGiObjectId layer() const override { return m_layer; }
  KvGiObjectId lineType() const override { return m_lineType; }
  KvGsMarker selectionMarker() const override { return m_marker; }
  KvGiFillType fillType() const override { return m_fillType; }
  KvGiLineWeight lineWeight() const override { return m_lineWeight; }
  double lineTypeScale() const override { return m_lineTypeScale; }
  double thickness() const override { return 0.0; }
  int32_t plotStyleNameType() const override { return 0; }
  KvGiObjectId plotStyleNameId() const override { return nullptr; }
  KvGiObjectId material() const override { return nullptr; }
  const KvGiMapper* mapper() const override { return nullptr; }
  KvGiObjectId visualStyle() const override { return nullptr; }
  KvCmTransparency transparency() const override { return m_transparency; }
  uint32_t drawFlags() const override { return m_drawFlags; }
  bool selectionGeom() const override { return false; }
  uint32_t shadowFlags() const override { return 0; }
  bool sectionable() const override { return false; }
  uint8_t selectionFlags() const override { return 0; }
  KvCmEntityColor secondaryTrueColor() const override { return {}; }
  const KvGiFill* fill() const override { return m_fill; }

 private:
  uint16_t m_colorIndex = 256;
  KvCmEntityColor m_trueColor;
  // Layer, line type, line weight, line type scale and transparency can be read back through the
  // getters while drawing, but they are not copied into the recorded primitives.
  KvGiObjectId m_layer = nullptr;
  KvGiObjectId m_lineType = nullptr;
  KvGsMarker m_marker = kKvGiNoMarker;
  KvGiFillType m_fillType = KvGiFillType::kFillNever;
  KvGiLineWeight m_lineWeight = KvGiLineWeight::kByLayer;
  double m_lineTypeScale = 1.0;
  KvCmTransparency m_transparency;
  uint32_t m_drawFlags = 0;
  const KvGiFill* m_fill = nullptr;
};

// Declared ahead because the two classes need each other: the geometry holds a reference, for
// which a declaration is enough, while the recorder holds the geometry by value and so must come
// second.
class EntityRecorder;

// Receives the drawing calls. It keeps just the transform stack itself and writes its entries to
// the owner, so it must not outlive the recorder. Clip boundaries and extents are accepted without
// a trace in the record.
class RecordingGeometry : public KvGiWorldGeometry {
 public:
  explicit RecordingGeometry(EntityRecorder& owner) : m_owner(owner) {}

  bool circle(const KvGePoint3d& center, double radius, const KvGeVector3d& normal) override;
  bool circle(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third) override;
  bool circularArc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                   const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType) override;
  bool circularArc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                   KvGiArcType arcType) override;
  bool ellipArc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides, KvGiArcType arcType) override;
  bool nurbs(const KvGeNurbCurve3d& curve) override;
  bool polyline(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                KvGsMarker baseMarker) override;
  bool pline(const KvGiPolyline& polyline, uint32_t fromIndex, uint32_t segmentCount) override;
  bool polygon(uint32_t pointCount, const KvGePoint3d* points) override;
  bool polypoint(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                 const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                 const KvGsMarker* markers) override;
  bool xline(const KvGePoint3d& first, const KvGePoint3d& second) override;
  bool ray(const KvGePoint3d& base, const KvGePoint3d& through) override;
  bool mesh(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
            const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  bool shell(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
             const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  bool text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction, double height,
            double width, double oblique, const wchar_t* message) override;
  bool text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
            const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style) override;
  bool image(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v, const KvGiRasterImage* image,
             const KvGePoint2d* boundary, uint32_t boundaryCount, bool transparent, double brightness, double contrast,
             double fade) override;
  bool draw(const KvGiDrawable* drawable) override;
  bool ownerDrawDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                   const KvGiSelfGdiDrawable* drawable, bool deviceAligned, bool allowClipping) override;
  bool pushModelTransform(const KvGeMatrix3d& transform) override;
  bool pushModelTransform(const KvGeVector3d& normal) override;
  bool popModelTransform() override;
  KvGeMatrix3d getModelToWorldTransform() const override;
  KvGeMatrix3d getWorldToModelTransform() const override;
  bool pushClipBoundary(const KvGiClipBoundary*) override { return false; }
  void popClipBoundary() override {}
  bool worldLine(const KvGePoint3d points[2]) override;
  void setExtents(const KvGePoint3d*) override {}

 private:
  // The default empty list serves draw, whose entry marks a place in the sequence and has no
  // points.
  RecordedPrimitive& add(std::string kind, std::vector<KvGePoint3d> points = {});

  EntityRecorder& m_owner;
  // Each entry is the complete model-to-world product at its level, not the single transform that
  // was pushed.
  std::vector<KvGeMatrix3d> m_transforms;
};

class EntityRecorder : public KvGiWorldDraw {
 public:
  explicit EntityRecorder(KvGiRegenType regen = KvGiRegenType::kStandardDisplay) : m_regen(regen) {}

  // Draws the drawable as the graphics system would: its attributes, then its world draw.
  void record(const KvGiDrawable& drawable);
  // The list grows with later recording, so references to its elements may not survive another
  // call to record.
  const std::vector<RecordedPrimitive>& primitives() const { return m_primitives; }
  // The kinds of the primitives in order, "draw" included for nested drawables.
  std::vector<std::string> kinds() const;
  std::vector<RecordedPrimitive> ofKind(const std::string& kind) const;

  KvGiGeometry* rawGeometry() const override { return &m_geometry; }
  KvGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  // Drawables recorded here get no context, so what they run while drawing has to cope with null.
  KvGiContext* context() const override { return nullptr; }
  KvGiRegenType regenType() const override { return m_regen; }
  bool regenAbort() const override { return false; }
  // One deviation for every type and point, so a drawable that approximates curves by it gets the
  // same tolerance everywhere.
  double deviation(KvGiDeviationType, const KvGePoint3d&) const override { return 0.01; }
  KvGiWorldGeometry& geometry() const override { return m_geometry; }

 private:
  friend class RecordingGeometry;

  KvGiRegenType m_regen;
  // Mutable because the const accessors hand out non-const references, through which drawables
  // change the traits and record shapes.
  mutable KvStaticRxObject<RecordingTraits> m_traits;
  // Constructed before the list and the depth below, so the geometry's constructor may store the
  // reference to the recorder but must not use those members yet.
  mutable KvStaticRxObject<RecordingGeometry> m_geometry{*this};
  std::vector<RecordedPrimitive> m_primitives;
  // Raised and lowered by RecordingGeometry::draw around a nested drawable, so it is back at 0
  // when record returns normally.
  int m_depth = 0;
};
