// Text entities: single-line text, the attribute definitions of blocks and the attributes of block references
// (texts with a tag), and multiline text that breaks its lines at a width. Fonts come from the text style: a
// TrueType file or a stroke font.
#pragma once

#include <string>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvdb/KvDbEntity.h"

class KvGiTextStyle;

namespace KvDbTextAlign {
enum class Horizontal { kLeft = 0, kCenter = 1, kRight = 2 };
}

class KvDbText : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbText);

  // The insertion point: the left end of the base line for left-aligned text, its middle or right end otherwise.
  KvGePoint3d position() const { return m_position; }
  double height() const { return m_height; }
  // The base line's angle from the x axis, radians.
  double rotation() const { return m_rotation; }
  double widthFactor() const { return m_widthFactor; }
  const std::wstring& textString() const { return m_text; }
  KvDbObjectId textStyle() const { return m_styleId; }
  KvDbTextAlign::Horizontal horizontalMode() const { return m_align; }

  Kvix::ErrorStatus setPosition(const KvGePoint3d& position);
  // eInvalidInput for a height or width factor that is not positive and finite.
  Kvix::ErrorStatus setHeight(double height);
  Kvix::ErrorStatus setRotation(double rotation);
  Kvix::ErrorStatus setWidthFactor(double factor);
  Kvix::ErrorStatus setTextString(std::wstring text);
  // "TextString" beside the entity's properties.
  const KvRxPropDesc* findProperty(const wchar_t* name) const override;
  Kvix::ErrorStatus setTextStyle(const KvDbObjectId& style);
  Kvix::ErrorStatus setHorizontalMode(KvDbTextAlign::Horizontal mode);

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;
  // The string that is drawn; attribute definitions draw their tag.
  virtual const std::wstring& displayString() const { return m_text; }

 private:
  KvGePoint3d m_position;
  double m_height = 2.5;
  double m_rotation = 0.0;
  double m_widthFactor = 1.0;
  std::wstring m_text;
  KvDbObjectId m_styleId;
  KvDbTextAlign::Horizontal m_align = KvDbTextAlign::Horizontal::kLeft;
};

// A named text slot of a block: each reference of the block gets an attribute with this tag, whose value starts
// as the default text. Inside the block it is never drawn; on its own it shows its tag.
class KvDbAttributeDefinition : public KvDbText {
 public:
  KVRX_DECLARE_MEMBERS(KvDbAttributeDefinition);

  const std::wstring& tag() const { return m_tag; }
  const std::wstring& prompt() const { return m_prompt; }
  bool isInvisible() const { return m_invisible; }
  // eInvalidInput for an empty tag or one with spaces.
  Kvix::ErrorStatus setTag(std::wstring tag);
  Kvix::ErrorStatus setPrompt(std::wstring prompt);
  Kvix::ErrorStatus setInvisible(bool invisible);

 protected:
  const std::wstring& displayString() const override { return m_tag; }

 private:
  std::wstring m_tag;
  std::wstring m_prompt;
  bool m_invisible = false;
};

// The value of an attribute definition on one block reference, which owns it. It is drawn in world coordinates
// where the reference put it.
class KvDbAttribute : public KvDbText {
 public:
  KVRX_DECLARE_MEMBERS(KvDbAttribute);

  const std::wstring& tag() const { return m_tag; }
  bool isInvisible() const { return m_invisible; }
  Kvix::ErrorStatus setTag(std::wstring tag);
  Kvix::ErrorStatus setInvisible(bool invisible);

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  std::wstring m_tag;
  bool m_invisible = false;
};

// Text of several lines from a top-left corner. Lines are separated by '\n' and, when the width is positive, broken
// between words where a line would grow wider.
class KvDbMText : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbMText);

  // The distance between base lines, as a multiple of the text height.
  static constexpr double kLineSpacing = 5.0 / 3.0;

  KvGePoint3d location() const { return m_location; }
  double textHeight() const { return m_height; }
  double width() const { return m_width; }
  double rotation() const { return m_rotation; }
  const std::wstring& contents() const { return m_contents; }
  KvDbObjectId textStyle() const { return m_styleId; }

  Kvix::ErrorStatus setLocation(const KvGePoint3d& location);
  Kvix::ErrorStatus setTextHeight(double height);
  // 0 for no breaking; eInvalidInput for a negative or non-finite width.
  Kvix::ErrorStatus setWidth(double width);
  Kvix::ErrorStatus setRotation(double rotation);
  Kvix::ErrorStatus setContents(std::wstring contents);
  Kvix::ErrorStatus setTextStyle(const KvDbObjectId& style);

  // The lines as drawn, after breaking at the width with the text engine's measure of the style's font.
  std::vector<std::wstring> lines(KvGiWorldDraw* worldDraw) const;

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  // Appends the lines of one paragraph (text without '\n') broken at the width.
  void breakParagraph(KvGiWorldDraw* worldDraw, const KvGiTextStyle& style, const std::wstring& paragraph,
                      std::vector<std::wstring>& out) const;

  KvGePoint3d m_location;
  double m_height = 2.5;
  double m_width = 0.0;
  double m_rotation = 0.0;
  std::wstring m_contents;
  KvDbObjectId m_styleId;
};

namespace KvDbTextDrawing {

// The graphics interface's style for a text of the database: the style record's font, width factor and obliquing,
// at the given height. A null or unopenable style id gives the standard TrueType font.
KvGiTextStyle giStyle(const KvDbObjectId& styleId, double height, double widthFactor);
// The advance of the text along its base line, in drawing units, as the text engine measures it (the draw's
// context when it has one, else the standard one; worldDraw may be null).
double measure(const KvGiWorldDraw* worldDraw, const KvGiTextStyle& style, const std::wstring& text);

}  // namespace KvDbTextDrawing
