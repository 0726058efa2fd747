// A text style as the vectorizer uses it: the font (a TrueType typeface or a stroke font file), size, width factor,
// obliquing, tracking and the drawing switches. Loading a style resolves its font to a file the text engine reads.
#pragma once

#include <cstdint>
#include <string>

class KvGiTextStyle {
 public:
  // The standard style: the standard stroke font at size 0 (callers give the size).
  KvGiTextStyle() { resolve(); }
  // A style with the given font file (a .ttf file or a stroke font), and text size, width factor and obliquing
  // angle (radians).
  KvGiTextStyle(std::wstring fontName, std::wstring bigFontName, double textSize, double xScale, double obliquingAngle,
                double trackingPercent = 1.0, bool backward = false, bool upsideDown = false, bool vertical = false,
                bool overlined = false, bool underlined = false, bool striked = false, std::wstring styleName = {});

  // Resolves the font files (through the fonts folder beside the binaries) and the font kind. Styles resolve their
  // names whenever they change, so this only makes sure; the database argument is opaque and may be null.
  void loadStyleRec(void* database = nullptr) const;
  bool isLoaded() const { return m_loaded; }

  void setFileName(const std::wstring& name);
  const std::wstring& fileName() const { return m_fontName; }
  void setBigFontFileName(const std::wstring& name);
  const std::wstring& bigFontFileName() const { return m_bigFontName; }
  // A TrueType font by typeface; the file is found when the style is loaded.
  void setFont(const std::wstring& typeface, bool bold, bool italic, int32_t charset = 0, int32_t pitchAndFamily = 0);
  void font(std::wstring& typeface, bool& bold, bool& italic, int32_t& charset, int32_t& pitchAndFamily) const;
  const std::wstring& typeface() const { return m_typeface; }

  void setTextSize(double size) { m_textSize = size; }
  double textSize() const { return m_textSize; }
  void setXScale(double scale) { m_xScale = scale; }
  double xScale() const { return m_xScale; }
  void setObliquingAngle(double radians) { m_obliquingAngle = radians; }
  double obliquingAngle() const { return m_obliquingAngle; }
  void setTrackingPercent(double percent) { m_trackingPercent = percent; }
  double trackingPercent() const { return m_trackingPercent; }

  void setBackward(bool on) { m_backward = on; }
  bool isBackward() const { return m_backward; }
  void setUpsideDown(bool on) { m_upsideDown = on; }
  bool isUpsideDown() const { return m_upsideDown; }
  void setVertical(bool on) { m_vertical = on; }
  bool isVertical() const { return m_vertical; }
  void setUnderlined(bool on) { m_underlined = on; }
  bool isUnderlined() const { return m_underlined; }
  void setOverlined(bool on) { m_overlined = on; }
  bool isOverlined() const { return m_overlined; }
  void setStriked(bool on) { m_striked = on; }
  bool isStriked() const { return m_striked; }
  void setCodePage(int32_t codePage) { m_codePage = codePage; }
  int32_t codePage() const { return m_codePage; }
  void setStyleName(const std::wstring& name) { m_styleName = name; }
  const std::wstring& styleName() const { return m_styleName; }

  // The font kind, known once the style is loaded: a TrueType outline font or a stroke (shape) font.
  bool isTtfFont() const;
  bool isShxFont() const;
  // The resolved font file, empty when none was found (the text then falls back to the standard font).
  const std::string& resolvedFontPath() const { return m_resolvedPath; }

 private:
  std::wstring m_fontName;
  std::wstring m_bigFontName;
  std::wstring m_typeface;
  std::wstring m_styleName;
  bool m_bold = false;
  bool m_italic = false;
  int32_t m_charset = 0;
  int32_t m_pitchAndFamily = 0;
  double m_textSize = 0.0;
  double m_xScale = 1.0;
  double m_obliquingAngle = 0.0;
  double m_trackingPercent = 1.0;
  bool m_backward = false;
  bool m_upsideDown = false;
  bool m_vertical = false;
  bool m_overlined = false;
  bool m_underlined = false;
  bool m_striked = false;
  int32_t m_codePage = 0;

  void resolve();

  // What the names resolve to; set by every change of the font names.
  bool m_loaded = false;
  bool m_ttf = false;
  std::string m_resolvedPath;
};
