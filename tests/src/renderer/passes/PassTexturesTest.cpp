// The stipple pattern of a pass: its unit, taken once and kept, its uniforms, and a pass without a free unit.
#include <gmock/gmock.h>

#include <array>
#include <string>
#include <vector>

#include "renderer/gl/TextureUnitAllocator.h"
#include "renderer/passes/KvTrRndPassTextures.h"
#include "src/renderer/gl/RecordingGL.h"

namespace {

// Records what bindPassTextures asks for and writes, in order, so that the tests can compare whole
// sequences.
class Host : public KvTrRndPassTextureHost {
 public:
  // The size packs 32 into the low 16 bits and 8 into the high 16; both come back as the first two
  // components of kStippleSize.
  GLuint patternTexture(uint32_t group, uint32_t index, uint32_t* packedSize) override {
    asked.push_back(std::to_string(group) + "/" + std::to_string(index));
    *packedSize = 32u | (8u << 16);
    // The index stays visible in the texture name, so the glBindTexture calls show which pattern
    // was bound: index 9 gives 79.
    return 70 + index;
  }
  void setUniformInt(KvTrVisScUniform uniform, int32_t value) override {
    ints.push_back({static_cast<uint32_t>(uniform), value});
  }
  void setUniformVec4(KvTrVisScUniform uniform, const float (&value)[4]) override {
    EXPECT_EQ(uniform, KvTrVisScUniform::kStippleSize);
    vectors.push_back({value[0], value[1], value[2], value[3]});
  }
  std::vector<std::string> asked;
  std::vector<std::pair<uint32_t, int32_t>> ints;
  std::vector<std::array<float, 4>> vectors;
};

TEST(PassTextures, TheStipplePatternKeepsTheUnitItTookFirst) {
  RecordingContext gl;
  TextureUnitAllocator units;
  units.holder().setContext(&gl);
  Host host;
  KvTrRndStippleBinding binding;
  units.activateUnit(TextureStage::kFragment, kvgl::kTexture2D);  // unit 0 is someone else's

  ASSERT_TRUE(bindPassTextures(units, host, binding, 1));
  EXPECT_EQ(binding.unit, 1);
  // The state holds the pattern index above the low byte: 0x1F01 is index 31 with value 1, asked
  // for as "0/31" and bound as texture 101.
  EXPECT_EQ(binding.state, 0x1F01);
  ASSERT_TRUE(bindPassTextures(units, host, binding, 2));
  EXPECT_EQ(binding.unit, 1);
  EXPECT_EQ(binding.state, 0x0902);
  ASSERT_TRUE(bindPassTextures(units, host, binding, 5));
  EXPECT_EQ(binding.state, 5);

  EXPECT_THAT(host.asked, testing::ElementsAre("0/31", "1/9", "1/0"));
  EXPECT_THAT(gl.callsOf("glBindTexture"),
              testing::ElementsAre("glBindTexture(3553, 101)", "glBindTexture(3553, 79)", "glBindTexture(3553, 70)"));
  const uint32_t unitId = static_cast<uint32_t>(KvTrVisScUniform::kStippleUnit);
  // Each call writes the same unit, 1, and how often it is written is left open.
  EXPECT_THAT(host.ints, testing::Each(testing::Pair(unitId, 1)));
  // The last two components are 1, 0 for the pattern from group 0 and 0, 1 for those from group 1.
  EXPECT_THAT(host.vectors, testing::ElementsAre(std::array<float, 4>{32, 8, 1, 0}, std::array<float, 4>{32, 8, 0, 1},
                                                 std::array<float, 4>{32, 8, 0, 1}));
}

TEST(PassTextures, WithoutAFreeUnitNothingIsBoundAndTheStippleStaysOff) {
  RecordingContext gl;
  TextureUnitAllocator units;
  units.holder().setContext(&gl);
  // A limit of zero leaves the fragment stage no unit to hand out, so the call must give up before
  // it touches the host's uniforms or the GL.
  units.setStageLimit(TextureStage::kFragment, 0);
  Host host;
  KvTrRndStippleBinding binding;
  EXPECT_FALSE(bindPassTextures(units, host, binding, 1));
  EXPECT_EQ(binding.unit, TextureUnitAllocator::kNoUnit);
  EXPECT_EQ(binding.state, 0);
  EXPECT_TRUE(gl.callsOf("glBindTexture").empty());
  EXPECT_TRUE(host.ints.empty());
  EXPECT_TRUE(host.vectors.empty());
}

}  // namespace
