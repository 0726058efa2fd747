// The glyphs of the navigation cube, built once. The Latin face labels stand on one line within y 0.30 to 0.70,
// their letters laid out from the right; the Chinese characters fill the square. Curves are sampled arcs, and
// straight strokes are split at their longest segments until they hold the stroke's point count.
#include "decorations/navicube/KvNaviCubeGlyphs.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace {

using Stroke = std::vector<KvGePoint3d>;

KvGePoint3d pt(double x, double y) { return KvGePoint3d(x, y, 0.0); }

// The key points, with midpoints inserted into the longest segment until the stroke holds n points.
Stroke resampled(std::initializer_list<std::pair<double, double>> keys, size_t n) {
  // Needs at least two key points, since the loop below reads a segment between neighbours. A
  // stroke that already has n or more keys is returned unchanged.
  Stroke s;
  for (auto [x, y] : keys)
    s.push_back(pt(x, y));
  // Keys are kept and midpoints lie on existing segments, so the shape does not change, but the
  // spacing may be uneven: a segment from 0 to 1 with n = 4 becomes 0, 0.5, 1 and then 0, 0.25,
  // 0.5, 1.
  while (s.size() < n) {
    size_t longest = 0;
    double best = -1.0;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
      const double d = std::hypot(s[i + 1].x - s[i].x, s[i + 1].y - s[i].y);
      // The strict comparison takes the first of equally long segments. Starting best at -1 lets
      // even a zero-length segment be chosen.
      if (d > best) {
        best = d;
        longest = i;
      }
    }
    const KvGePoint3d mid((s[longest].x + s[longest + 1].x) / 2, (s[longest].y + s[longest + 1].y) / 2, 0.0);
    // Inserted right after the segment's start, because the order of the points is the path of the
    // stroke.
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(longest) + 1, mid);
  }
  return s;
}

// n points of an elliptic arc from angle a0 to a1 (degrees, counter-clockwise for a1 > a0).
void appendArc(Stroke& s, double cx, double cy, double rx, double ry, double a0, double a1, int n) {
  // Both end angles are included, so n must be at least 2 or the step divides by zero. From 90 to
  // -90 with n = 6 the angles are 90, 54, 18, -18, -54 and -90, running clockwise.
  for (int i = 0; i < n; ++i) {
    const double a = (a0 + (a1 - a0) * i / (n - 1)) * std::numbers::pi / 180.0;
    s.push_back(pt(cx + rx * std::cos(a), cy + ry * std::sin(a)));
  }
}

// Collects strokes in the order they are added and flattens them into one KvNaviGlyph. The letter
// methods only add strokes, so several letters can share a builder.
class GlyphBuilder {
 public:
  void add(Stroke stroke) { m_strokes.push_back(std::move(stroke)); }
  KvNaviGlyph build() const {
    KvNaviGlyph g;
    // The points of all strokes lie one after another, and strokePoints tells how many belong to
    // each: a T gives 2 and 2 with four points in total. Writing is by index without a bounds
    // check, so KvNaviGlyph must have room for every stroke and point of a new glyph.
    for (const Stroke& s : m_strokes) {
      g.strokePoints[g.strokeCount++] = static_cast<uint32_t>(s.size());
      for (const KvGePoint3d& p : s)
        g.points[g.pointCount++] = p;
    }
    return g;
  }

  // Latin capitals in the box x0..x0+w, y 0.3..0.7.
  void T(double x0, double w) {
    add({pt(x0, 0.7), pt(x0 + w, 0.7)});
    add({pt(x0 + w / 2, 0.7), pt(x0 + w / 2, 0.3)});
  }
  void M(double x0, double w) {
    // The middle vertex stops at 0.42, above the baseline at 0.3.
    add({pt(x0, 0.3), pt(x0, 0.7), pt(x0 + w / 2, 0.42), pt(x0 + w, 0.7), pt(x0 + w, 0.3)});
  }
  void B(double x0, double w) {
    Stroke upper{pt(x0, 0.3), pt(x0, 0.7)};
    // The arc's centre at 0.6 w and radius of 0.4 w put its rightmost reach at x0 + w. It starts
    // at y 0.7 and ends at 0.5, so the joins to the stem are horizontal lines.
    appendArc(upper, x0 + 0.6 * w, 0.6, 0.4 * w, 0.1, 90, -90, 6);
    upper.push_back(pt(x0, 0.5));
    add(upper);
    // The lower half starts at the stem's middle, where the upper one ended, and adds no second
    // stem; the upper stroke already drew it from 0.3 to 0.7.
    Stroke lower{pt(x0, 0.5)};
    appendArc(lower, x0 + 0.6 * w, 0.4, 0.4 * w, 0.1, 90, -90, 9);
    lower.push_back(pt(x0, 0.3));
    add(lower);
  }
  // The stem and bowl of P and R, 11 points.
  void bowl(double x0, double w) {
    Stroke s{pt(x0, 0.3), pt(x0, 0.7)};
    appendArc(s, x0 + 0.55 * w, 0.6, 0.45 * w, 0.1, 90, -90, 8);
    s.push_back(pt(x0, 0.5));
    add(s);
  }
  void P(double x0, double w) { bowl(x0, w); }
  void R(double x0, double w) {
    // The leg starts at y 0.5, on the lower edge of the bowl that is added after it.
    add({pt(x0 + 0.45 * w, 0.5), pt(x0 + w, 0.3)});
    bowl(x0, w);
  }
  void O(double x0, double w) {
    Stroke s;
    // 21 points over 360 degrees are 18 degrees apart, and the last falls on the first, which
    // closes the ring.
    appendArc(s, x0 + w / 2, 0.5, w / 2, 0.2, 0, 360, 21);
    add(s);
  }
  void G(double x0, double w) {
    Stroke s;
    // The arc leaves the upper right open and ends at 360 degrees, the point (x0 + w, 0.5), from
    // which the added point draws the bar inwards.
    appendArc(s, x0 + w / 2, 0.5, w / 2, 0.2, 45, 360, 19);
    s.push_back(pt(x0 + 0.55 * w, 0.5));
    add(s);
  }
  void C(double x0, double w) {
    Stroke s;
    // Stopping at 315 degrees leaves a quarter turn open on the right.
    appendArc(s, x0 + w / 2, 0.5, w / 2, 0.2, 45, 315, 18);
    add(s);
  }
  void H(double x0, double w) {
    add({pt(x0, 0.3), pt(x0, 0.7)});
    add({pt(x0 + w, 0.3), pt(x0 + w, 0.7)});
    add({pt(x0, 0.5), pt(x0 + w, 0.5)});
  }
  void I(double x0, double w) { add({pt(x0 + w / 2, 0.3), pt(x0 + w / 2, 0.7)}); }
  void N(double x0, double w) { add({pt(x0, 0.3), pt(x0, 0.7), pt(x0 + w, 0.3), pt(x0 + w, 0.7)}); }
  void F(double x0, double w) {
    add({pt(x0, 0.5), pt(x0 + 0.7 * w, 0.5)});
    add({pt(x0, 0.3), pt(x0, 0.7), pt(x0 + w, 0.7)});
  }
  void K(double x0, double w) {
    add({pt(x0, 0.3), pt(x0, 0.7)});
    add({pt(x0 + w, 0.7), pt(x0, 0.45)});
    // The leg begins close to the arm above, which at 0.35 w has a height of 0.45 + 0.25 * 0.35,
    // or about 0.54.
    add({pt(x0 + 0.35 * w, 0.54), pt(x0 + w, 0.3)});
  }
  void A(double x0, double w) {
    // The crossbar ends just inside the legs, which at height 0.42 stand at 0.15 w and 0.85 w.
    add({pt(x0 + 0.22 * w, 0.42), pt(x0 + 0.78 * w, 0.42)});
    add({pt(x0, 0.3), pt(x0 + w / 2, 0.7), pt(x0 + w, 0.3)});
  }

 private:
  std::vector<Stroke> m_strokes;
};

// The box of letter i (counted from the left) of an n-letter word.
struct LetterBox {
  double x0, w;
};
LetterBox letter(int i, int n) {
  // The word spans 0.05 to 0.95 in equal cells, each with a margin of 0.025 on both sides. For n =
  // 3 the cell is 0.3 and the width 0.25, so letter 0 covers 0.075 to 0.325 and letter 2 covers
  // 0.675 to 0.925.
  const double cell = 0.9 / n, gap = 0.025;
  return {0.05 + i * cell + gap, cell - 2 * gap};
}

// Letters are added from the right, as a word is read from its last letter.
template <class... Steps>
KvNaviGlyph word(int n, Steps... steps) {
  GlyphBuilder b;
  // The comma fold runs the steps from left to right and lowers i before each one, so the first
  // step gets the rightmost box. n must equal the number of steps: word(3, M, T, B) puts M in box
  // 2, T in box 1 and B in box 0, which reads BTM.
  int i = n;
  ((--i, steps(b, letter(i, n))), ...);
  return b.build();
}

// Wraps the builder method of that name in a lambda without captures. Each expansion has its own
// type, which is why word takes a parameter pack.
#define KV_LETTER(L) [](GlyphBuilder& b, LetterBox x) { b.L(x.x0, x.w); }

// Uses literal coordinates instead of the letter boxes, but keeps the same right-to-left order: T,
// F, E, then L.
KvNaviGlyph leftLabel() {
  GlyphBuilder b;
  b.add({pt(0.7628, 0.6968), pt(0.9461, 0.6968)});
  b.add({pt(0.8543, 0.6968), pt(0.8543, 0.3036)});
  b.add({pt(0.5265, 0.5095), pt(0.6314, 0.5095)});
  b.add({pt(0.5265, 0.3036), pt(0.5265, 0.6968), pt(0.6971, 0.6968)});
  b.add({pt(0.2775, 0.5095), pt(0.3824, 0.5095)});
  b.add({pt(0.4481, 0.3036), pt(0.2775, 0.3036), pt(0.2775, 0.6968), pt(0.4481, 0.6968)});
  b.add({pt(0.0546, 0.6968), pt(0.0546, 0.3036), pt(0.2121, 0.3036)});
  return b.build();
}

// The index is the face number: bottom, top, left, right, front, back. chineseLabels must keep the
// same order, or switching the script would move labels to other faces.
std::array<KvNaviGlyph, 6> latinLabels() {
  return {
      word(3, KV_LETTER(M), KV_LETTER(T), KV_LETTER(B)),
      word(3, KV_LETTER(P), KV_LETTER(O), KV_LETTER(T)),
      leftLabel(),
      word(5, KV_LETTER(T), KV_LETTER(H), KV_LETTER(G), KV_LETTER(I), KV_LETTER(R)),
      word(5, KV_LETTER(T), KV_LETTER(N), KV_LETTER(O), KV_LETTER(R), KV_LETTER(F)),
      word(4, KV_LETTER(K), KV_LETTER(C), KV_LETTER(A), KV_LETTER(B)),
  };
}

std::array<KvNaviGlyph, 6> chineseLabels() {
  std::array<KvNaviGlyph, 6> out;
  {  // bottom
    GlyphBuilder b;
    b.add(resampled({{0.08, 0.86}, {0.92, 0.86}}, 4));
    b.add(resampled({{0.48, 0.86}, {0.48, 0.04}}, 6));
    b.add(resampled({{0.56, 0.62}, {0.64, 0.55}, {0.74, 0.44}}, 5));
    out[0] = b.build();
  }
  {  // top
    GlyphBuilder b;
    b.add(resampled({{0.46, 0.94}, {0.46, 0.1}}, 4));
    b.add(resampled({{0.46, 0.52}, {0.84, 0.52}}, 6));
    b.add(resampled({{0.06, 0.1}, {0.94, 0.1}}, 6));
    out[1] = b.build();
  }
  {  // left
    GlyphBuilder b;
    b.add(resampled({{0.08, 0.76}, {0.92, 0.76}}, 4));
    // Two keys with n = 2 stay a plain segment; the loop in resampled does not run.
    b.add(resampled({{0.46, 0.96}, {0.1, 0.08}}, 2));
    b.add(resampled({{0.4, 0.46}, {0.86, 0.46}}, 4));
    b.add(resampled({{0.63, 0.46}, {0.63, 0.1}}, 8));
    b.add(resampled({{0.34, 0.1}, {0.94, 0.1}}, 4));
    out[2] = b.build();
  }
  {  // right
    GlyphBuilder b;
    b.add(resampled({{0.5, 0.96}, {0.44, 0.76}, {0.3, 0.4}, {0.08, 0.08}}, 10));
    // A closed box, its first key repeated at the end. Going from 5 points to 8 splits both sides
    // of length 0.5 and then one of length 0.4.
    b.add(resampled({{0.36, 0.46}, {0.86, 0.46}, {0.86, 0.06}, {0.36, 0.06}, {0.36, 0.46}}, 8));
    b.add(resampled({{0.06, 0.74}, {0.94, 0.74}}, 4));
    out[3] = b.build();
  }
  {  // front
    GlyphBuilder b;
    b.add(resampled({{0.05, 0.76}, {0.95, 0.76}}, 10));
    b.add(resampled({{0.28, 0.96}, {0.34, 0.88}, {0.38, 0.82}}, 6));
    b.add(resampled({{0.14, 0.04}, {0.14, 0.62}, {0.5, 0.62}, {0.5, 0.06}, {0.42, 0.1}}, 10));
    b.add(resampled({{0.14, 0.44}, {0.5, 0.44}}, 2));
    b.add(resampled({{0.14, 0.26}, {0.5, 0.26}}, 2));
    b.add(resampled({{0.72, 0.96}, {0.66, 0.88}, {0.62, 0.82}}, 6));
    b.add(resampled({{0.86, 0.66}, {0.86, 0.04}}, 6));
    b.add(resampled({{0.68, 0.56}, {0.68, 0.2}}, 3));
    // The hook of the vertical stroke two lines up: it begins at (0.86, 0.04), where that one
    // ends, so both must move together.
    b.add(resampled({{0.86, 0.04}, {0.78, 0.08}}, 3));
    out[4] = b.build();
  }
  {  // back
    GlyphBuilder b;
    b.add(resampled({{0.86, 0.96}, {0.2, 0.86}, {0.2, 0.5}, {0.06, 0.06}}, 11));
    b.add(resampled({{0.2, 0.64}, {0.94, 0.64}}, 4));
    b.add(resampled({{0.36, 0.42}, {0.86, 0.42}, {0.86, 0.06}, {0.36, 0.06}, {0.36, 0.42}}, 17));
    out[5] = b.build();
  }
  return out;
}

// Indexed by KvNaviCompassLetter in the order E, W, S, N, the order chineseLetters follows too.
// Unlike the face labels these letters use the full height from 0 to 1.
std::array<KvNaviGlyph, 4> latinLetters() {
  std::array<KvNaviGlyph, 4> out;
  {
    GlyphBuilder b;
    b.add({pt(0.8113, 0), pt(0.1926, 0), pt(0.1926, 1), pt(0.8113, 1)});
    b.add({pt(0.1926, 0.5167), pt(0.5732, 0.5167)});
    out[0] = b.build();
  }
  {
    GlyphBuilder b;
    b.add({pt(0.024, 1), pt(0.2619, 0), pt(0.5, 1), pt(0.7378, 0), pt(0.9757, 1)});
    out[1] = b.build();
  }
  {
    GlyphBuilder b;
    // A single stroke of 20 literal points, from the upper right end of the S to its lower left
    // end.
    b.add({pt(0.8333, 0.8575), pt(0.7379, 0.9517), pt(0.5954, 1),     pt(0.4046, 1),      pt(0.2621, 0.9517),
           pt(0.1667, 0.8575), pt(0.1667, 0.7621), pt(0.215, 0.6667), pt(0.2621, 0.6196), pt(0.3575, 0.5713),
           pt(0.6425, 0.4759), pt(0.7379, 0.4287), pt(0.785, 0.3816), pt(0.8333, 0.2862), pt(0.8333, 0.1437),
           pt(0.7379, 0.0483), pt(0.5954, 0),      pt(0.4046, 0),     pt(0.2621, 0.0483), pt(0.1667, 0.1437)});
    out[2] = b.build();
  }
  {
    GlyphBuilder b;
    b.add({pt(0.1667, 0), pt(0.1667, 1), pt(0.8322, 0), pt(0.8322, 1)});
    out[3] = b.build();
  }
  return out;
}

std::array<KvNaviGlyph, 4> chineseLetters() {
  std::array<KvNaviGlyph, 4> out;
  {  // east
    GlyphBuilder b;
    b.add(resampled({{0.1, 0.8}, {0.9, 0.8}}, 8));
    b.add(resampled({{0.45, 0.96}, {0.2, 0.45}, {0.8, 0.45}}, 8));
    // The last key bends back up to the left and forms the hook at the foot of the vertical.
    b.add(resampled({{0.55, 0.66}, {0.55, 0.04}, {0.45, 0.1}}, 8));
    b.add(resampled({{0.36, 0.3}, {0.2, 0.12}}, 6));
    b.add(resampled({{0.7, 0.3}, {0.86, 0.12}}, 6));
    out[0] = b.build();
  }
  {  // west
    GlyphBuilder b;
    b.add(resampled({{0.05, 0.9}, {0.95, 0.9}}, 6));
    b.add(resampled({{0.15, 0.04}, {0.15, 0.66}, {0.85, 0.66}, {0.85, 0.04}}, 8));
    b.add(resampled({{0.4, 0.9}, {0.4, 0.66}, {0.3, 0.4}}, 5));
    b.add(resampled({{0.6, 0.9}, {0.6, 0.4}, {0.7, 0.4}}, 5));
    b.add(resampled({{0.15, 0.1}, {0.85, 0.1}}, 7));
    out[1] = b.build();
  }
  {  // south
    GlyphBuilder b;
    b.add(resampled({{0.1, 0.86}, {0.9, 0.86}}, 4));
    b.add(resampled({{0.5, 0.98}, {0.5, 0.72}}, 3));
    // The frame is drawn as one stroke from its lower left foot over the top to the lower right,
    // ending in a short hook inwards.
    b.add(resampled({{0.15, 0.0}, {0.15, 0.72}, {0.85, 0.72}, {0.85, 0.0}, {0.78, 0.05}}, 8));
    b.add(resampled({{0.35, 0.62}, {0.42, 0.52}}, 3));
    b.add(resampled({{0.65, 0.62}, {0.58, 0.52}}, 3));
    b.add(resampled({{0.3, 0.46}, {0.7, 0.46}}, 4));
    b.add(resampled({{0.26, 0.28}, {0.74, 0.28}}, 4));
    b.add(resampled({{0.5, 0.46}, {0.5, 0.02}}, 5));
    b.add(resampled({{0.5, 0.46}, {0.5, 0.28}}, 3));
    out[2] = b.build();
  }
  {  // north
    GlyphBuilder b;
    b.add(resampled({{0.36, 0.96}, {0.36, 0.04}}, 6));
    b.add(resampled({{0.05, 0.6}, {0.36, 0.6}}, 4));
    b.add(resampled({{0.05, 0.14}, {0.36, 0.3}}, 4));
    b.add(resampled({{0.9, 0.76}, {0.62, 0.56}}, 4));
    b.add(resampled({{0.62, 0.96}, {0.62, 0.1}, {0.95, 0.1}, {0.95, 0.26}}, 8));
    out[3] = b.build();
  }
  return out;
}

}  // namespace

// The face is used as an index without a range check, so callers must pass 0 to 5.
const KvNaviGlyph& kvNaviFaceLabel(int face, bool chinese) {
  // Both tables are built on the first call, whichever script is asked for. Being function-local
  // statics, they are initialised once even with several threads, and the returned reference stays
  // valid until static destruction.
  static const std::array<KvNaviGlyph, 6> latin = latinLabels();
  static const std::array<KvNaviGlyph, 6> han = chineseLabels();
  return (chinese ? han : latin)[static_cast<size_t>(face)];
}

const KvNaviGlyph& kvNaviCompassGlyph(KvNaviCompassLetter letter, bool chinese) {
  static const std::array<KvNaviGlyph, 4> latin = latinLetters();
  static const std::array<KvNaviGlyph, 4> han = chineseLetters();
  // The enumerator's value is the index, so the enumerators of KvNaviCompassLetter must stay
  // within 0 to 3 and in the order of the two tables.
  return (chinese ? han : latin)[static_cast<size_t>(letter)];
}
