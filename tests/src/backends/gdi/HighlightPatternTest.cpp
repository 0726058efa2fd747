#include "pixels/gdi/HighlightPatternBrush.h"

#include <gtest/gtest.h>

#include "gdi/DibCanvas.h"

TEST(HighlightPattern, LatticeOfBackgroundPixelsOverTheDrawColour) {
  constexpr COLORREF kDraw = RGB(200, 10, 30);
  constexpr COLORREF kBackground = RGB(1, 2, 250);
  for (bool topDown : {true, false}) {
    DibCanvas canvas(16, 8, topDown);
    HBRUSH brush = createHighlightPatternBrush(kDraw, kBackground);
    const RECT all = {0, 0, 16, 8};
    FillRect(canvas.dc(), &all, brush);
    DeleteObject(brush);
    // The pattern's rows are stored bottom-up: its row 0 (mask 0x88, columns 3 and 7) is the bottom row on screen.
    EXPECT_EQ(canvas.picture({{kDraw, '#'}, {kBackground, '.'}}),
              rows({".#.#.#.#.#.#.#.#", "#.###.###.###.##", ".#.#.#.#.#.#.#.#", "###.###.###.###.", ".#.#.#.#.#.#.#.#",
                    "#.###.###.###.##", ".#.#.#.#.#.#.#.#", "###.###.###.###."}))
        << (topDown ? "top-down" : "bottom-up");
  }
}
