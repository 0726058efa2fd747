// Stores one pixel value into a run of consecutive pixels: the fill under the copy-mode spans, the clear of a frame
// and the device's rectangle fills.
#pragma once

#include <cstddef>
#include <cstdint>

// The plain form: one store a pixel.
void kvddFillPixelsPlain(uint32_t* first, size_t count, uint32_t pixel);

// Runs of 32 pixels or more go to the processor's string store, which writes whole cache lines without reading them
// first: a frame clears several times faster than through one store a pixel, and stays in the caches for the
// drawing that follows. Shorter runs, where the string store's start-up would cost more than it saves, take the
// plain form. Both leave the same pixels.
void kvddFillPixels(uint32_t* first, size_t count, uint32_t pixel);
