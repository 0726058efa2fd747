// A world and viewport geometry that draws nothing: the sink of draws that only collect traits (a layer's
// world and viewport draws), where the geometry a drawable sends must be accepted and dropped. Every primitive
// answers false (nothing asks the drawable to stop); transforms stay the identity.
#pragma once

#include "kvbase/gi/KvGiGeometry.h"

// It holds no data of its own, so one object can serve many draws in turn without a reset.
// Deriving from both geometries lets the same object be handed to a world draw and to a viewport
// draw.
class KvGiNullGeometry : public KvGiWorldGeometry, public KvGiViewportGeometry {
 public:
  // The parameters stay unnamed from here on because no body reads them.
  bool circle(const KvGePoint3d&, double, const KvGeVector3d&) override { return false; }
  bool circle(const KvGePoint3d&, const KvGePoint3d&, const KvGePoint3d&) override { return false; }
  bool circularArc(const KvGePoint3d&, double, const KvGeVector3d&, const KvGeVector3d&, double, KvGiArcType) override {
    return false;
  }
  bool circularArc(const KvGePoint3d&, const KvGePoint3d&, const KvGePoint3d&, KvGiArcType) override { return false; }
  bool ellipArc(const KvGeEllipArc3d&, const KvGePoint3d*, KvGiArcType) override { return false; }
  bool nurbs(const KvGeNurbCurve3d&) override { return false; }
  // The points are not touched, so neither the count nor the pointers need to be valid for this
  // sink.
  bool polyline(uint32_t, const KvGePoint3d*, const KvGeVector3d*, KvGsMarker) override { return false; }
  bool pline(const KvGiPolyline&, uint32_t, uint32_t) override { return false; }
  bool polygon(uint32_t, const KvGePoint3d*) override { return false; }
  bool polypoint(uint32_t, const KvGePoint3d*, const KvCmEntityColor*, const KvCmTransparency*, const KvGeVector3d*,
                 const KvGsMarker*) override {
    return false;
  }
  bool xline(const KvGePoint3d&, const KvGePoint3d&) override { return false; }
  bool ray(const KvGePoint3d&, const KvGePoint3d&) override { return false; }
  // Edge, face and vertex data are dropped with the mesh, so colours, layers or materials given
  // there do not reach the collected traits.
  bool mesh(uint32_t, uint32_t, const KvGePoint3d*, const KvGiEdgeData*, const KvGiFaceData*,
            const KvGiVertexData*) override {
    return false;
  }
  // The face list is not walked, so its counts are not checked here.
  bool shell(uint32_t, const KvGePoint3d*, uint32_t, const int32_t*, const KvGiEdgeData*, const KvGiFaceData*,
             const KvGiVertexData*) override {
    return false;
  }
  bool text(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&, double, double, double,
            const wchar_t*) override {
    return false;
  }
  // No text is measured or laid out, and the style is not read.
  bool text(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&, const wchar_t*, int32_t, bool,
            const KvGiTextStyle&) override {
    return false;
  }
  bool image(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&, const KvGiRasterImage*, const KvGePoint2d*,
             uint32_t, bool, double, double, double) override {
    return false;
  }
  // A nested drawable is not opened: its own draw does not run through this call, so its traits
  // are not collected either.
  bool draw(const KvGiDrawable*) override { return false; }
  // The drawable that would paint itself is not called.
  bool ownerDrawDc(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&, const KvGiSelfGdiDrawable*, bool,
                   bool) override {
    return false;
  }
  // Nothing is stacked. A drawable that pushes a transform and then asks for the model to world
  // transform still gets the identity.
  bool pushModelTransform(const KvGeMatrix3d&) override { return false; }
  bool pushModelTransform(const KvGeVector3d&) override { return false; }
  // Needs no matching push, as there is no stack that could run empty.
  bool popModelTransform() override { return false; }
  KvGeMatrix3d getModelToWorldTransform() const override;
  KvGeMatrix3d getWorldToModelTransform() const override;
  // The boundary is neither read nor kept, so it need not outlive the call.
  bool pushClipBoundary(const KvGiClipBoundary*) override { return false; }
  void popClipBoundary() override {}
  bool worldLine(const KvGePoint3d[2]) override { return false; }

  // The extents are dropped, so they cannot be asked back from this object.
  void setExtents(const KvGePoint3d*) override {}

  // The viewport primitives are dropped in the same way as the world ones, without any conversion
  // between coordinate systems.
  bool polylineEye(uint32_t, const KvGePoint3d*) override { return false; }
  bool polygonEye(uint32_t, const KvGePoint3d*) override { return false; }
  bool polylineDc(uint32_t, const KvGePoint3d*) override { return false; }
  bool polygonDc(uint32_t, const KvGePoint3d*) override { return false; }
  bool rasterImageDc(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&, const KvGiRasterImage*,
                     const KvGePoint2d*, uint32_t, bool, double, double, double) override {
    return false;
  }
};
