// The display width in pixels of the 24 standard line weights for a display scale, and how a view is told to show
// line weights by that table or to draw every line with the thinnest pen.
#pragma once

#include <cstdint>
#include <vector>

class KvGsView;

constexpr int kStandardLineweights = 24;

// Entries 0 to 7 are round(2s), then 6s, 6s, 8s, 10s, 10s, 12s, 14s, 16s, 18s, 20s, 20s, 24s, 26s, 28s, 30s, 30s;
// halves round up.
std::vector<uint8_t> buildLineweightTable(double scale);

// show: the view maps line weights through the table for scale; otherwise every line is one pixel wide.
void setViewLineweightDisplay(KvGsView& view, bool show, double scale);
