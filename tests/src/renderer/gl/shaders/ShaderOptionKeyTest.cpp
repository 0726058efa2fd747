// The shader option key: the name tables, the variable values with their update rules, equality and hashing, and
// the readable dump a failed compile prints.
#include <gmock/gmock.h>

#include <bit>
#include <cstring>
#include <string>

#include "renderer/gl/shaders/KvTrVisScOptionKey.h"

namespace {

uint32_t id(KvTrVisScVariable variable) { return static_cast<uint32_t>(variable); }

// Takes plain bit numbers instead of option enumerators, so a test can also set bit 127, which has
// no name.
KvTrVisScOptionBits bits(std::initializer_list<uint32_t> set) {
  KvTrVisScOptionBits b;
  for (uint32_t bit : set)
    b.set(bit);
  return b;
}

TEST(ShaderOptionKey, NamesTheOptionsInBitOrderAndTheVariablesWithTheirDefaults) {
  // Spot checks across each table pin names to their bit numbers. An entry inserted or removed in
  // the middle would shift the later names and break these lines.
  EXPECT_STREQ(kShaderOptionNames[0], "enable430Core");
  EXPECT_STREQ(kShaderOptionNames[64], "desktop");
  EXPECT_STREQ(kShaderOptionNames[119], "highlight");
  EXPECT_STREQ(kShaderOptionNames[126], "drawGPUSelectStyleForDynRow");
  EXPECT_STREQ(kShaderUniformNames[70], "u_OITAccumUnits");
  EXPECT_STREQ(kShaderAttributeNames[5], "a_VertPosition");

  KvTrVisScVariableValues values;
  // Freshly constructed values carry the defaults, which other tests build on, such as two lights
  // giving a loop two passes.
  EXPECT_EQ(values.intValue(id(KvTrVisScVariable::kNumLights)), 2);
  EXPECT_EQ(values.intValue(id(KvTrVisScVariable::kNumPlanes)), 1);
  EXPECT_EQ(values.intValue(id(KvTrVisScVariable::kNumLayers)), 6);
  EXPECT_EQ(values.intValue(id(KvTrVisScVariable::kObjectIDTarget)), 1);
  EXPECT_FLOAT_EQ(values.floatValue(id(KvTrVisScVariable::kBlurMinVal)), 0.1f);
  EXPECT_FLOAT_EQ(values.floatValue(id(KvTrVisScVariable::kBlurPower)), 1.0f);
  EXPECT_EQ(values.intValue(id(KvTrVisScVariable::kBorderPixelCount)), 2);

  EXPECT_EQ(kDefaultShaderOptions, bits({36, 37}));
}

TEST(ShaderOptionKey, AFloatVariableChangesOnlyBeyondBothTolerances) {
  const uint32_t power = id(KvTrVisScVariable::kBlurPower);
  struct Case {
    float stored, wanted;
    bool changes;
  } cases[] = {
      {1.0f, 1.0f, false},          {1.0f, 1.5f, true},   {0.0f, 5e-11f, false},  // within 1e-10 absolute
      {0.0f, 1e-9f, true},                                                        // beyond both
      {1e20f, 1.0000001e20f, true}, {0.0f, -0.0f, false},                         // -0.0 over +0.0 leaves +0.0
  };
  // setRaw plants the stored bits without the tolerance check under test. In the 1e20 row the two
  // floats are neighbours, about 8.8e12 apart, so even one float step must count as a change at
  // that size.
  for (const Case& c : cases) {
    KvTrVisScVariableValues values;
    values.setRaw(power, std::bit_cast<uint32_t>(c.stored));
    EXPECT_EQ(values.setFloat(power, c.wanted), c.changes) << c.stored << " -> " << c.wanted;
    // Bitwise, so that a -0.0 taking the place of +0.0 shows.
    EXPECT_EQ(std::bit_cast<uint32_t>(values.floatValue(power)),
              std::bit_cast<uint32_t>(c.changes ? c.wanted : c.stored));
  }
}

TEST(ShaderOptionKey, IntegerAndTextVariablesChangeOnlyWhenTheyDiffer) {
  KvTrVisScVariableValues values;
  const uint32_t lights = id(KvTrVisScVariable::kNumLights);
  // The default is already 2, so writing 2 reports no change; writing 3 does.
  EXPECT_FALSE(values.setInt(lights, 2));
  EXPECT_TRUE(values.setInt(lights, 3));
  EXPECT_EQ(values.intValue(lights), 3);
  EXPECT_TRUE(values.setText(lights, "abc"));
  EXPECT_FALSE(values.setText(lights, "abc"));
}

TEST(ShaderOptionKey, MinusZeroAndPlusZeroDifferAsKeysAndHashAlike) {
  const uint32_t minVal = id(KvTrVisScVariable::kBlurMinVal);
  KvTrVisScVariableValues plus;
  KvTrVisScVariableValues minus;
  plus.setRaw(minVal, 0);
  // setRaw is needed here: setFloat with -0.0 over +0.0 would leave +0.0 in place, and the two
  // objects would be equal.
  minus.setRaw(minVal, 0x80000000u);
  EXPECT_NE(plus, minus);
  // Unequal keys may share a hash, but equal keys must not differ in theirs. Code that looks
  // values up by hash must therefore still compare them.
  EXPECT_EQ(plus.hash(), minus.hash());

  KvTrVisScVariableValues other = plus;
  other.setInt(id(KvTrVisScVariable::kNumLights), 5);
  EXPECT_NE(plus.hash(), other.hash());
  // Bit 1 contributes 2 and bit 64 contributes 1, as the lowest bit of a second 64-bit half, so
  // the expected hash is 2 XOR 1 = 3.
  EXPECT_EQ(hashOptionBits(bits({1, 64})), (uint64_t(1) << 1) ^ 1);
}

TEST(ShaderOptionKey, DumpPrintsTheBitTextTheNamesEightALineAndTheUsedVariables) {
  KvTrVisScMaskBits usedLights;
  usedLights.set(id(KvTrVisScVariable::kNumLights));
  KvTrVisScVariableValues current;
  const std::string bitText = optionBitText(bits({0, 64})).str();
  // Character i of the text stands for bit i, counted from the left, and there are 127 characters
  // for bits 0 to 126.
  std::string expectedBits(127, '0');
  expectedBits[0] = expectedBits[64] = '1';
  EXPECT_EQ(bitText, expectedBits);
  // The full dump is two calls joined: the first prints the bits and names, the second the
  // variables and the closing line. Variables outside the mask are left out, so numLights appears
  // alone although the others have values too.
  EXPECT_EQ(dumpOptionBits(KvAnsiString(bitText)).str() + dumpVariableOptions(usedLights, current).str(),
            "Decipher option bits (" + expectedBits +
                "):\n[enable430Core,desktop]\n[value:int:numLights:2]\neof(decipher)\n");

  KvTrVisScMaskBits usedFloat;
  usedFloat.set(id(KvTrVisScVariable::kBlurMinVal));
  // Floats are printed with six decimals in the dump, unlike the eight decimals that templates
  // emit.
  EXPECT_EQ(dumpVariableOptions(usedFloat, current).str(), "[value:float:blurMinVal:0.100000]\neof(decipher)\n");
}

TEST(ShaderOptionKey, DumpBreaksAfterEightNamesAndIgnoresBit127) {
  const std::string none = dumpOptionBits(optionBitText(bits({127}))).str();
  // Bit 127 lies beyond the 127 characters, so it leaves no trace in the text, and without names
  // no bracket line is printed.
  EXPECT_EQ(none, "Decipher option bits (" + std::string(127, '0') + "):\n");
  EXPECT_EQ(dumpVariableOptions({}, KvTrVisScVariableValues()).str(), "eof(decipher)\n");

  // Exactly eight names fill one line and must not be followed by an empty pair of brackets. The
  // ninth name below opens a second line.
  const std::string eight = dumpOptionBits(optionBitText(bits({1, 2, 3, 4, 5, 6, 7, 8}))).str();
  EXPECT_THAT(
      eight, testing::EndsWith("):\n[texture,lighting,opacityMap,bumpMap,environmentMap,tint,cutoutsMap,normalMap]\n"));
  const std::string nine = dumpOptionBits(optionBitText(bits({1, 2, 3, 4, 5, 6, 7, 8, 9}))).str();
  EXPECT_THAT(nine, testing::EndsWith("normalMap]\n[emission]\n"));
}

}  // namespace
