// The records, identifiers and packed words that cross the rendition interface (KvTrVisRendition.h) between the
// shader renderer's device side and its renderer core. The callee copies what it keeps; a caller's record may be
// reused after the call unless an operation says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_map>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/rendition/KvTrVisTexturePreserver.h"

class KvGsView;
class KvTrLocalRenditionHostInterface;
class KvTrVisMaterialStorage;
class KvTrVisRenderClient;
class KvTrVisVisualStyle;
struct KvTrVisViewParams;

// Every object that crosses the interface is named by a 64-bit identifier, unique within its kind. Viewports are
// named by the address of their view, layers by the address of their definition in the layer container, everything
// else by a key that its owner keeps for the object's lifetime.
using KvTrVisId = uint64_t;

// The renderer's material-index table: material ids to 64-bit values whose low 32 bits are the material's index.
using KvTrVisMaterialIndexTable = std::unordered_map<uint64_t, uint64_t>;

// Overlay index 0 (the main overlay) is identifier 0; index 1 to 12 is index + 0xFFFF, computed as a signed 32-bit
// value and widened, so index 1 is 0x10000 and index 12 is 0x1000B.
inline constexpr KvTrVisId kKvTrVisMainOverlay = 0;
constexpr KvTrVisId kvTrVisOverlayId(int32_t overlayIndex) {
  return overlayIndex == 0 ? kKvTrVisMainOverlay : static_cast<KvTrVisId>(static_cast<int64_t>(overlayIndex + 0xFFFF));
}

// The capability word of a rendition; the device tests one bit at a time.
enum KvTrVisCapability : uint32_t {
  kKvTrVisPartialUpdate = 0x1,
  kKvTrVisReadPixels = 0x2,
  kKvTrVisVisualStylesUsable = 0x4,
  kKvTrVisOverlays = 0x8,
  kKvTrVisRenditionOnlyUpdate = 0x20,
  kKvTrVisOverlayInvalidRects = 0x40,
  kKvTrVisGpuSelection = 0x80,
};

// The resource kinds under which the multithreaded wrapper serialises calls (KvTrVisRenditionMt.h). kNone marks the
// operations that it forwards without locking.
enum class KvTrVisLockKind : uint32_t {
  kNone = 0,
  kDeviceInfo = 1,
  kViewports = 2,
  kViewportProps = 3,
  kViewportOverlayLists = 4,
  kViewportOverlayParams = 5,
  kUnused6 = 6,
  kLights = 7,
  kTextures = 8,
  kTextureFlags = 9,
  kMaterials = 10,
  kMaterialLinks = 11,
  kSharedLink = 12,
  kVisualStyles = 13,
  kVisualStyleModify = 14,
  kLayers = 15,
  kLayerProps = 16,
  kOverlays = 17,
  kOverlayProps = 18,
  kRasterImages = 19,
};
inline constexpr uint32_t kKvTrVisLockKinds = 20;

struct KvTrVisOverlayDef {
  enum Flag : uint16_t {
    kEnabled = 0x1,
  };
  uint16_t flags = 0;
  // Overlays draw by ascending order (signed); ties keep the order in which they got their value.
  int16_t renderOrder = 0;
};

struct KvTrVisViewportDef {
  enum Flag : uint16_t {
    // Bits 0 to 2 carry three state bits of the view.
    kViewStateMask = 0x7,
    kVisible = 0x8,
  };
  uint16_t flags = 0;
  // The device's root view, for a view whose state bit 0 is set and bit 1 clear; null otherwise.
  KvGsView* rootView = nullptr;
  // Per-view data that the view and the renderer core agree on.
  void* viewData = nullptr;
};

// A layer's own state, and the same 16 bytes as a per-viewport override.
struct KvTrVisLayerOverride {
  enum Flag : uint32_t {
    kVisible = 0x1,
    kFlag1 = 0x2,
  };
  uint32_t flags = 0;
  // Only the low 30 bits are kept.
  uint32_t attribWord = 0;
  // 24-bit RGB, or a colour index when the value exceeds 0xFFFFFF.
  uint32_t color = 0;
  uint8_t alpha = 0xFF;
};
inline constexpr uint32_t kKvTrVisLayerAttribMask = 0x3FFFFFFF;
inline constexpr uint32_t kKvTrVisLayerRgbMax = 0xFFFFFF;

struct KvTrVisLayerViewportOverride {
  KvTrVisId viewport = 0;
  KvTrVisLayerOverride values;
};

struct KvTrVisLayerDef : KvTrVisLayerOverride {
  // Which parts changed since the layer was last sent.
  enum Modified : uint32_t {
    kModifiedVisible = 0x1,
    kModifiedFlag1 = 0x2,
    kModifiedAttribWord = 0x4,
    kModifiedColor = 0x8,
    kModifiedAlpha = 0x10,
  };
  std::vector<KvTrVisLayerViewportOverride> overrides;
  uint32_t modified = 0;
};

struct KvTrVisTextureDef {
  enum Flag : uint16_t {
    // The renderer core draws an inverted copy.
    kInvertColors = 0x8,
  };
  uint16_t flags = 0;
  // Either may be null; the renderer core reduces the two to one resolver.
  KvTrVisTexturePtr texture;
  KvTrVisTextureResolverPtr resolver;
};

// Answers, at draw time, a raster image prepared for one placement in one view: the counted entry that the device's
// image cache keeps for the identifier, or null when it is no longer cached or not visible.
class KvTrVisImageResolver : public KvRxObject {
 public:
  virtual KvRxObjectPtr resolveImage(KvTrVisId image, const KvGePoint3d& origin, const KvGeVector3d& u,
                                     const KvGeVector3d& v, const KvGsView* view) = 0;
};
using KvTrVisImageResolverPtr = KvSmartPtr<KvTrVisImageResolver>;

struct KvTrVisRasterImageDef {
  KvTrVisImageResolverPtr resolver;
};

// One record of a material channel. Colours are 0-1; the meaning of a, b and c depends on the channel; the texture
// is the identifier of the channel's texture (the address of its texture-data object), 0 for none.
struct KvTrVisMaterialChannel {
  enum SourceFlag : uint32_t { kSourceInverted = 0x1, kBrightnessInverted = 0x2 };
  // Tiling codes, from the host mapper's tiling values 2, 3 and 4.
  enum Tiling : uint32_t { kTilingDefault = 0, kTilingTile = 1, kTilingCrop = 2, kTilingMirror = 3 };

  std::array<float, 3> color{};
  float a = 0.0f;
  float colorBlend = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float sourceBlend = 0.0f;
  uint64_t texture = 0;
  float brightness = 0.0f;
  uint32_t sourceFlags = 0;
  uint32_t uTiling = 0;
  uint32_t vTiling = 0;
};

// A material as the renderer core reads it: 13 channels of two records each (record 2k the channel's primary
// record, 2k + 1 its alternate), then a flag word.
struct KvTrVisMaterialDef {
  enum Channel : uint32_t {
    kAmbient = 0,
    kDiffuse = 1,
    kSpecular = 2,
    kEmission = 3,
    kOpacity = 4,
    kBump = 5,
    kReflectionIntensity = 6,
    kChannel7 = 7,
    kChannel8 = 8,
    kChannel9 = 9,
    kChannel10 = 10,
    kChannel11 = 11,
    kReflection = 12,
  };
  static constexpr uint32_t kChannelCount = 13;
  static constexpr uint32_t kRecordCount = 2 * kChannelCount;
  // The specular exponent of a material without material data.
  static constexpr float kDefaultSpecularExponent = 50.0f;

  // Every field zero, then the defaults of every record: a, b and brightness 1; the ambient and diffuse records
  // c = 1; the specular records a white colour at full blend with the default exponent.
  void resetChannels();
  void setDefaults();
  KvTrVisMaterialChannel& primary(uint32_t channel) { return records[2 * channel]; }
  KvTrVisMaterialChannel& alternate(uint32_t channel) { return records[2 * channel + 1]; }

  std::array<KvTrVisMaterialChannel, kRecordCount> records{};
  uint32_t flags = 0;
};

// A light as the rendition keeps it (144 bytes; arrays of them are packed at that stride). Identified by the
// address of the device's light reference that owns it.
struct KvTrVisLightDef {
  enum Kind : int32_t { kDistant = 0, kPoint = 1, kSpot = 2 };
  enum Flag : uint16_t {
    kOn = 0x1,
    kUseLimits = 0x2,
    // A default light of the view, relative to the view: never transformed by the view's matrix.
    kViewRelative = 0x8000,
  };
  int32_t kind = kDistant;
  // World coordinates; the origin for distant lights. Direction and side are unit vectors.
  KvGePoint3d position;
  KvGeVector3d direction;
  KvGeVector3d side;
  // Red, green, blue in 0..1 and alpha.
  std::array<float, 4> color{0.0f, 0.0f, 0.0f, 1.0f};
  // The device's handle of the named light resource the light uses, 0 when none.
  uint64_t resourceHandle = 0;
  // Constant, linear and quadratic coefficients, and the start and end of the attenuation range.
  std::array<float, 3> attenuation{};
  std::array<float, 2> limits{};
  // Two cone half-angles in degrees.
  std::array<float, 2> cone{};
  float scale = 0.0f;
  uint16_t flags = 0;
};
static_assert(sizeof(KvTrVisLightDef) == 144, "light records are packed at 144 bytes");

// The parts of a light that modifyLight names; kKvTrVisLightWhole replaces the whole record.
enum KvTrVisLightPart : uint32_t {
  kKvTrVisLightOnPart = 0x01,
  kKvTrVisLightFramePart = 0x02,  // position, direction and side
  kKvTrVisLightColorPart = 0x04,
  kKvTrVisLightResourcePart = 0x08,
  kKvTrVisLightAttenuationPart = 0x10,  // coefficients, limits and the limit bit
  kKvTrVisLightConePart = 0x20,
  kKvTrVisLightScalePart = 0x40,
  kKvTrVisLightWhole = 0xFFFFFFFF,
};

// The rendition's information record. The renderer core defines what the flag byte, the buffers and the settings
// mean; the device side sizes material textures from it and tests bit 8 of the options.
struct KvTrVisRenditionInfo {
  uint8_t flags = 0;
  std::array<KvRxObjectPtr, 5> buffers;
  uint32_t options = 0;
  uint32_t maxTextureSize = 2048;
  uint32_t rowAlignment = 4;
  float scale0 = 1.0f;
  float scale1 = 1.0f;
  uint32_t limit0 = 8;
  uint32_t limit1 = 4;
};

// What setDeviceInfo tells: the output rectangle as the device stores it, the background as 0x00BBGGRR and flags.
struct KvTrVisDeviceInfo {
  enum Flag : uint32_t {
    // "ClearScreen" is off: the background is not cleared.
    kNoClear = 0x1,
  };
  int32_t xMin = 0;
  int32_t yMin = 0;
  int32_t xMax = 0;
  int32_t yMax = 0;
  uint32_t background = 0;
  uint32_t flags = 0;
};

// The view's line-weight table and its line-weight-to-device scale.
struct KvTrVisLineweights {
  std::vector<uint8_t> weights;
  double toDeviceScale = 1.0;
};

// A viewport's visual-style selection.
struct KvTrVisViewportVisualStyle {
  int64_t visualStyle = -1;
  std::array<uint8_t, 5> renderModes{};
  // The background with its alpha byte forced to 0xFF.
  uint32_t background = 0xFF000000;
};

// A point of a viewport's clip strips and border contours, in device pixels.
struct KvTrVisFloat2 {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const KvTrVisFloat2&) const = default;
};

// A viewport's normalised rectangle and clip data. The renderer view fills the rest: its pixel rectangle normalised
// into the device output (y measured down from the top), the matrix from screen to viewport coordinates, the clip
// region as triangle strips and the border as closed contours.
struct KvTrVisViewportInfo {
  enum Flag : uint16_t {
    kHasClipStrips = 0x1,
    kBorderVisible = 0x2,
  };
  double lowerLeft[2] = {0.0, 0.0};
  double upperRight[2] = {1.0, 1.0};
  std::vector<KvGsDCPoint> clipBoundary;
  uint16_t flags = 0;
  double pixelRect[4] = {0.0, 0.0, 1.0, 1.0};  // x0, y0, x1, y1
  KvGeMatrix3d screenToViewport;
  std::vector<uint32_t> clipStripCounts;
  std::vector<KvTrVisFloat2> clipStripPoints;
  uint32_t borderColor = 0xFF000000;  // RGB with alpha 0xFF
  int32_t borderWeight = 0;
  std::vector<uint32_t> borderCounts;
  std::vector<KvTrVisFloat2> borderPoints;
};

inline constexpr int32_t kKvTrVisDisplayVariables = 14;

// The unset markers of real-time pan (all coordinates 0x7FFFFFFF) and jig (all the largest finite double).
inline constexpr KvGsDCPoint kKvTrVisPanUnset{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
inline KvGePoint3d kvTrVisJigUnset() {
  constexpr double big = std::numeric_limits<double>::max();
  return KvGePoint3d(big, big, big);
}
// The second rectangle of the one-rectangle splitter tracking: empty in both axes.
inline KvGsDCRect kvTrVisEmptySplitterRect() {
  return KvGsDCRect(KvGsDCPoint{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
                    KvGsDCPoint{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()});
}

// A callback of direct rendering, called with the user argument.
using KvTrVisDirectRenderCallback = void (*)(void* argument);

// The packed words that a view's synchronisation sends (definitions in KvTrVisRenditionTypes.cpp).
// Bit 0: style 0's configuration is non-zero; bits 8-15 style 1's; bits 16-23 style 2's; bit 24 both of those are 2.
uint32_t kvTrVisLineweightConfigWord(uint32_t style0, uint32_t style1, uint32_t style2);
// One byte a fading type (0, 1, 2): 255 - percentage * 255 / 100, in integer arithmetic; percentages outside 0 to
// 100 are taken at the nearer end.
uint32_t kvTrVisFadingWord(const std::array<int32_t, 3>& intensityPercent);
// Whether the receiver marks fading type k (0 to 2) active: its byte is below 255.
constexpr bool kvTrVisFadingActive(uint32_t fadingWord, int type) { return ((fadingWord >> (8 * type)) & 0xFF) < 255; }
// The five render-mode bytes of a view's render mode 0 to 6; any other mode gives five zeros.
std::array<uint8_t, 5> kvTrVisRenderModeBytes(int32_t renderMode);
