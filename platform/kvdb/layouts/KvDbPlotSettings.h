// Plot settings: the sheet a layout is plotted on (paper size and unprintable margins in millimetres, rotation,
// origin and scale) and the plot-style table that maps colours or names to pens.
#pragma once

#include <string>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvdb/KvDbObject.h"

namespace KvDb {

enum class PlotPaperUnits : int32_t { kInches = 0, kMillimeters = 1, kPixels = 2 };
// Rotation of the plot on the sheet, counter-clockwise.
enum class PlotRotation : int32_t { k0degrees = 0, k90degrees = 1, k180degrees = 2, k270degrees = 3 };

}  // namespace KvDb

class KvDbPlotSettings : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPlotSettings);

  const std::wstring& getPlotSettingsName() const { return m_name; }
  Kvix::ErrorStatus setPlotSettingsName(const wchar_t* name);

  // The paper in millimetres, as it lies in the plotter (before rotation). Sizes must be positive and finite.
  void getPlotPaperSize(double& width, double& height) const;
  Kvix::ErrorStatus setPlotPaperSize(double width, double height);
  // The unprintable margins in millimetres: left, bottom, right, top. Each must be finite, not negative, and the
  // margins must leave a printable area.
  void getPlotPaperMargins(double& left, double& bottom, double& right, double& top) const;
  Kvix::ErrorStatus setPlotPaperMargins(double left, double bottom, double right, double top);
  KvDb::PlotPaperUnits plotPaperUnits() const { return m_units; }
  Kvix::ErrorStatus setPlotPaperUnits(KvDb::PlotPaperUnits units);
  KvDb::PlotRotation plotRotation() const { return m_rotation; }
  Kvix::ErrorStatus setPlotRotation(KvDb::PlotRotation rotation);
  // The origin of the plot on the printable area, in millimetres.
  void getPlotOrigin(double& x, double& y) const;
  Kvix::ErrorStatus setPlotOrigin(double x, double y);
  // The scale: a standard scale factor, or a custom one as paper units per drawing units.
  bool useStandardScale() const { return m_useStandardScale; }
  void getStdScale(double& scale) const { scale = m_stdScale; }
  void getCustomPrintScale(double& numerator, double& denominator) const;
  Kvix::ErrorStatus setStdScale(double scale);
  Kvix::ErrorStatus setCustomPrintScale(double numerator, double denominator);

  // Plot styles: whether the plot applies them, whether the screen shows them, and the table by file name.
  bool plotPlotStyles() const { return m_plotPlotStyles; }
  Kvix::ErrorStatus setPlotPlotStyles(bool on);
  bool showPlotStyles() const { return m_showPlotStyles; }
  Kvix::ErrorStatus setShowPlotStyles(bool on);
  void getCurrentStyleSheet(std::wstring& name) const { name = m_styleSheet; }
  const std::wstring& currentStyleSheet() const { return m_styleSheet; }
  Kvix::ErrorStatus setCurrentStyleSheet(const wchar_t* name);

  // The corners of the sheet and of its printable area in paper-space units (inches or millimetres), in order
  // around each rectangle starting at the lower left and going up first, after the rotation; the printable area's
  // lower-left corner less the plot origin lies at (0, 0).
  void paperCorners(KvGePoint3d sheet[4], KvGePoint3d printable[4], bool inches) const;

 private:
  std::wstring m_name;
  double m_paperWidth = 297.0;
  double m_paperHeight = 210.0;
  double m_margins[4] = {7.5, 20.0, 7.5, 20.0};
  KvDb::PlotPaperUnits m_units = KvDb::PlotPaperUnits::kMillimeters;
  KvDb::PlotRotation m_rotation = KvDb::PlotRotation::k0degrees;
  double m_originX = 0.0;
  double m_originY = 0.0;
  bool m_useStandardScale = true;
  double m_stdScale = 1.0;
  double m_customNumerator = 1.0;
  double m_customDenominator = 1.0;
  bool m_plotPlotStyles = true;
  bool m_showPlotStyles = false;
  std::wstring m_styleSheet;
};
