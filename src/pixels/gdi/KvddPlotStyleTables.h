// The plot-style linetype and fill-style definitions that the plot-style GDI render draws with: dash and gap lengths
// in pixels for the linetypes 1..30, and an 8 x 8 one-bit pattern for the pattern fill styles. The module's
// pen-pattern scale (util/KvGsPenPatternScale.h) stretches the dash lengths when the pens are made.
#pragma once

#include <array>
#include <cstdint>
#include <span>

constexpr int32_t kKvddFirstPlotLinetype = 1;
constexpr int32_t kKvddLastPlotLinetype = 30;

// Dash, gap, dash, gap ... lengths in pixels; empty outside 1..30.
std::span<const uint32_t> kvddPlotLinetypeDashes(int32_t lineType);

// Rows of an 8 x 8 one-bit pattern, bit 7 of each word's low byte the leftmost pixel (the layout CreateBitmap takes).
std::array<uint16_t, 8> kvddPlotFillPattern(int32_t fillStyle);
