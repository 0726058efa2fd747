// The one list of the rendition interface's operations, in slot order. Each row gives the result, the name, the
// parameter list, the argument list that forwards them, the resource kind under which the multithreaded wrapper
// serialises the call (kNone: forwarded without a lock) and the neutral answer of the default rendition.
//
// The interface, the default rendition, the redirecting rendition, the multithreaded wrapper and the tests' recording
// rendition are all written from this list, so that an operation is added in one place and every rendition agrees on
// it. The last operation, gpuSelect, is declared apart: it is the only one with a default body in the interface.
#pragma once

#include "renderer/rendition/KvTrVisRenditionTypes.h"

// Expands the caller's macro OP once for each rendition operation, so that one list can yield
// declarations, default bodies, forwarding calls or recorded calls, depending on what OP does with
// its six arguments. The rows run from the update bracket through the device, overlays, viewports
// and resources to device-wide state, and they hold no state or logic of their own. Rows that
// change a viewport, overlay or resource name a lock kind, while those that return a value all
// carry kNone. The expansion follows row order, so moving a row moves every declaration generated
// after it.
#define KV_TR_VIS_RENDITION_OPERATIONS(OP)                                                                             \
  /* The update bracket and the queries that the device asks outside the resource kinds. */                            \
  OP(void, beginUpdate, (KvTrVisRenderClient * client), (client), kNone, )                                             \
  OP(void, endUpdate, (KvTrVisRenderClient * client, bool render), (client, render), kNone, )                          \
  OP(bool, hasPendingError, (), (), kNone, false)                                                                      \
  OP(uint32_t, capabilities, (uint32_t mask), (mask), kNone, 0)                                                        \
  OP(void, setOverlayInvalidRects, (KvTrVisId overlay, std::span<const KvGsDCRect> rects, bool invalid),               \
     (overlay, rects, invalid), kNone, )                                                                               \
  OP(void, readPixels, (void* destination, int32_t x, int32_t y, uint32_t width, uint32_t height),                     \
     (destination, x, y, width, height), kNone, )                                                                      \
  OP(KvTrLocalRenditionHostInterface*, localRendition, (), (), kNone, nullptr)                                         \
  OP(uint32_t, lockDescriptor, (uint32_t kind), (kind), kNone, 0)                                                      \
  OP(KvTrVisRenditionInfo&, renditionInfo, (KvTrVisRenditionInfo & info), (info), kNone, info)                         \
  /* Device. */                                                                                                        \
  OP(void, setDeviceInfo, (const KvTrVisDeviceInfo& info), (info), kDeviceInfo, )                                      \
  OP(void, refreshDevice, (), (), kDeviceInfo, )                                                                       \
  /* Overlays. */                                                                                                      \
  OP(void, addOverlay, (KvTrVisId overlay, const KvTrVisOverlayDef& def), (overlay, def), kOverlays, )                 \
  OP(void, removeOverlay, (KvTrVisId overlay), (overlay), kOverlays, )                                                 \
  OP(void, setOverlayEnabled, (KvTrVisId overlay, bool enabled), (overlay, enabled), kOverlayProps, )                  \
  OP(void, setOverlayRenderOrder, (KvTrVisId overlay, int16_t order), (overlay, order), kOverlayProps, )               \
  /* Viewports and their properties. */                                                                                \
  OP(void, addViewport, (KvTrVisId viewport, const KvTrVisViewportDef& def), (viewport, def), kViewports, )            \
  OP(void, insertViewport, (KvTrVisId viewport, int32_t index, const KvTrVisViewportDef& def), (viewport, index, def), \
     kViewports, )                                                                                                     \
  OP(void, removeViewport, (KvTrVisId viewport), (viewport), kViewports, )                                             \
  OP(void, setViewportVisible, (KvTrVisId viewport, bool visible), (viewport, visible), kViewportProps, )              \
  OP(void, setViewportViewParams, (KvTrVisId viewport, const KvTrVisViewParams& params), (viewport, params),           \
     kViewportProps, )                                                                                                 \
  OP(void, setViewportLineweightConfig, (KvTrVisId viewport, uint32_t config), (viewport, config), kViewportProps, )   \
  OP(void, setViewportFading, (KvTrVisId viewport, uint32_t fading), (viewport, fading), kViewportProps, )             \
  OP(void, setViewportLineweights, (KvTrVisId viewport, const KvTrVisLineweights& lineweights),                        \
     (viewport, lineweights), kViewportProps, )                                                                        \
  OP(void, setViewportVisualStyle, (KvTrVisId viewport, const KvTrVisViewportVisualStyle& style), (viewport, style),   \
     kViewportProps, )                                                                                                 \
  OP(void, setViewportInfo, (KvTrVisId viewport, const KvTrVisViewportInfo& info, bool state0, bool state1),           \
     (viewport, info, state0, state1), kViewportProps, )                                                               \
  OP(void, setViewportFlags, (KvTrVisId viewport, uint16_t flags), (viewport, flags), kViewportProps, )                \
  OP(void, setViewportFloat4, (KvTrVisId viewport, const std::array<float, 4>& values), (viewport, values),            \
     kViewportProps, )                                                                                                 \
  OP(void, setViewportLights, (KvTrVisId viewport, bool enabled, std::span<const KvTrVisLightDef> lights),             \
     (viewport, enabled, lights), kViewportProps, )                                                                    \
  /* The light joins the viewport's lights; "initial" is a description in its initial state (all zero, colour */       \
  /* (0, 0, 0, 1)). */                                                                                                 \
  OP(void, addViewportLight, (KvTrVisId viewport, KvTrVisId light, uint32_t reserved, const KvTrVisLightDef& initial), \
     (viewport, light, reserved, initial), kViewportProps, )                                                           \
  OP(void, removeViewportLight, (KvTrVisId viewport, KvTrVisId light), (viewport, light), kViewportProps, )            \
  /* Per-viewport overlay state. A false "overridden" (params may then be null) removes the override. */               \
  OP(void, setViewportOverlayViewParams,                                                                               \
     (KvTrVisId viewport, KvTrVisId overlay, bool overridden, const KvTrVisViewParams* params),                        \
     (viewport, overlay, overridden, params), kViewportOverlayParams, )                                                \
  OP(void, editViewportOverlayList,                                                                                    \
     (KvTrVisId viewport, KvTrVisId overlay, uint32_t first, int32_t removed, std::span<const uint64_t> inserted),     \
     (viewport, overlay, first, removed, inserted), kViewportOverlayLists, )                                           \
  /* The rendition keeps the span's storage, which stays the caller's, until it is replaced or removed. */             \
  OP(void, setViewportOverlayList, (KvTrVisId viewport, KvTrVisId overlay, std::span<const uint64_t> entries),         \
     (viewport, overlay, entries), kViewportOverlayLists, )                                                            \
  OP(void, refreshViewportOverlay, (KvTrVisId viewport, KvTrVisId overlay, const KvGsView* partner),                   \
     (viewport, overlay, partner), kViewportOverlayLists, )                                                            \
  /* Resources. */                                                                                                     \
  OP(void, addLight, (KvTrVisId light, const KvTrVisLightDef& def), (light, def), kLights, )                           \
  OP(void, modifyLight, (KvTrVisId light, uint32_t changedParts, const KvTrVisLightDef& def),                          \
     (light, changedParts, def), kLights, )                                                                            \
  OP(void, removeLight, (KvTrVisId light), (light), kLights, )                                                         \
  OP(void, addTexture, (KvTrVisId texture, const KvTrVisTextureDef& def), (texture, def), kTextures, )                 \
  OP(void, removeTexture, (KvTrVisId texture), (texture), kTextures, )                                                 \
  OP(void, modifyTexture, (KvTrVisId texture, uint32_t flags), (texture, flags), kTextureFlags, )                      \
  OP(void, addRasterImage, (KvTrVisId image, const KvTrVisRasterImageDef& def), (image, def), kRasterImages, )         \
  OP(void, removeRasterImage, (KvTrVisId image), (image), kRasterImages, )                                             \
  OP(void, addMaterial, (KvTrVisId material, const KvTrVisMaterialDef& def), (material, def), kMaterials, )            \
  OP(void, removeMaterial, (KvTrVisId material), (material), kMaterials, )                                             \
  OP(void, addVisualStyle, (KvTrVisId style, const KvTrVisVisualStyle& def), (style, def), kVisualStyles, )            \
  OP(void, modifyVisualStyle, (KvTrVisId style, const KvTrVisVisualStyle& def), (style, def), kVisualStyleModify, )    \
  OP(void, removeVisualStyle, (KvTrVisId style), (style), kVisualStyles, )                                             \
  OP(void, addLayer, (KvTrVisId layer, const KvTrVisLayerDef& def), (layer, def), kLayers, )                           \
  OP(void, removeLayer, (KvTrVisId layer), (layer), kLayers, )                                                         \
  OP(void, setLayerVisible, (KvTrVisId layer, bool visible), (layer, visible), kLayerProps, )                          \
  OP(void, setLayerFlag1, (KvTrVisId layer, bool on), (layer, on), kLayerProps, )                                      \
  OP(void, setLayerAttribWord, (KvTrVisId layer, uint32_t word), (layer, word), kLayerProps, )                         \
  OP(void, setLayerColor, (KvTrVisId layer, uint32_t color), (layer, color), kLayerProps, )                            \
  OP(void, setLayerAlpha, (KvTrVisId layer, uint8_t alpha), (layer, alpha), kLayerProps, )                             \
  OP(void, setLayerViewportOverride,                                                                                   \
     (KvTrVisId layer, KvTrVisId viewport, bool set, const KvTrVisLayerOverride* values),                              \
     (layer, viewport, set, values), kLayerProps, )                                                                    \
  /* Device-wide state, called from the update thread. */                                                              \
  OP(void, setPalette, (std::span<const uint32_t> colors), (colors), kNone, )                                          \
  OP(void, drawTrackingSplitter, (const KvGsDCRect& first, const KvGsDCRect& second, uint32_t color, bool on),         \
     (first, second, color, on), kNone, )                                                                              \
  OP(void, drawTrackingSplitter, (const KvGsDCRect& rect, uint32_t color, bool on), (rect, color, on), kNone, )        \
  OP(void, resetBorderInfo, (), (), kNone, )                                                                           \
  OP(void, addViewportBorderInfo, (const KvGsView& view), (view), kNone, )                                             \
  OP(void, displayTransientDrawables, (bool display), (display), kNone, )                                              \
  OP(void, setSplitterTracking, (bool on), (on), kNone, )                                                              \
  OP(void, setTransientsHidden, (bool hidden), (hidden), kNone, )                                                      \
  OP(bool, isTransientsHidden, (), (), kNone, false)                                                                   \
  OP(void, setCompareDrawBorder, (bool on), (on), kNone, )                                                             \
  OP(void, setRtpanCenter, (const KvGsDCPoint& center), (center), kNone, )                                             \
  OP(KvGsDCPoint, rtpanCenter, (), (), kNone, kKvTrVisPanUnset)                                                        \
  OP(void, setRtpanTo, (const KvGsDCPoint& to), (to), kNone, )                                                         \
  OP(KvGsDCPoint, rtpanTo, (), (), kNone, kKvTrVisPanUnset)                                                            \
  OP(uint32_t, pixelScale, (), (), kNone, 1)                                                                           \
  /* The offset of the output in pixels while the window device renders at a scale. */                                 \
  OP(KvGsDCPoint, outputOffset, (), (), kNone, (KvGsDCPoint{0, 0}))                                                    \
  OP(void, setRtJigCenter, (const KvGePoint3d& center), (center), kNone, )                                             \
  OP(KvGePoint3d, rtJigCenter, (), (), kNone, kvTrVisJigUnset())                                                       \
  OP(void, setRtJigTo, (const KvGePoint3d& to), (to), kNone, )                                                         \
  OP(KvGePoint3d, rtJigTo, (), (), kNone, kvTrVisJigUnset())                                                           \
  OP(void, beginDirectRender, (void* argument), (argument), kNone, )                                                   \
  OP(void, endDirectRender, (), (), kNone, )                                                                           \
  OP(void, invokeDirectRender, (void* argument, KvTrVisDirectRenderCallback callback), (argument, callback), kNone, )  \
  OP(void, releaseObjectPoolXBO, (), (), kNone, )                                                                      \
  OP(KvTrVisMaterialStorage*, materialStorage, (), (), kNone, nullptr)                                                 \
  OP(void, setDisplayVariable, (int32_t index, uint32_t value), (index, value), kNone, )                               \
  /* Copies all fourteen values when the span holds at least fourteen, else nothing. */                                \
  OP(void, getDisplayVariables, (std::span<uint32_t> values), (values), kNone, )                                       \
  /* True when the span holds at least fourteen values and all fourteen equal the stored ones. */                      \
  OP(bool, compareDisplayVariables, (std::span<const uint32_t> values), (values), kNone, true)                         \
  OP(void, setDisplaySnapshot, (bool on, bool keep), (on, keep), kNone, )
