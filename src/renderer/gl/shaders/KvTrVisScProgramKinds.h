// The program kinds: 47 fixed option sets, one per kind of draw, that the draw paths switch on before their first
// draw and off after their last. Kind 47 stands for no kind. The lists keep their stored order. The template
// translator reads this table too (the checked keys name kinds), so it needs nothing but the standard library.
#pragma once

#include <cstdint>
#include <span>

#include "renderer/gl/shaders/KvTrVisScNames.h"

// One row of the kind table. It views an option list that it doesn't own, so the list must outlive
// the row; the lists below have static storage and meet this.
struct KvTrVisScProgramKind {
  // Equals the row's index for a real kind. The closing row also carries 0, so tell it from kind 0
  // by its count, not by this field.
  uint32_t id;
  uint32_t count;
  // Null only in the closing row, where count is 0.
  const KvTrVisScOption* options;

  // For the closing row this is an empty span, so a loop over it does nothing and the caller needs
  // no special case for "no kind".
  constexpr std::span<const KvTrVisScOption> list() const { return {options, count}; }
};

// A new kind needs a list, a table row at its own index and a higher count here, and
// kNoProgramKind must move with it, since it has to index the closing row. Too many rows fail to
// compile, but missing rows are silently filled with zeros.
inline constexpr uint32_t kProgramKindCount = 47;
// The kind id that sets and clears nothing.
inline constexpr uint32_t kNoProgramKind = 47;

namespace KvTrVisScProgramKindLists {
using O = KvTrVisScOption;
// Kinds 0 and 1 carry no colour options, and the options they name appear in no other list.
inline constexpr KvTrVisScOption kKind0[] = {O::kDesktop, O::kEnable430Core};
inline constexpr KvTrVisScOption kKind1[] = {O::kBlockInfoFromBuffer, O::kUseBaseInstanceARB};
// The one list that pairs kColors with kColorFromInputParam. Kinds 3 to 41 pair it with
// kColorFromAttrBuffer instead.
inline constexpr KvTrVisScOption kKind2[] = {O::kColors, O::kColorFromInputParam};
// Line weight from the attribute buffer without a geometry shader; kinds 12 and 32 are the other
// two lists that set kLineweight without kGeometryShader.
inline constexpr KvTrVisScOption kKind3[] = {O::kColors, O::kColorFromAttrBuffer, O::kLineweight, O::kLwFromAttrBuffer};
// The base pair: kinds 3 to 41 each contain these two options and, apart from this one, add to
// them.
inline constexpr KvTrVisScOption kKind4[] = {O::kColors, O::kColorFromAttrBuffer};
// Kind 4 plus a geometry shader that takes triangles and is forced to put out lines. Kind 30 adds
// the same three options to kind 29.
inline constexpr KvTrVisScOption kKind5[] = {O::kColors, O::kColorFromAttrBuffer, O::kGeometryShader,
                                             O::kGsTrianglesInput, O::kGsForcedOutputLine};
// Kind 3 plus the geometry shader.
inline constexpr KvTrVisScOption kKind6[] = {O::kColors, O::kColorFromAttrBuffer, O::kLineweight, O::kLwFromAttrBuffer,
                                             O::kGeometryShader};
// Kind 6 without kLwFromAttrBuffer. Several families below repeat this trio: a plain list, one
// with the weight from the attribute buffer, and one with kLineweight and the geometry shader
// only.
inline constexpr KvTrVisScOption kKind7[] = {O::kColors, O::kColorFromAttrBuffer, O::kLineweight, O::kGeometryShader};
// First of the tessellated lists. kTesShader and kTcsShader appear together in every list that has
// either, so keep them paired when editing. kTransferDoublePoint occurs only in this family, kinds
// 8 to 10.
inline constexpr KvTrVisScOption kKind8[] = {O::kColors,    O::kColorFromAttrBuffer, O::kTesShader,
                                             O::kTcsShader, O::kTransferDoublePoint, O::kXlineRayDrawUseTs};
// Kind 8 plus line weight from the attribute buffer and the geometry shader that goes with it.
inline constexpr KvTrVisScOption kKind9[] = {O::kColors,     O::kColorFromAttrBuffer, O::kTesShader,
                                             O::kTcsShader,  O::kTransferDoublePoint, O::kXlineRayDrawUseTs,
                                             O::kLineweight, O::kLwFromAttrBuffer,    O::kGeometryShader};
// Kind 9 without kLwFromAttrBuffer.
inline constexpr KvTrVisScOption kKind10[] = {O::kColors,     O::kColorFromAttrBuffer, O::kTesShader,
                                              O::kTcsShader,  O::kTransferDoublePoint, O::kXlineRayDrawUseTs,
                                              O::kLineweight, O::kGeometryShader};
// Tessellated like kind 8, but with kRowOfDotsDrawUseTs as the draw option and no
// kTransferDoublePoint.
inline constexpr KvTrVisScOption kKind11[] = {O::kColors, O::kColorFromAttrBuffer, O::kTesShader, O::kTcsShader,
                                              O::kRowOfDotsDrawUseTs};
// Kind 11 plus the two line weight options. Unlike kinds 9 and 14 it has no geometry shader, and
// this family has no third list.
inline constexpr KvTrVisScOption kKind12[] = {O::kColors,          O::kColorFromAttrBuffer, O::kTesShader,
                                              O::kTcsShader,       O::kRowOfDotsDrawUseTs,  O::kLineweight,
                                              O::kLwFromAttrBuffer};
// Plain list of the ellipse family, kinds 13 to 15.
inline constexpr KvTrVisScOption kKind13[] = {O::kColors, O::kColorFromAttrBuffer, O::kTesShader, O::kTcsShader,
                                              O::kEllipseDrawUseTs};
// Kind 13 plus weight from the attribute buffer, the geometry shader, adjacency and round joins.
// It lacks kLineEndStyleRound, which the matching lists for arcs (17) and cubic Beziers (23) do
// set.
inline constexpr KvTrVisScOption kKind14[] = {
    O::kColors,     O::kColorFromAttrBuffer, O::kTesShader,      O::kTcsShader,          O::kEllipseDrawUseTs,
    O::kLineweight, O::kLwFromAttrBuffer,    O::kGeometryShader, O::kLwDrawUseAdjacency, O::kLineJoinStyleRound};
// Kind 13 plus kLineweight and the geometry shader; the adjacency and round join options of kind
// 14 are absent.
inline constexpr KvTrVisScOption kKind15[] = {O::kColors,        O::kColorFromAttrBuffer, O::kTesShader,
                                              O::kTcsShader,     O::kEllipseDrawUseTs,    O::kLineweight,
                                              O::kGeometryShader};
// Same shape as kind 13, with the arc option in place of the ellipse option.
inline constexpr KvTrVisScOption kKind16[] = {O::kColors, O::kColorFromAttrBuffer, O::kTesShader, O::kTcsShader,
                                              O::kEllipseArcDrawUseTs};
// Kind 16 plus six options: the two for weight, the geometry shader, round ends, adjacency and
// round joins. Kind 23 adds the same six to kind 22.
inline constexpr KvTrVisScOption kKind17[] = {O::kColors,
                                              O::kColorFromAttrBuffer,
                                              O::kTesShader,
                                              O::kTcsShader,
                                              O::kEllipseArcDrawUseTs,
                                              O::kLineweight,
                                              O::kLwFromAttrBuffer,
                                              O::kGeometryShader,
                                              O::kLineEndStyleRound,
                                              O::kLwDrawUseAdjacency,
                                              O::kLineJoinStyleRound};
// Kind 16 plus kLineweight and the geometry shader, without the round styles.
inline constexpr KvTrVisScOption kKind18[] = {O::kColors,        O::kColorFromAttrBuffer, O::kTesShader,
                                              O::kTcsShader,     O::kEllipseArcDrawUseTs, O::kLineweight,
                                              O::kGeometryShader};
// The dash family, kinds 19 to 21, sets no tessellation options. Its draw option ends in Vs, not
// Ts, and comes with kUseDrawIDARB.
inline constexpr KvTrVisScOption kKind19[] = {O::kColors, O::kColorFromAttrBuffer, O::kRowOfDashesDrawUseVs,
                                              O::kUseDrawIDARB};
// Kind 19 plus weight from the attribute buffer and the geometry shader.
inline constexpr KvTrVisScOption kKind20[] = {O::kColors,        O::kColorFromAttrBuffer, O::kRowOfDashesDrawUseVs,
                                              O::kUseDrawIDARB,  O::kLineweight,          O::kLwFromAttrBuffer,
                                              O::kGeometryShader};
// Kind 20 without kLwFromAttrBuffer.
inline constexpr KvTrVisScOption kKind21[] = {O::kColors,       O::kColorFromAttrBuffer, O::kRowOfDashesDrawUseVs,
                                              O::kUseDrawIDARB, O::kLineweight,          O::kGeometryShader};
// Plain list of the cubic Bezier family, kinds 22 to 24, built like kind 16.
inline constexpr KvTrVisScOption kKind22[] = {O::kColors, O::kColorFromAttrBuffer, O::kTesShader, O::kTcsShader,
                                              O::kCubicBezierDrawUseTs};
// Differs from kind 17 only in its draw option, so a change to the round or adjacency options of
// one probably concerns the other.
inline constexpr KvTrVisScOption kKind23[] = {O::kColors,
                                              O::kColorFromAttrBuffer,
                                              O::kTesShader,
                                              O::kTcsShader,
                                              O::kCubicBezierDrawUseTs,
                                              O::kLineweight,
                                              O::kLwFromAttrBuffer,
                                              O::kGeometryShader,
                                              O::kLineEndStyleRound,
                                              O::kLwDrawUseAdjacency,
                                              O::kLineJoinStyleRound};
// Kind 22 plus kLineweight and the geometry shader.
inline constexpr KvTrVisScOption kKind24[] = {O::kColors,        O::kColorFromAttrBuffer,  O::kTesShader,
                                              O::kTcsShader,     O::kCubicBezierDrawUseTs, O::kLineweight,
                                              O::kGeometryShader};
// The box option with triangle input for the geometry shader. No output is forced here, unlike in
// kinds 5, 30 and 31, which also take triangles.
inline constexpr KvTrVisScOption kKind25[] = {O::kColors,          O::kColorFromAttrBuffer, O::kTesShader,
                                              O::kTcsShader,       O::kDynBoxDrawUseTs,     O::kGeometryShader,
                                              O::kGsTrianglesInput};
// Swaps the triangle input of kind 25 for kDynBoxFrameLineDrawUseTs. kDynBoxDrawUseTs stays on, so
// the frame option is set together with it and doesn't replace it.
inline constexpr KvTrVisScOption kKind26[] = {O::kColors,        O::kColorFromAttrBuffer, O::kTesShader,
                                              O::kTcsShader,     O::kDynBoxDrawUseTs,     O::kDynBoxFrameLineDrawUseTs,
                                              O::kGeometryShader};
// Kind 26 plus both line weight options; the geometry shader is already in kind 26.
inline constexpr KvTrVisScOption kKind27[] = {O::kColors,         O::kColorFromAttrBuffer, O::kTesShader,
                                              O::kTcsShader,      O::kDynBoxDrawUseTs,     O::kDynBoxFrameLineDrawUseTs,
                                              O::kGeometryShader, O::kLineweight,          O::kLwFromAttrBuffer};
// Kind 27 without kLwFromAttrBuffer. Kind 40 builds on this set.
inline constexpr KvTrVisScOption kKind28[] = {O::kColors,         O::kColorFromAttrBuffer, O::kTesShader,
                                              O::kTcsShader,      O::kDynBoxDrawUseTs,     O::kDynBoxFrameLineDrawUseTs,
                                              O::kGeometryShader, O::kLineweight};
// Base of the lists that use kAttrIdxFromAttrIndexBuffer, kinds 29 to 37 and 41. Each of them also
// sets kUseDrawIDARB.
inline constexpr KvTrVisScOption kKind29[] = {O::kColors, O::kColorFromAttrBuffer, O::kAttrIdxFromAttrIndexBuffer,
                                              O::kUseDrawIDARB};
// Kind 29 with triangles in and lines forced out.
inline constexpr KvTrVisScOption kKind30[] = {
    O::kColors,         O::kColorFromAttrBuffer, O::kAttrIdxFromAttrIndexBuffer, O::kUseDrawIDARB,
    O::kGeometryShader, O::kGsTrianglesInput,    O::kGsForcedOutputLine};
// Kind 30 with forced points in place of forced lines. No list sets both forced outputs.
inline constexpr KvTrVisScOption kKind31[] = {
    O::kColors,         O::kColorFromAttrBuffer, O::kAttrIdxFromAttrIndexBuffer, O::kUseDrawIDARB,
    O::kGeometryShader, O::kGsTrianglesInput,    O::kGsForcedOutputPoint};
// Kind 29 plus the two line weight options, with no geometry shader; kind 34 adds it.
inline constexpr KvTrVisScOption kKind32[] = {O::kColors,       O::kColorFromAttrBuffer, O::kAttrIdxFromAttrIndexBuffer,
                                              O::kUseDrawIDARB, O::kLineweight,          O::kLwFromAttrBuffer};
// The only list with kGsAdjacencyInput. Kinds 14, 17 and 23 also set kLwDrawUseAdjacency, but they
// are tessellated and leave the input option out.
inline constexpr KvTrVisScOption kKind33[] = {O::kColors,
                                              O::kColorFromAttrBuffer,
                                              O::kAttrIdxFromAttrIndexBuffer,
                                              O::kUseDrawIDARB,
                                              O::kLineweight,
                                              O::kLwFromAttrBuffer,
                                              O::kGeometryShader,
                                              O::kGsAdjacencyInput,
                                              O::kLineJoinStyleRound,
                                              O::kLineEndStyleRound,
                                              O::kLwDrawUseAdjacency};
// Kind 33 without the adjacency options and the round styles.
inline constexpr KvTrVisScOption kKind34[] = {
    O::kColors,           O::kColorFromAttrBuffer, O::kAttrIdxFromAttrIndexBuffer, O::kUseDrawIDARB, O::kLineweight,
    O::kLwFromAttrBuffer, O::kGeometryShader};
// Kind 34 without kLwFromAttrBuffer. Kind 41 builds on this set.
inline constexpr KvTrVisScOption kKind35[] = {O::kColors,       O::kColorFromAttrBuffer, O::kAttrIdxFromAttrIndexBuffer,
                                              O::kUseDrawIDARB, O::kLineweight,          O::kGeometryShader};
// Kind 29 plus kInputCoverVerextColor and kEnablePointCloudPointSize, neither of which is set by
// another kind.
inline constexpr KvTrVisScOption kKind36[] = {
    O::kColors,       O::kColorFromAttrBuffer,      O::kInputCoverVerextColor, O::kAttrIdxFromAttrIndexBuffer,
    O::kUseDrawIDARB, O::kEnablePointCloudPointSize};
// Holds the same options in the same order as kind 34, so an option set alone can't tell the two
// kinds apart; only the id does.
inline constexpr KvTrVisScOption kKind37[] = {
    O::kColors,           O::kColorFromAttrBuffer, O::kAttrIdxFromAttrIndexBuffer, O::kUseDrawIDARB, O::kLineweight,
    O::kLwFromAttrBuffer, O::kGeometryShader};
// The one tessellated list with no option ending in DrawUseTs; it has kGlyphByBezier and the
// texture options instead.
inline constexpr KvTrVisScOption kKind38[] = {
    O::kColors,          O::kColorFromAttrBuffer,    O::kTexture,   O::kTextAA,   O::kGlyphByBezier,
    O::kTextureModulate, O::kEnableTextureArrayUnit, O::kTesShader, O::kTcsShader};
// Shares kTexture with kind 38, but has neither tessellation nor kTextureModulate.
inline constexpr KvTrVisScOption kKind39[] = {O::kColors, O::kColorFromAttrBuffer, O::kTexture, O::kForceCloseFading};
// Kind 28 plus kSprites, kCrease, kFragDepth and kDepthOffset. Kind 41 adds the same four to kind
// 35.
inline constexpr KvTrVisScOption kKind40[] = {O::kColors,     O::kColorFromAttrBuffer, O::kTesShader,
                                              O::kTcsShader,  O::kDynBoxDrawUseTs,     O::kDynBoxFrameLineDrawUseTs,
                                              O::kLineweight, O::kGeometryShader,      O::kSprites,
                                              O::kCrease,     O::kFragDepth,           O::kDepthOffset};
// The counterpart of kind 40 without tessellation: it gets its attribute index through
// kAttrIdxFromAttrIndexBuffer. These two are the only lists with the crease, sprite and depth
// options.
inline constexpr KvTrVisScOption kKind41[] = {O::kColors,
                                              O::kColorFromAttrBuffer,
                                              O::kAttrIdxFromAttrIndexBuffer,
                                              O::kUseDrawIDARB,
                                              O::kCrease,
                                              O::kSprites,
                                              O::kLineweight,
                                              O::kGeometryShader,
                                              O::kFragDepth,
                                              O::kDepthOffset};
// Kind 43 plus the point outline option. From here to the end the lists have no colour options, so
// none of them contains the base pair of kind 4.
inline constexpr KvTrVisScOption kKind42[] = {O::kHighlight, O::kEnableHltPointOutline};
inline constexpr KvTrVisScOption kKind43[] = {O::kHighlight};
// Kind 45 plus the geometry shader. It names no input or output option for that shader.
inline constexpr KvTrVisScOption kKind44[] = {O::kStippling, O::kGeometryShader};
inline constexpr KvTrVisScOption kKind45[] = {O::kStippling};
// kImageStippling stands alone here; kStippling isn't set with it.
inline constexpr KvTrVisScOption kKind46[] = {O::kImageStippling};

// Takes N from the array's bound, so adding an option to a list updates its row's count without
// another edit. The row keeps a pointer to the list, not a copy: kind 0 becomes {0, 2, kKind0}.
template <size_t N>
constexpr KvTrVisScProgramKind kind(uint32_t id, const KvTrVisScOption (&options)[N]) {
  return {id, static_cast<uint32_t>(N), options};
}
}  // namespace KvTrVisScProgramKindLists

// Row k is kind k; the row after the last is {0, 0, none}.
inline constexpr KvTrVisScProgramKind kProgramKinds[kProgramKindCount + 1] = {
    KvTrVisScProgramKindLists::kind(0, KvTrVisScProgramKindLists::kKind0),
    KvTrVisScProgramKindLists::kind(1, KvTrVisScProgramKindLists::kKind1),
    KvTrVisScProgramKindLists::kind(2, KvTrVisScProgramKindLists::kKind2),
    KvTrVisScProgramKindLists::kind(3, KvTrVisScProgramKindLists::kKind3),
    KvTrVisScProgramKindLists::kind(4, KvTrVisScProgramKindLists::kKind4),
    KvTrVisScProgramKindLists::kind(5, KvTrVisScProgramKindLists::kKind5),
    KvTrVisScProgramKindLists::kind(6, KvTrVisScProgramKindLists::kKind6),
    KvTrVisScProgramKindLists::kind(7, KvTrVisScProgramKindLists::kKind7),
    KvTrVisScProgramKindLists::kind(8, KvTrVisScProgramKindLists::kKind8),
    KvTrVisScProgramKindLists::kind(9, KvTrVisScProgramKindLists::kKind9),
    KvTrVisScProgramKindLists::kind(10, KvTrVisScProgramKindLists::kKind10),
    KvTrVisScProgramKindLists::kind(11, KvTrVisScProgramKindLists::kKind11),
    KvTrVisScProgramKindLists::kind(12, KvTrVisScProgramKindLists::kKind12),
    KvTrVisScProgramKindLists::kind(13, KvTrVisScProgramKindLists::kKind13),
    KvTrVisScProgramKindLists::kind(14, KvTrVisScProgramKindLists::kKind14),
    KvTrVisScProgramKindLists::kind(15, KvTrVisScProgramKindLists::kKind15),
    KvTrVisScProgramKindLists::kind(16, KvTrVisScProgramKindLists::kKind16),
    KvTrVisScProgramKindLists::kind(17, KvTrVisScProgramKindLists::kKind17),
    KvTrVisScProgramKindLists::kind(18, KvTrVisScProgramKindLists::kKind18),
    KvTrVisScProgramKindLists::kind(19, KvTrVisScProgramKindLists::kKind19),
    KvTrVisScProgramKindLists::kind(20, KvTrVisScProgramKindLists::kKind20),
    KvTrVisScProgramKindLists::kind(21, KvTrVisScProgramKindLists::kKind21),
    KvTrVisScProgramKindLists::kind(22, KvTrVisScProgramKindLists::kKind22),
    KvTrVisScProgramKindLists::kind(23, KvTrVisScProgramKindLists::kKind23),
    KvTrVisScProgramKindLists::kind(24, KvTrVisScProgramKindLists::kKind24),
    KvTrVisScProgramKindLists::kind(25, KvTrVisScProgramKindLists::kKind25),
    KvTrVisScProgramKindLists::kind(26, KvTrVisScProgramKindLists::kKind26),
    KvTrVisScProgramKindLists::kind(27, KvTrVisScProgramKindLists::kKind27),
    KvTrVisScProgramKindLists::kind(28, KvTrVisScProgramKindLists::kKind28),
    KvTrVisScProgramKindLists::kind(29, KvTrVisScProgramKindLists::kKind29),
    KvTrVisScProgramKindLists::kind(30, KvTrVisScProgramKindLists::kKind30),
    KvTrVisScProgramKindLists::kind(31, KvTrVisScProgramKindLists::kKind31),
    KvTrVisScProgramKindLists::kind(32, KvTrVisScProgramKindLists::kKind32),
    KvTrVisScProgramKindLists::kind(33, KvTrVisScProgramKindLists::kKind33),
    KvTrVisScProgramKindLists::kind(34, KvTrVisScProgramKindLists::kKind34),
    KvTrVisScProgramKindLists::kind(35, KvTrVisScProgramKindLists::kKind35),
    KvTrVisScProgramKindLists::kind(36, KvTrVisScProgramKindLists::kKind36),
    KvTrVisScProgramKindLists::kind(37, KvTrVisScProgramKindLists::kKind37),
    KvTrVisScProgramKindLists::kind(38, KvTrVisScProgramKindLists::kKind38),
    KvTrVisScProgramKindLists::kind(39, KvTrVisScProgramKindLists::kKind39),
    KvTrVisScProgramKindLists::kind(40, KvTrVisScProgramKindLists::kKind40),
    KvTrVisScProgramKindLists::kind(41, KvTrVisScProgramKindLists::kKind41),
    KvTrVisScProgramKindLists::kind(42, KvTrVisScProgramKindLists::kKind42),
    KvTrVisScProgramKindLists::kind(43, KvTrVisScProgramKindLists::kKind43),
    KvTrVisScProgramKindLists::kind(44, KvTrVisScProgramKindLists::kKind44),
    KvTrVisScProgramKindLists::kind(45, KvTrVisScProgramKindLists::kKind45),
    KvTrVisScProgramKindLists::kind(46, KvTrVisScProgramKindLists::kKind46),
    {0, 0, nullptr},
};
