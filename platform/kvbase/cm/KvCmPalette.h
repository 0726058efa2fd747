// The standard 256-entry colour-index palettes, one for dark and one for light backgrounds. Entries are host
// colours 0x00BBGGRR (red in the low byte). The two differ in the foreground entry 7 (white on dark, black on light)
// and in entry 0, which holds the background they suit (black, white); callers put their own background there.
#pragma once

#include <cstdint>

constexpr int kKvCmPaletteSize = 256;

const uint32_t* kvcmDarkPalette();
const uint32_t* kvcmLightPalette();
// The palette for a background colour 0x00BBGGRR (the top byte is ignored): dark when each of red, green and blue is
// below 0x80, light otherwise. Never null.
const uint32_t* kvcmDispPalette(uint32_t background);
// The index of the entry nearest to the colour 0x00BBGGRR (squared distance in red, green and blue; the lowest index
// on a tie), searching entries 1 to count - 1: entry 0 is the background and no colour of its own. A null palette
// means the dark one; a count below 2 answers 0.
uint16_t kvcmLookupColorIndex(uint32_t color, const uint32_t* palette, int count = kKvCmPaletteSize);
