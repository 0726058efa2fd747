/*
 * Lays out and draws single-line texts, attributes and multiline texts. Both kinds of text go the
 * same way: giStyle merges the text style record with the entity's own values, measure finds the
 * advance of a string, and the start of each base line follows from that. bounds repeats the
 * layout of subWorldDraw, but measures without a draw context and so with the shared standard
 * engine. A change to the placement in one of the two therefore has to be made in the other as
 * well.
 */
#include "kvdb/entities/annotations/KvDbTextEntities.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/tables/KvDbTextStyleTableRecord.h"

KVRX_DEFINE_MEMBERS(KvDbText, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbAttributeDefinition, KvDbText, nullptr)
KVRX_DEFINE_MEMBERS(KvDbAttribute, KvDbText, nullptr)
KVRX_DEFINE_MEMBERS(KvDbMText, KvDbEntity, nullptr)

namespace {

constexpr const wchar_t* kStandardFont = L"DejaVuSans.ttf";

// NaN and the infinities are refused along with zero and negative values, so one bad size cannot
// spread through the layout sums.
bool isPositive(double value) { return std::isfinite(value) && value > 0.0; }

KvGeVector3d baseDirection(double rotation) { return KvGeVector3d(std::cos(rotation), std::sin(rotation), 0.0); }

// Extents of a text box from its base-line start, along the rotation, of the given advance and height.
void addTextBox(KvGeExtents3d& extents, const KvGePoint3d& start, double rotation, double advance, double height) {
  const KvGeVector3d along = baseDirection(rotation) * advance;
  // A quarter turn from the base line gives the text's upward direction.
  const KvGeVector3d up = baseDirection(rotation + 1.5707963267948966) * height;
  // All four corners are needed once the text is turned: at 45 degrees, with advance 10 and height
  // 2, the end of the base line reaches x = 7.07, while the corner opposite the start lies at x =
  // 5.66.
  for (const KvGePoint3d& corner : {start, start + along, start + up, start + along + up})
    extents.addPoint(corner);
}

bool drawLine(KvGiWorldDraw* worldDraw, const KvGePoint3d& start, double rotation, const std::wstring& text,
              const KvGiTextStyle& style) {
  return worldDraw->geometry().text(start, KvGeVector3d(0.0, 0.0, 1.0), baseDirection(rotation), text.c_str(),
                                    static_cast<int32_t>(text.size()), false, style);
}

}  // namespace

namespace KvDbTextDrawing {

KvGiTextStyle giStyle(const KvDbObjectId& styleId, double height, double widthFactor) {
  // These defaults stand when the id does not open as a text style record, so a text without a
  // style can still be measured and drawn.
  std::wstring font = kStandardFont;
  double xScale = widthFactor;
  double oblique = 0.0;
  std::wstring name;
  if (KvSmartPtr<KvDbTextStyleTableRecord> record =
          KvSmartPtr<KvDbTextStyleTableRecord>::cast(KvDbObjectIdImpl::safeOpenObject(styleId).get())) {
    font = record->fileName();
    // The two width factors multiply: 0.8 on the entity and 1.5 in the style give 1.2. The height
    // comes from the caller, not from the record.
    xScale *= record->xScale();
    oblique = record->obliquingAngle();
    name = record->getName();
    record->close();
  }
  KvGiTextStyle style(font, L"", height, xScale, oblique);
  style.setStyleName(name);
  return style;
}

double measure(const KvGiWorldDraw* worldDraw, const KvGiTextStyle& style, const std::wstring& text) {
  // One engine is shared by all calls that bring no usable context, such as those from bounds,
  // which pass null for worldDraw.
  static KvStaticRxObject<KvGiDefaultContext> standardEngine;
  const KvGiDefaultContext* engine = worldDraw ? kvrxCast<KvGiDefaultContext>(worldDraw->context()) : nullptr;
  if (!engine)
    engine = &standardEngine;
  // The style is loaded before the engine is asked for the extents.
  if (!style.isLoaded())
    style.loadStyleRec();
  KvGePoint3d min, max;
  engine->textExtentsBox(style, text.c_str(), static_cast<int32_t>(text.size()), false, min, max);
  // Empty, inverted or non-finite extents count as 0, so callers can subtract or halve the advance
  // without testing it.
  return std::isfinite(max.x - min.x) && max.x > min.x ? max.x - min.x : 0.0;
}

}  // namespace KvDbTextDrawing

// --- text

Kvix::ErrorStatus KvDbText::setPosition(const KvGePoint3d& position) {
  assertWriteEnabled();
  m_position = position;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbText::setHeight(double height) {
  assertWriteEnabled();
  if (!isPositive(height))
    return Kvix::eInvalidInput;
  m_height = height;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbText::setRotation(double rotation) {
  assertWriteEnabled();
  if (!std::isfinite(rotation))
    return Kvix::eInvalidInput;
  m_rotation = rotation;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbText::setWidthFactor(double factor) {
  assertWriteEnabled();
  if (!isPositive(factor))
    return Kvix::eInvalidInput;
  m_widthFactor = factor;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbText::setTextString(std::wstring text) {
  assertWriteEnabled();
  m_text = std::move(text);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbText::setTextStyle(const KvDbObjectId& style) {
  assertWriteEnabled();
  m_styleId = style;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbText::setHorizontalMode(KvDbTextAlign::Horizontal mode) {
  assertWriteEnabled();
  m_align = mode;
  return Kvix::eOk;
}

bool KvDbText::bounds(KvGeExtents3d& extents) const {
  const std::wstring& text = displayString();
  // An empty text has no extents, and the caller's extents are left untouched.
  if (text.empty())
    return false;
  const double advance =
      KvDbTextDrawing::measure(nullptr, KvDbTextDrawing::giStyle(m_styleId, m_height, m_widthFactor), text);
  // The position is the anchor, not always the start: with an advance of 10, centred text begins 5
  // before it and right-aligned text 10 before it.
  const double shift = m_align == KvDbTextAlign::Horizontal::kCenter  ? advance / 2.0
                       : m_align == KvDbTextAlign::Horizontal::kRight ? advance
                                                                      : 0.0;
  extents = KvGeExtents3d();
  addTextBox(extents, m_position - baseDirection(m_rotation) * shift, m_rotation, advance, m_height);
  return true;
}

bool KvDbText::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  const std::wstring& text = displayString();
  if (text.empty())
    return true;
  const KvGiTextStyle style = KvDbTextDrawing::giStyle(m_styleId, m_height, m_widthFactor);
  KvGePoint3d start = m_position;
  // Left-aligned text starts at the position itself, so it needs no measuring. The others move
  // back along the rotated base line, not along the world x axis.
  if (m_align != KvDbTextAlign::Horizontal::kLeft) {
    const double advance = KvDbTextDrawing::measure(worldDraw, style, text);
    start -= baseDirection(m_rotation) * (m_align == KvDbTextAlign::Horizontal::kCenter ? advance / 2.0 : advance);
  }
  drawLine(worldDraw, start, m_rotation, text, style);
  return true;
}

// --- attribute definition and attribute

Kvix::ErrorStatus KvDbAttributeDefinition::setTag(std::wstring tag) {
  assertWriteEnabled();
  if (tag.empty())
    return Kvix::eInvalidInput;
  // A definition's tag may hold no white space at all, a stricter rule than KvDbAttribute::setTag
  // applies. The whole tag is checked before the old one is replaced.
  for (wchar_t c : tag) {
    if (std::iswspace(c))
      return Kvix::eInvalidInput;
  }
  m_tag = std::move(tag);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbAttributeDefinition::setPrompt(std::wstring prompt) {
  assertWriteEnabled();
  m_prompt = std::move(prompt);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbAttributeDefinition::setInvisible(bool invisible) {
  assertWriteEnabled();
  m_invisible = invisible;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbAttribute::setTag(std::wstring tag) {
  assertWriteEnabled();
  if (tag.empty())
    return Kvix::eInvalidInput;
  m_tag = std::move(tag);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbAttribute::setInvisible(bool invisible) {
  assertWriteEnabled();
  m_invisible = invisible;
  return Kvix::eOk;
}

bool KvDbAttribute::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (m_invisible)
    return true;
  return KvDbText::subWorldDraw(worldDraw);
}

// --- multiline text

Kvix::ErrorStatus KvDbMText::setLocation(const KvGePoint3d& location) {
  assertWriteEnabled();
  m_location = location;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbMText::setTextHeight(double height) {
  assertWriteEnabled();
  if (!isPositive(height))
    return Kvix::eInvalidInput;
  m_height = height;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbMText::setWidth(double width) {
  assertWriteEnabled();
  // Zero is allowed, unlike for the height: lines() takes it to mean that paragraphs are not
  // broken.
  if (!std::isfinite(width) || width < 0.0)
    return Kvix::eInvalidInput;
  m_width = width;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbMText::setRotation(double rotation) {
  assertWriteEnabled();
  if (!std::isfinite(rotation))
    return Kvix::eInvalidInput;
  m_rotation = rotation;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbMText::setContents(std::wstring contents) {
  assertWriteEnabled();
  m_contents = std::move(contents);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbMText::setTextStyle(const KvDbObjectId& style) {
  assertWriteEnabled();
  m_styleId = style;
  return Kvix::eOk;
}

// Greedy breaking: a word joins the line while the line stays within the width; a word wider than the width stands
// on a line of its own. Words are split at each space, so a line is the paragraph's text from its first non-empty
// word to its last word. A line's measure only grows with the words it takes, so the words that join it are found
// by doubling and then halving their count: a line of k words costs about log k measures of it, not k.
void KvDbMText::breakParagraph(KvGiWorldDraw* worldDraw, const KvGiTextStyle& style, const std::wstring& paragraph,
                               std::vector<std::wstring>& out) const {
  // Word i covers the characters from starts[i] up to, but not including, ends[i]. Two spaces in a
  // row make an empty word: "a  b" gives 0-1, 2-2 and 3-4.
  std::vector<size_t> starts, ends;
  for (size_t pos = 0; pos < paragraph.size();) {
    size_t end = paragraph.find(L' ', pos);
    if (end == std::wstring::npos)
      end = paragraph.size();
    starts.push_back(pos);
    ends.push_back(end);
    pos = end + 1;
  }
  // Cuts from the paragraph itself, so the spaces between the words of a line are kept as typed.
  auto text = [&](size_t first, size_t last) { return paragraph.substr(starts[first], ends[last] - starts[first]); };
  auto fits = [&](size_t first, size_t last) {
    return KvDbTextDrawing::measure(worldDraw, style, text(first, last)) <= m_width;
  };
  const size_t count = starts.size();
  size_t first = 0;
  for (;;) {
    // Empty words before a line's first letter add nothing to it.
    while (first < count && starts[first] == ends[first])
      ++first;
    if (first == count) {
      // A paragraph without letters, or spaces that no longer fitted on the line before, leave an empty line.
      out.emplace_back();
      return;
    }
    // Words first..fitting fit; the first word is taken whatever its width. The first word past `bound` does not
    // fit, or the paragraph ends there.
    size_t fitting = first, step = 1;
    // Say 10 words, of which the first five fit on the line. The tries up to word 1 and up to word
    // 3 succeed and the one up to word 7 fails, so fitting is 3 and bound 7; the halving below
    // then tries 5 and 4 and settles on word 4.
    while (fitting + step < count && fits(first, fitting + step)) {
      fitting += step;
      step *= 2;
    }
    size_t bound = std::min(count, fitting + step);
    // The doubling ran past the paragraph's end: most often the rest fits whole.
    if (bound == count && fitting + 1 < count) {
      // If the rest does not fit whole, its last word is known not to fit and becomes the bound
      // for the halving.
      if (fits(first, count - 1))
        fitting = count - 1;
      else
        bound = count - 1;
    }
    // Throughout, the line up to fitting is accepted and the one up to bound is not. The middle
    // lies strictly between them, so the gap shrinks on each turn and the loop ends when they are
    // neighbours.
    while (fitting + 1 < bound) {
      const size_t middle = fitting + (bound - fitting) / 2;
      if (fits(first, middle))
        fitting = middle;
      else
        bound = middle;
    }
    out.push_back(text(first, fitting));
    // At least one word is taken per line, so the loop always moves on, even when a single word is
    // wider than the width. Returning at the end of the words avoids an extra empty line after the
    // last one.
    first = fitting + 1;
    if (first == count)
      return;
  }
}

std::vector<std::wstring> KvDbMText::lines(KvGiWorldDraw* worldDraw) const {
  const KvGiTextStyle style = KvDbTextDrawing::giStyle(m_styleId, m_height, 1.0);
  std::vector<std::wstring> out;
  size_t begin = 0;
  // The comparison includes the end, so empty contents give one empty line, and "a\n" gives "a"
  // and an empty line.
  while (begin <= m_contents.size()) {
    size_t end = m_contents.find(L'\n', begin);
    if (end == std::wstring::npos)
      end = m_contents.size();
    const std::wstring paragraph = m_contents.substr(begin, end - begin);
    begin = end + 1;
    // Without a width each paragraph is one line, leading spaces and all.
    if (m_width <= 0.0) {
      out.push_back(paragraph);
      continue;
    }
    breakParagraph(worldDraw, style, paragraph, out);
  }
  return out;
}

bool KvDbMText::bounds(KvGeExtents3d& extents) const {
  const std::vector<std::wstring> rows = lines(nullptr);
  const KvGiTextStyle style = KvDbTextDrawing::giStyle(m_styleId, m_height, 1.0);
  extents = KvGeExtents3d();
  const KvGeVector3d down = baseDirection(m_rotation - 1.5707963267948966);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Row i has its base line m_height * (1 + i * kLineSpacing) below the location. The first box
    // reaches up from its base line by one height, so its top meets the location.
    const KvGePoint3d baseline = m_location + down * (m_height + i * m_height * kLineSpacing);
    // Blank rows are added too, although nothing is drawn for them, so they still stretch the
    // extents.
    addTextBox(extents, baseline, m_rotation, KvDbTextDrawing::measure(nullptr, style, rows[i]), m_height);
  }
  return extents.isValidExtents();
}

bool KvDbMText::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  const KvGiTextStyle style = KvDbTextDrawing::giStyle(m_styleId, m_height, 1.0);
  const KvGeVector3d down = baseDirection(m_rotation - 1.5707963267948966);
  // The lines are broken anew on each draw, measured with the draw's own context when that is a
  // KvGiDefaultContext.
  const std::vector<std::wstring> rows = lines(worldDraw);
  for (size_t i = 0; i < rows.size(); ++i) {
    // A blank row draws nothing, but i still advances, so the gap it stands for remains.
    if (rows[i].empty())
      continue;
    // The first base line lies one text height below the top-left corner.
    const KvGePoint3d baseline = m_location + down * (m_height + i * m_height * kLineSpacing);
    if (drawLine(worldDraw, baseline, m_rotation, rows[i], style))
      return true;
  }
  return true;
}
