// The texture factory and the utilities that prepare textures for upload: making a texture over a caller's
// buffer, copying and converting pixels between formats, nearest-neighbour resampling, resizing, cropping,
// cloning, fitting into a size limit and assembling a panorama from six cube faces. Every texture handed out
// carries one reference for the caller; an allocation that fails throws KvError (out of memory).
#pragma once

#include <cstdint>

#include "renderer/rendition/KvTrVisTexture.h"

// A texture of the format with the size and row alignment; over the caller's buffer (which stays the caller's)
// or with a fresh owned buffer of undefined contents. Null for an id of 30 or more.
KvTrVisTexturePtr createTextureForFormat(uint32_t format, uint32_t width, uint32_t height, uint8_t* callerData,
                                         uint32_t rowAlignment);
// As the factory over the caller's buffer; unless keepReference is set, the pixels are copied at once, so that
// the caller may free its buffer.
KvTrVisTexturePtr createTextureFromData(uint32_t format, uint32_t width, uint32_t height, uint32_t rowAlignment,
                                        uint8_t* callerData, bool keepReference);

// Converts every pixel from the source's range to the target's. The two must be of one size: a mismatch throws
// KvError (invalid input) and changes nothing.
void copyTextureColors(KvTrVisTexture& target, const KvTrVisTexture& source);
// The source itself for its own format, null for the palette format from a texture that is no palette texture,
// otherwise a converted copy.
KvTrVisTexturePtr convertTextureFormat(uint32_t format, const KvTrVisTexture* source);
// Nearest-neighbour resampling of the whole source onto the whole target; false when either is null.
bool resampleTextureNearest(const KvTrVisTexture* source, KvTrVisTexture* target);
KvTrVisTexturePtr resizeTexture(uint32_t width, uint32_t height, const KvTrVisTexture* source);
// Copies (or, for another size, resamples) the source into the target and answers the target; null when either
// is null, is a palette texture without a palette or has a side of 0.
KvTrVisTexturePtr copyTextureInto(KvTrVisTexture* target, const KvTrVisTexture* source);
// A palette source's clone gets its own copy of the palette.
KvTrVisTexturePtr cloneTexture(const KvTrVisTexture& source);
// Null for a null source, an empty region or one that leaves the source.
KvTrVisTexturePtr copyTextureRegion(const KvTrVisTexture* source, uint32_t x, uint32_t y, uint32_t width,
                                    uint32_t height);
// A latitude-longitude panorama 4 x face width by 2 x face height; six times one texture reads it as an atlas of
// two columns by three rows of faces. Null when the first face is null.
KvTrVisTexturePtr cubeFacesToPanoramaTexture(const KvTrVisTexture* face0, const KvTrVisTexture* face1,
                                             const KvTrVisTexture* face2, const KvTrVisTexture* face3,
                                             const KvTrVisTexture* face4, const KvTrVisTexture* face5);
// Sides become powers of two (rounded up, a side of 0 becomes 1) when asked, then at most the limit; true when
// either side changed.
bool computeFittedTextureSize(uint32_t& fittedWidth, uint32_t& fittedHeight, uint32_t width, uint32_t height,
                              bool powerOfTwo, uint32_t limit);
// The texture itself when it already fits, else a resized copy.
KvTrVisTexturePtr fitTextureToLimits(bool powerOfTwo, const KvTrVisTexture* texture, uint32_t limit);
