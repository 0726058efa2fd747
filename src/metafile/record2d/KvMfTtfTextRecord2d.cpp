/*
 * Draws TrueType text records of the two-dimensional metafile, along with the two kinds of glyph
 * outline they chain. A text record measures its direction, width and height in pixels, then picks
 * a small box, the outlines, or a device font. Outline playback walks the chain the record owns,
 * and each link draws itself as polylines or as filled contours. One link type reads contours
 * packed in its own block, while the other expands a shared glyph shape into a per-thread scratch
 * on each playback. Device text reads a packed glyph block and writes the pixel height and angles
 * into it just before drawing.
 */
#include "metafile/record2d/KvMfTtfTextRecord2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/text/KvGiTtfShape.h"
#include "metafile/base/KvMfPlaySettings.h"
#include "metafile/base/KvMfTransformSet2d.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"

namespace {

// The two 4-byte counts at the front of the block; the points start right after them.
constexpr int32_t kPolyHeaderBytes = 8;
// Text below this pixel height is a box; device text below the second draws unfilled outlines, and the outline
// path fills from the third on.
constexpr int32_t kPlaceholderBelow = 5;
constexpr int32_t kDeviceUnfilledBelow = 9;
constexpr int32_t kOutlineFilledFrom = 10;
constexpr double kAxisTolerance = 1e-10;
constexpr int32_t kStackSteps = 256;
constexpr int32_t kHeapStepsMinimum = 512;

// Scales the vector to the given world length before mapping it, so the result follows the
// transform's scale along that direction. A zero vector has no normal and counts as length 0.
double pixelLength(const KvMfTransOpt2d::KvMfPlayerTrans& transform, const KvGeVector3d& vector, double length) {
  if (vector.isZeroLength())
    return 0.0;
  const KvddPointD p = transform.vectorToPixel(vector.normal() * length);
  return std::hypot(p.x, p.y);
}

}  // namespace

// Poly record.

bool KvMfTtfPolyRecord2d::set(const std::vector<KvGePoint3d>& points, const std::vector<int32_t>& contourSizes) {
  // For 3 points in 1 contour the block takes 8 + 72 + 4 = 84 bytes. The caller keeps the sizes
  // adding up to the point count, because play steps through the points by them and playFilled
  // uses them to split one pixel array.
  const uint32_t pointCount = uint32_t(points.size());
  const int32_t contours = int32_t(contourSizes.size());
  const int32_t bytes = kPolyHeaderBytes + 24 * int32_t(pointCount) + 4 * contours;
  if (!resizeBytes(bytes))
    return false;
  auto* block = static_cast<uint8_t*>(buffer());
  std::memcpy(block, &pointCount, 4);
  std::memcpy(block + 4, &contours, 4);
  // The data pointer of an empty vector may be null, so empty parts are not copied.
  if (pointCount)
    std::memcpy(block + kPolyHeaderBytes, points.data(), 24 * size_t(pointCount));
  if (contours)
    std::memcpy(block + kPolyHeaderBytes + 24 * pointCount, contourSizes.data(), 4 * size_t(contours));
  return true;
}

// A missing block, or one shorter than its header, counts as empty, so playback draws nothing.
uint32_t KvMfTtfPolyRecord2d::pointCount() const {
  uint32_t count = 0;
  if (buffer() && byteCount() >= kPolyHeaderBytes)
    std::memcpy(&count, buffer(), 4);
  return count;
}

int32_t KvMfTtfPolyRecord2d::contourCount() const {
  int32_t count = 0;
  if (buffer() && byteCount() >= kPolyHeaderBytes)
    std::memcpy(&count, static_cast<const uint8_t*>(buffer()) + 4, 4);
  return count;
}

const KvGePoint3d* KvMfTtfPolyRecord2d::contourPoints() const {
  return reinterpret_cast<const KvGePoint3d*>(static_cast<const uint8_t*>(buffer()) + kPolyHeaderBytes);
}

// The sizes follow the last point, so their place depends on the stored point count: with 3 points
// they start at byte 80.
const int32_t* KvMfTtfPolyRecord2d::contourSizes() const {
  return reinterpret_cast<const int32_t*>(static_cast<const uint8_t*>(buffer()) + kPolyHeaderBytes + 24 * pointCount());
}

// Contours go out as stored, without a closing segment added, unlike those of the info record.
void KvMfTtfPolyRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  const KvGePoint3d* points = contourPoints();
  const int32_t* sizes = contourSizes();
  for (int32_t c = 0, contours = contourCount(); c < contours; ++c) {
    kvMfPlayPolylineOpt2d(player, sizes[c], points, KvMfClipMode::kUndecided);
    points += sizes[c];
  }
}

void KvMfTtfPolyRecord2d::playFilled(KvMfGeoRecordPlayerOpt2d& player) const {
  KvddPixelOutput2d* output = player.output();
  const int32_t count = int32_t(pointCount());
  if (!output || !player.transforms() || count < 1)
    return;
  KvddPoint* pixels = player.intPoints(std::max(count, 512));
  // All contours are converted in one pass into the player's buffer; the contour sizes then tell
  // the output where each one ends.
  player.transforms()->active().toPixelsInt(count, contourPoints(), pixels);
  output->polyPolygon(std::span<const KvddPoint>(pixels, size_t(count)),
                      std::span(contourSizes(), size_t(contourCount())));
}

// Info record.

namespace {

// The expanded contours of the info record being played or selected on this thread.
struct ExpandedShape {
  std::vector<int32_t> sizes;
  std::vector<KvGePoint3d> points;
};

// The returned reference points at the thread's single scratch, so finish with it before expanding
// another record on the same thread.
ExpandedShape& kvMfExpandTtfInfo(const KvMfTtfInfoRecord2d& record) {
  thread_local ExpandedShape scratch;
  kvgiExpandTtfShape(record.shape(), &record.placement(), scratch.sizes, scratch.points);
  return scratch;
}

}  // namespace

void KvMfTtfInfoRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  ExpandedShape& expanded = kvMfExpandTtfInfo(*this);
  // Each contour is drawn closed, back to its first point.
  std::vector<KvGePoint3d> loop;
  const KvGePoint3d* points = expanded.points.data();
  for (const int32_t size : expanded.sizes) {
    // A contour of 4 points goes out as 5, the last repeating the first. The vector is reused from
    // contour to contour to save allocations.
    loop.assign(points, points + size);
    loop.push_back(points[0]);
    kvMfPlayPolylineOpt2d(player, int32_t(loop.size()), loop.data(), KvMfClipMode::kUndecided);
    points += size;
    if (player.isDone())
      break;
  }
}

void KvMfTtfInfoRecord2d::playFilled(KvMfGeoRecordPlayerOpt2d& player) const {
  KvddPixelOutput2d* output = player.output();
  if (!output || !player.transforms())
    return;
  ExpandedShape& expanded = kvMfExpandTtfInfo(*this);
  const int32_t count = int32_t(expanded.points.size());
  if (count < 1)
    return;
  KvddPoint* pixels = player.intPoints(std::max(count, 512));
  player.transforms()->active().toPixelsInt(count, expanded.points.data(), pixels);
  output->textPolyPolygon(std::span<const KvddPoint>(pixels, size_t(count)), std::span(expanded.sizes));
}

// Text record.

KvMfTtfTextRecord2d::~KvMfTtfTextRecord2d() {
  for (KvMfGeoRecord2d* outline = m_firstOutline; outline;) {
    // The link is read before the delete, since it lives in the record being deleted.
    KvMfGeoRecord2d* following = outline->next;
    delete outline;
    outline = following;
  }
}

void KvMfTtfTextRecord2d::appendOutline(std::unique_ptr<KvMfTtfOutlineRecord2d> owned) {
  if (!owned)
    return;
  // The chain from m_firstOutline owns the outlines; the destructor deletes them.
  KvMfTtfOutlineRecord2d* outline = owned.release();
  // A link left from elsewhere would extend the chain past its new tail. Appending at the tail
  // keeps the outlines in drawing order.
  outline->next = nullptr;
  if (m_lastOutline)
    m_lastOutline->next = outline;
  else
    m_firstOutline = outline;
  m_lastOutline = outline;
}

// The count must equal characterCount, which is set separately: glyphCharacters uses that field to
// find where the characters begin. With 3 characters the advances start at byte 92, the characters
// at 116 and the closing 0 at 122.
bool KvMfTtfTextRecord2d::setGlyphBlock(const KvddLogFont& font, const double* advances, const char16_t* characters,
                                        uint32_t count) {
  // The font, the advances, the characters and a 16-bit 0: 10 count + 94 bytes.
  m_glyphBlock.assign(sizeof(KvddLogFont) + 10 * size_t(count) + 2, 0);
  std::memcpy(m_glyphBlock.data(), &font, sizeof font);
  std::memcpy(m_glyphBlock.data() + sizeof font, advances, 8 * size_t(count));
  std::memcpy(m_glyphBlock.data() + sizeof font + 8 * size_t(count), characters, 2 * size_t(count));
  return true;
}

const KvddLogFont* KvMfTtfTextRecord2d::glyphFont() const {
  return m_glyphBlock.empty() ? nullptr : reinterpret_cast<const KvddLogFont*>(m_glyphBlock.data());
}

// The index is not checked here; it must be below the count given to setGlyphBlock.
double KvMfTtfTextRecord2d::glyphAdvance(uint32_t index) const {
  double advance = 0.0;
  std::memcpy(&advance, m_glyphBlock.data() + sizeof(KvddLogFont) + 8 * size_t(index), sizeof advance);
  return advance;
}

// A record without characters holds a negative count; clamping it to 0 keeps the offset from
// running backwards.
const char16_t* KvMfTtfTextRecord2d::glyphCharacters() const {
  return reinterpret_cast<const char16_t*>(m_glyphBlock.data() + sizeof(KvddLogFont) +
                                           8 * size_t(std::max(characterCount, 0)));
}

void KvMfTtfTextRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  KvddPixelOutput2d* output = player.output();
  // Outlines are required even for device text, since the pixel height may still choose them.
  if (!m_firstOutline || !output || !player.transforms())
    return;
  const auto& transform = player.transforms()->active();
  const KvddPointD d = transform.vectorToPixel(direction);
  const KvddPointD u = transform.vectorToPixel(up);
  // Pixel rows run down, so the escapement is the angle of (d.x, -d.y), in tenths of a degree.
  double angle = std::atan2(-d.y, d.x);
  // atan2 gives negative angles for text running down the screen. A pixel direction of (0, 1)
  // gives -90 degrees, which becomes 270 and an escapement of 2700.
  if (angle < 0.0)
    angle += 2.0 * std::numbers::pi;
  const int32_t escapement = kvMfRoundPixel(angle * 1800.0 / std::numbers::pi);
  const int32_t pixelWidth = kvMfRoundPixel(pixelLength(transform, direction, width));
  const int32_t pixelHeight = kvMfRoundPixel(pixelLength(transform, up, height));

  // Each test can only take device text away; whatever fails falls through to the box or outline
  // choice at the end.
  bool device = hasGlyphBlock() && deviceTextAllowed && output->drawsDeviceText() && characterCount > 0;
  if (device && oblique)
    device = player.settings().obliqueDeviceText;
  KvGeMatrix3d matrix;
  if (device)
    device = transform.getMatrix(matrix);
  if (device) {
    const KvGeVector3d mappedDirection = matrix * direction;
    const KvGeVector3d mappedUp = matrix * up;
    // A font can only draw text lying flat in the view and not mirrored. Upright text with d = (1,
    // 0) and u = (0, -1) gives -1 and passes; with u = (0, 1) it gives +1 and is drawn from
    // outlines, and parallel vectors give 0 and fail too.
    device = std::fabs(mappedDirection.z) <= kAxisTolerance && std::fabs(mappedUp.z) <= kAxisTolerance &&
             d.x * u.y - u.x * d.y < -kAxisTolerance;
  }
  if (device) {
    if (pixelHeight < kPlaceholderBelow) {
      playPlaceholder(player, escapement, pixelWidth, pixelHeight);
    } else if (pixelHeight < kDeviceUnfilledBelow) {
      // Heights 5 to 8 end here; 9 up to the output's limit use the font, and anything taller is
      // filled from outlines.
      playOutlines(player, false);
    } else if (pixelHeight <= output->maxDeviceTextHeight()) {
      m_pixelDirection = d;
      m_pixelUp = u;
      playDeviceText(player, escapement, pixelHeight);
    } else {
      playOutlines(player, true);
    }
    return;
  }
  // Tested before the height, so an outline-only record is filled even when it is less than 5
  // pixels high.
  if (characterCount == kKvMfOutlineOnlyText)
    playOutlines(player, true);
  else if (pixelHeight < kPlaceholderBelow)
    playPlaceholder(player, escapement, pixelWidth, pixelHeight);
  else
    playOutlines(player, pixelHeight >= kOutlineFilledFrom);
}

bool KvMfTtfTextRecord2d::playDeviceText(KvMfGeoRecordPlayerOpt2d& player, int32_t escapement,
                                         int32_t pixelHeight) const {
  KvddPixelOutput2d* output = player.output();
  const auto& transform = player.transforms()->active();
  auto* logFont = reinterpret_cast<KvddLogFont*>(m_glyphBlock.data());
  // The text height is a capital letter's; the device font is asked for its em height.
  const double em = font ? font->emHeight() : 1.0;
  // With a pixel height of 20 and an em factor of 1.4 the height becomes -28. It is written into
  // the record's own block and replaced at the next device playback.
  logFont->height = -kvMfRoundPixel(pixelHeight * em);
  logFont->escapement = logFont->orientation = escapement;
  const int32_t count = characterCount;
  int32_t stackSteps[kStackSteps];
  std::vector<int32_t> heapSteps;
  int32_t* steps = stackSteps;
  // The vector is declared outside this branch so that the steps stay valid until drawText has
  // read them.
  if (count > kStackSteps) {
    heapSteps.resize(size_t(std::max(count, kHeapStepsMinimum)));
    steps = heapSteps.data();
  }
  // The advances are summed in doubles and each step is the rounded sum less the steps before it, so that long
  // strings end on the rounded pixel of their total advance.
  double sum = 0.0;
  int32_t stepped = 0;
  for (int32_t i = 0; i < count; ++i) {
    sum += pixelLength(transform, direction, glyphAdvance(uint32_t(i)));
    // Three advances of 1.4 pixels give steps 1, 2 and 1, ending at 4, the rounded 4.2; rounding
    // each alone would end at 3.
    steps[i] = kvMfRoundPixel(sum - stepped);
    stepped += steps[i];
  }
  const KvddPoint at = transform.toPixelInt(position);
  output->drawText(at.x, at.y, std::span(glyphCharacters(), size_t(count)),
                   std::span<const int32_t>(steps, size_t(count)), *logFont);
  return true;
}

void KvMfTtfTextRecord2d::playPlaceholder(KvMfGeoRecordPlayerOpt2d& player, int32_t escapement, int32_t pixelWidth,
                                          int32_t pixelHeight) const {
  KvddPixelOutput2d* output = player.output();
  // Turns the escapement back into an angle for rows that run down. At 900 the sine is -1, so the
  // width runs up the screen and the height runs to the left.
  const double theta = (3600 - escapement) * std::numbers::pi / 1800.0;
  const KvddPoint p = player.transforms()->active().toPixelInt(position);
  const int32_t wc = kvMfRoundPixel(pixelWidth * std::cos(theta));
  const int32_t ws = kvMfRoundPixel(pixelWidth * std::sin(theta));
  // At a height of 0 or 1 the box would collapse, so only the base line is drawn.
  if (pixelHeight > 1) {
    const int32_t hs = kvMfRoundPixel(pixelHeight * std::sin(theta));
    const int32_t hc = kvMfRoundPixel(pixelHeight * std::cos(theta));
    // The corners go round the box from the text position. The height is laid at a right angle to
    // the base line, so any slant of the up vector is ignored.
    const KvddPoint box[4] = {p, {p.x + wc, p.y + ws}, {p.x + wc + hs, p.y + ws - hc}, {p.x + hs, p.y - hc}};
    output->polygon(std::span<const KvddPoint>(box));
  } else {
    const KvddPoint line[2] = {p, {p.x + wc, p.y + ws}};
    output->polyline(std::span<const KvddPoint>(line));
  }
}

void KvMfTtfTextRecord2d::playOutlines(KvMfGeoRecordPlayerOpt2d& player, bool filled) const {
  KvddPixelOutput2d* output = player.output();
  // Outlines are drawn with the thinnest pen.
  const int32_t savedWidth = output->penWidth();
  output->setPenWidth(0);
  const bool highlighted = player.targetHighlighted();
  for (const KvMfGeoRecord2d* record = m_firstOutline; record; record = record->next) {
    // The cast holds because appendOutline accepts nothing but outline records.
    const auto* outline = static_cast<const KvMfTtfOutlineRecord2d*>(record);
    if (filled) {
      outline->playFilled(player);
      // A highlighted target gets its contours drawn over the fill as well.
      if (highlighted)
        outline->play(player);
    } else {
      outline->play(player);
    }
    if (player.isDone())
      break;
  }
  // The loop leaves by break, not return, so a stopped playback also gets its pen width back.
  output->setPenWidth(savedWidth);
}
