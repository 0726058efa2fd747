// The context used when nothing more specific is known: no database, the standard text engine (TrueType outlines
// and stroke fonts from the fonts folder beside the binaries), and no abort.
#pragma once

#include <string>

#include "kvbase/gi/KvGiContext.h"

class KvGiDefaultContext : public KvGiContextEx {
 public:
  KVRX_DECLARE_MEMBERS(KvGiDefaultContext);

  void* database() const override { return nullptr; }
  KvGiDrawable* openDrawable(KvGiObjectId id) const override { return nullptr; }

  // Draws a text or a shape into a conveyor geometry: glyph outlines of the style's font, placed at position along
  // direction with the glyphs' up vector (both giving the text's width and height).
  virtual void drawText(KvGiConveyorGeometry& geometry, const KvGePoint3d& position, const KvGeVector3d& direction,
                        const KvGeVector3d& upVector, const wchar_t* message, int32_t length, bool raw,
                        const KvGiTextStyle& style) const;
  virtual void drawShape(KvGiConveyorGeometry& geometry, const KvGePoint3d& position, const KvGeVector3d& direction,
                         const KvGeVector3d& upVector, int32_t shapeNumber, const KvGiTextStyle& style) const;
  // The box a text occupies in its own plane (units of the style's text size): lower-left and upper-right.
  virtual void textExtentsBox(const KvGiTextStyle& style, const wchar_t* message, int32_t length, bool raw,
                              KvGePoint3d& min, KvGePoint3d& max) const;
  virtual void shapeExtentsBox(const KvGiTextStyle& style, int32_t shapeNumber, KvGePoint3d& min,
                               KvGePoint3d& max) const;
};

// The context of a drawing in a database. The database library derives from it and supplies the database, the
// opening of drawables and the plot-style names.
class KvGiContextForDbDatabase : public KvGiDefaultContext {
 public:
  KVRX_DECLARE_MEMBERS(KvGiContextForDbDatabase);

  void setDatabase(void* database) { m_database = database; }
  void* database() const override { return m_database; }

  // The opener of the drawables behind ids; the database library installs its own when it loads. Without one,
  // nothing opens.
  using OpenDrawableFn = KvGiDrawable* (*)(KvGiObjectId id);
  static void setOpenDrawableFn(OpenDrawableFn fn);
  KvGiDrawable* openDrawable(KvGiObjectId id) const override;

  void setTtfPolyDrawMode(bool on) { m_ttfPolyDraw = on; }
  bool ttfPolyDrawMode() const override { return m_ttfPolyDraw; }
  // Whether TrueType text is drawn whatever its height on screen (no size window).
  virtual bool isIgnoreTTFHeight() const { return false; }
  // The plot-style name of a drawable, for named plot styles; empty when it has none.
  virtual std::wstring plotStyleName(KvGiObjectId id) const { return {}; }

 private:
  void* m_database = nullptr;
  bool m_ttfPolyDraw = false;
};
