// The two drawing-state words of the renderer vectorizer, A and B: which parts of the current view, drawable, shell
// or material are active. Each operation that sets a bit for its own duration puts it back on every exit, also when
// an exception passes. The words are plain uint32_t members of the vectorizer; these are the names of their bits.
#pragma once

#include <cstdint>

namespace KvTrVecFlagA {
inline constexpr uint32_t kChannel0 = 0x1;         // texture channel 0 ("df") is active for the current shell
inline constexpr uint32_t kVertexNormals = 0x2;    // the shell's vertex normals are used
inline constexpr uint32_t kFaceNormals = 0x4;      // face normals are computed for the shell
inline constexpr uint32_t kVertexColors = 0x8;     // the shell's vertex colours are used
inline constexpr uint32_t kRasterTexture = 0x10;   // a raster image is drawn as a textured face set
inline constexpr uint32_t kViewLightsPass = 0x20;  // inside the view lights pass
inline constexpr uint32_t kRenderTypeFlag = 0x40;  // the render type asks for the first boolean traits flag
inline constexpr uint32_t kHighlighted = 0x80;     // the current drawable is highlighted
inline constexpr uint32_t kSupportBlocks = 0x200;  // the device supports blocks
// The drawable is view furniture drawn over the drawing (draw flag kDrawOverlay); also held while TrueType text
// draws.
inline constexpr uint32_t kOverlayDrawable = 0x400;
inline constexpr uint32_t kDynamicSubHighlight = 0x1000;  // the device highlights sub-entities itself
inline constexpr uint32_t kPartialUpdate = 0x2000;        // the device updates partially
inline constexpr uint32_t kMaterialNode = 0x4000;  // a cached material node is processed again (nothing is attached)
inline constexpr uint32_t kMetafileAsGeometry = 0x8000;  // answered by useMetafileAsGeometry
inline constexpr uint32_t kMappingCoords = 0x10000;      // texture coordinates come from the vertex data or raster
inline constexpr uint32_t kNoShading = 0x20000;   // kOverlayDrawable or a solid fill: no shading normals, no materials
inline constexpr uint32_t kFillAlways = 0x80000;  // the current fill type is "always"
inline constexpr uint32_t kDrawFlag1000000Mirror = 0x100000;  // mirror of the traits' draw flag 0x1000000
inline constexpr uint32_t kLinesRepMode = 0x200000;           // the device's lines-representation mode
inline constexpr uint32_t kShowTransparency = 0x800000;       // transparency is shown
inline constexpr uint32_t kVisualStyles = 0x1000000;          // visual styles are in use for this view
inline constexpr uint32_t kRenderModeOverride = 0x2000000;    // the render-mode override is active
inline constexpr uint32_t kEdgeAdjacency = 0x4000000;         // shell edges with their face normals are collected
inline constexpr uint32_t kShadedFaces = 0x8000000;           // the current shell or mesh is drawn as shaded faces
inline constexpr uint32_t kShellFill = 0x10000000;            // a shell fill (hatch) is being generated
inline constexpr uint32_t kVisualStylePass = 0x40000000;      // a visual-style drawing pass is running
inline constexpr uint32_t kExtendedMaterials = 0x80000000;    // the device uses extended materials

// A shell is not shaded while any of these is set.
inline constexpr uint32_t kNoShadedFaces = kRasterTexture | kRenderTypeFlag;
}  // namespace KvTrVecFlagA

namespace KvTrVecFlagB {
inline constexpr uint32_t kChannel1 = 0x1;
inline constexpr uint32_t kChannel2 = 0x2;
inline constexpr uint32_t kExtentsPass = 0x4;
inline constexpr uint32_t kNoGeometryPass = 0x8;
inline constexpr uint32_t kPerViewCleared = kExtentsPass | kNoGeometryPass;  // cleared at every view vectorization
inline constexpr uint32_t kCollectMaterialNodes = 0x10;                      // material cache nodes are being collected
inline constexpr uint32_t kShadowCast = 0x20;                                // shadow bit 0 of the traits is clear
inline constexpr uint32_t kShadowReceive = 0x40;                             // shadow bit 1 of the traits is clear
inline constexpr uint32_t kSuppressOutput = 0x80;      // faces, triangles and wire segments are dropped
inline constexpr uint32_t kSelectionEdgePass = 0x100;  // a selection style asks for an edge pass
inline constexpr uint32_t kSelectionFacePass = 0x200;  // a selection style asks for a face pass
inline constexpr uint32_t kDrawFlag4000000 = 0x400;    // the traits' draw flag 0x4000000 was seen
inline constexpr uint32_t kEdgePassRunning = 0x800;    // the edge pass of the visual-style drawing runs
inline constexpr uint32_t kSolidHatchMet = 0x1000;     // the next generateShellFaces shades the faces again
inline constexpr uint32_t kChannel3 = 0x2000;
inline constexpr uint32_t kChannel4 = 0x4000;
inline constexpr uint32_t kChannel5 = 0x8000;
inline constexpr uint32_t kChannel6 = 0x10000;
inline constexpr uint32_t kChannel7 = 0x20000;
inline constexpr uint32_t kChannel8 = 0x40000;
inline constexpr uint32_t kChannel9 = 0x80000;
inline constexpr uint32_t kExtendedMaterialsLevel2 = 0x100000;  // extended materials at level 2

// Channels 1 to 9, the bits that say "some texture channel other than 0 is active".
inline constexpr uint32_t kChannels1To9 = 0xFE003;
}  // namespace KvTrVecFlagB

// The bit of each texture channel in its word: channel 0 lives in word A, channels 1 to 9 in word B.
inline constexpr uint32_t kKvTrVecChannelBits[10] = {
    KvTrVecFlagA::kChannel0, KvTrVecFlagB::kChannel1, KvTrVecFlagB::kChannel2, KvTrVecFlagB::kChannel3,
    KvTrVecFlagB::kChannel4, KvTrVecFlagB::kChannel5, KvTrVecFlagB::kChannel6, KvTrVecFlagB::kChannel7,
    KvTrVecFlagB::kChannel8, KvTrVecFlagB::kChannel9};
