// The host's user-interface language as a small code, and the colour a database entity is drawn in, resolved
// through its layer. Colours are 0x00BBGGRR, red in the low byte.
#pragma once

#include <cstdint>
#include <span>

#include "util/KvHostLanguage.h"

class KvDbEntity;
class KvDbViewport;
class KvGsViewImpl;

// The entity's colour: by layer (or index 256) through its layer, per viewport when a view is given; a colour index
// through the table; a true colour as it stands. Everything else, and an index the table does not hold, is the
// table's entry 7. Throws KvError_NotThatKindOfClass when the entity's layer is no layer.
uint32_t resolveEntityColor(const KvDbEntity& entity, std::span<const uint32_t> table, const KvGsViewImpl* view);

// The colour of a viewport's non-rectangular clip entity when its clipping is on and that entity opens; otherwise
// the viewport's own colour. Throws KvError_NotThatKindOfClass when the clip object is no entity.
uint32_t resolveClipEntityColor(const KvDbViewport& viewport, std::span<const uint32_t> table,
                                const KvGsViewImpl* view);
