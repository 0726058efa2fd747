// Text styles: names resolve to font files whenever they change, so that a style is always ready to draw and
// styles can be read from several regeneration workers at once.
#include "kvbase/gi/text/KvGiTextStyle.h"

#include "kvbase/gi/text/KvGiFont.h"

// The typeface stays empty here, so the style resolves from its font name. That happens in the
// body, once the name has been moved into its member.
KvGiTextStyle::KvGiTextStyle(std::wstring fontName, std::wstring bigFontName, double textSize, double xScale,
                             double obliquingAngle, double trackingPercent, bool backward, bool upsideDown,
                             bool vertical, bool overlined, bool underlined, bool striked, std::wstring styleName)
    : m_fontName(std::move(fontName)),
      m_bigFontName(std::move(bigFontName)),
      m_styleName(std::move(styleName)),
      m_textSize(textSize),
      m_xScale(xScale),
      m_obliquingAngle(obliquingAngle),
      m_trackingPercent(trackingPercent),
      m_backward(backward),
      m_upsideDown(upsideDown),
      m_vertical(vertical),
      m_overlined(overlined),
      m_underlined(underlined),
      m_striked(striked) {
  resolve();
}

// The loaded flag is set even when no file was found and the path is empty, so a failed search is
// not repeated until a name changes.
void KvGiTextStyle::resolve() {
  m_resolvedPath = kvgiResolveFontFile(m_fontName, m_typeface, m_ttf);
  m_loaded = true;
}

// Constructors and name setters have already resolved, so the flag is normally set and this const
// call writes nothing, which lets several threads read one style.
void KvGiTextStyle::loadStyleRec(void*) const {
  if (!m_loaded)
    const_cast<KvGiTextStyle*>(this)->resolve();
}

void KvGiTextStyle::setFileName(const std::wstring& name) {
  m_fontName = name;
  // A typeface left from an earlier setFont would otherwise still take part in resolving the new
  // file name.
  m_typeface.clear();
  resolve();
}

// The big font name plays no part in resolve, so the resolved path stays valid.
void KvGiTextStyle::setBigFontFileName(const std::wstring& name) { m_bigFontName = name; }

void KvGiTextStyle::setFont(const std::wstring& typeface, bool bold, bool italic, int32_t charset,
                            int32_t pitchAndFamily) {
  m_typeface = typeface;
  m_bold = bold;
  m_italic = italic;
  m_charset = charset;
  m_pitchAndFamily = pitchAndFamily;
  resolve();
}

void KvGiTextStyle::font(std::wstring& typeface, bool& bold, bool& italic, int32_t& charset,
                         int32_t& pitchAndFamily) const {
  typeface = m_typeface;
  bold = m_bold;
  italic = m_italic;
  charset = m_charset;
  pitchAndFamily = m_pitchAndFamily;
}

bool KvGiTextStyle::isTtfFont() const {
  loadStyleRec();
  return m_ttf;
}

bool KvGiTextStyle::isShxFont() const { return !isTtfFont(); }
