// What the three-dimensional records ask of the draw context they play in: the view that owns it, and the host's
// settings for drawing frames and owner-drawn objects (with the values they take when the host gives none).
#pragma once

#include <cstdint>

class KvGiConveyorContext;
class KvGsBaseVectorizeView;

// The vectorize view whose vectorizer is the draw context, or null.
KvGsBaseVectorizeView* kvmfViewOf(const KvGiConveyorContext* context);

// The colour index of frame vertex markers (251), of highlighted frame outlines (34), and the vertex-marker size
// in pixels (the grip size, 5).
uint16_t kvmfVertexMarkerColorIndex();
uint16_t kvmfFrameHighlightColorIndex();
int32_t kvmfVertexMarkerSize();

// The host's owner-draw display setting; kKvMfOwnerDrawHidden hides owner-drawn objects.
inline constexpr int32_t kKvMfOwnerDrawHidden = 3;
int32_t kvmfOwnerDrawDisplay();
