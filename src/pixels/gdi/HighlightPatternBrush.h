// The 8 x 8 pattern brush that highlighted fills and highlighted text are painted with: a sparse lattice of the
// background colour's pixels over the draw colour.
#pragma once

#include <windows.h>

// A new brush owned by the caller: pixel c of row r (rows bottom-up) is `background` where bit c of the row's mask
// (0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55) is set and `draw` elsewhere. Colours are COLORREF words.
HBRUSH createHighlightPatternBrush(COLORREF draw, COLORREF background);
