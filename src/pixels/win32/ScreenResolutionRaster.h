// Small routines of the shader renderer's screen-resolution raster-image path: the attribute bounds where a
// segment crosses the edges of an image parallelogram, a 3 x 3 inverse with a singular fallback, and a scope guard
// that puts one render-state bit back.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGePoint2d.h"

// For each edge i of the parallelogram (corner i to corner i + 1) that the segment crosses within the global
// tolerance, the attributes interpolated at the crossing widen the bounds: odd edges widen component 0 with a, even
// edges component 1 with b.
void imageEdgeCrossingBounds(const KvGePoint2d corners[4], double minBounds[2], double maxBounds[2], double startX,
                             double startY, double startA, double startB, double endX, double endY, double endA,
                             double endB);

// Replaces the row-major 3 x 3 matrix by its inverse; a matrix whose determinant lies within the threshold of zero
// (either sign) cannot be inverted and is transposed instead.
void invertMatrix3f(float matrix[9], float threshold);

// While armed, puts the render-state bit back to the value it had at construction when it was changed, marking the
// state dirty.
class RenderStateBitGuard {
 public:
  static constexpr uint32_t kGuardedBit = 1u << 23;
  static constexpr uint32_t kDirtyFlag = 1u << 3;

  RenderStateBitGuard(uint32_t& state, uint32_t& dirtyFlags)
      : m_state(state), m_dirtyFlags(dirtyFlags), m_saved(state & kGuardedBit) {}
  ~RenderStateBitGuard() {
    if (m_armed && (m_state & kGuardedBit) != m_saved) {
      m_state = (m_state & ~kGuardedBit) | m_saved;
      m_dirtyFlags |= kDirtyFlag;
    }
  }
  RenderStateBitGuard(const RenderStateBitGuard&) = delete;
  RenderStateBitGuard& operator=(const RenderStateBitGuard&) = delete;

  void arm(bool on = true) { m_armed = on; }

 private:
  uint32_t& m_state;
  uint32_t& m_dirtyFlags;
  uint32_t m_saved;
  bool m_armed = false;
};
