// The device-pixel face of a classic output geometry: what its back end supplies (pixel primitives, its device
// context and colour words) and what every back end shares, built on them: traits and highlighting forwarded to the
// geometry, and the outputs that need the device context (shaded triangles, Windows-font text, owner-drawn objects,
// raster images), composited when the geometry draws translucently.
#pragma once

#include <cstdint>

#include "pixels/render/KvddPixelOutput2d.h"

class KvGiBaseGeometry;

class KvGiGeometryPixelOutput : public KvddPixelOutput2d {
 public:
  ~KvGiGeometryPixelOutput() override;

  virtual KvGiBaseGeometry* geometry() const = 0;
  virtual KvddDeviceContext dc() const = 0;
  // 0x00BBGGRR words: the colour asked for, the colour actually written (combined with the exclusive-or mask),
  // and the background.
  virtual KvddColor outputColor() const = 0;
  virtual KvddColor drawColor() const = 0;
  virtual KvddColor backgroundColor() const = 0;
  // The device draws a drag: text goes out in exclusive-or.
  virtual bool isDrawDragging() const;

  bool isHighlighted() const override;
  int32_t highlightStyle() const override;
  void setHighlight(bool on, int32_t style) override;
  void setColor(const KvCmEntityColor& color) override;
  void setLineWeight(KvGiLineWeight lineWeight) override;
  void setTransparency(const KvCmTransparency& transparency) override;
  void setPlotStyle(const KvPsPlotStyleData& plotStyle) override;

  // Raster images and owner-drawn objects wait while the geometry draws fast.
  bool refusesRaster() const override;
  // Shaded triangles with GradientFill.
  void gradientFill(std::span<const KvddGradientVertex> vertices,
                    std::span<const KvddGradientTriangle> triangles) override;
  void drawText(int32_t x, int32_t y, std::span<const char16_t> characters, std::span<const int32_t> steps,
                KvddLogFont& font) override;
  void drawOwnerDraw(const KvGiSelfGdiDrawable* object, const KvGePoint3d& origin, const KvGeVector3d& widthEdge,
                     const KvGeVector3d& heightEdge, bool axisAlignedOnly) override;
  // Through the host's raster-image service, into the device context.
  void drawRasterImage(const KvGiRasterImage* image, const KvddRasterPlacement& placement) override;

  int32_t penWidth() const override;
  void setPenWidth(int32_t pixels) override;
  int32_t maxDeviceTextHeight() const override;
};
