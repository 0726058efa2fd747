// The colour in which a paper-space viewport's border is drawn: its clip entity's colour while it clips by one, else
// its own, resolved through its layer and the palette. The module's colour resolution defines it (module/kernels).
#pragma once

#include <cstdint>
#include <span>

class KvDbViewport;
class KvGsViewImpl;

uint32_t kvgsViewportBorderColor(const KvDbViewport& viewport, std::span<const uint32_t> palette,
                                 const KvGsViewImpl* view);
