// Hands out GL texture units so that no two live textures share one, keeps the GL implementation's per-stage
// limits, and calls glActiveTexture only when the unit changes. Units go out lowest first; a released unit is the
// next one handed out.
#pragma once

#include <cstdint>
#include <vector>

#include "renderer/gl/GLFunctions.h"

class KvTrGL2ExtensionsRegistry;
class KvTrVisRenderClient;

// Shader stages whose texture units are counted. kAnyStage counts against the capacity only.
enum class TextureStage : uint32_t {
  kVertex = 0,
  kFragment = 1,
  kGeometry = 2,
  kTessControl = 3,
  kTessEvaluation = 4,
  kCompute = 5,
  kAnyStage = 6,
};

class TextureUnitAllocator {
 public:
  static constexpr int kNoUnit = -1;
  static constexpr int kStageCount = 6;

  TextureUnitAllocator();

  // Reads the GL limits through the holder's context and keeps the sink for exhaustion reports.
  void initLimits(KvTrGL2ExtensionsRegistry* registry, KvTrVisRenderClient* sink);
  // Grows the managed units to count; the capacity never shrinks.
  void setCapacity(int count);
  // A free unit recorded for the stage and texture target, or kNoUnit (reported to the sink when there is one).
  int activateUnit(TextureStage stage, GLenum target);
  // Makes the unit active when it is not, and binds the texture to the unit's recorded target.
  void bindUnitTexture(int unit, GLuint texture);
  // Unbinds the unit's texture and frees the unit.
  void releaseUnit(int unit);

  KvTrRndNoGLContextHolder& holder() { return m_holder; }
  int capacity() const { return m_capacity; }
  uint32_t usedCount() const { return m_usedCount; }
  int stageLimit(TextureStage stage) const { return m_stages[int(stage)].limit; }
  void setStageLimit(TextureStage stage, int limit) { m_stages[int(stage)].limit = limit; }
  int stageUsed(TextureStage stage) const { return m_stages[int(stage)].used; }

 private:
  struct StageUse {
    int limit;
    int used;
  };
  struct UnitRecord {
    uint32_t stage;
    GLenum target;
  };

  bool isUsed(int unit) const { return (m_usedBits[unit / 64] >> (unit % 64)) & 1; }
  [[nodiscard]] int refuse(const char* text);

  KvTrRndNoGLContextHolder m_holder;
  std::vector<uint64_t> m_usedBits;
  int m_freeCursor = 0;
  uint32_t m_usedCount = 0;
  int m_capacity = 0;
  uint32_t m_activeUnit = ~0u;
  StageUse m_stages[kStageCount];
  std::vector<UnitRecord> m_units;
  KvTrVisRenderClient* m_sink = nullptr;
};
