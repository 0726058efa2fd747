// Layout qualifiers of GLSL text older than version 140: which texts are changed, how each list is commented out,
// what its entries hold, the syntax errors, and what applying an entry asks of the registry.
#include <gmock/gmock.h>

#include "RecordingGL.h"
#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"
#include "renderer/gl/ShaderLayoutQualifiers.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes an entry as one line that a table can hold, such as "max_vertices=6 out []" or
// "location=0 in [vec4 a_VertPosition]". The value and its equals sign are left out when the
// qualifier has none.
std::string entryText(const LayoutEntry& entry) {
  static const char* const kStorage[] = {"-", "in", "out"};
  // The storage runs from -1, for neither in nor out, to 1, so adding 1 gives an index from 0 to 2
  // into kStorage.
  return std::string(entry.qualifier->name) + (entry.value.empty() ? "" : "=" + entry.value) + " " +
         kStorage[int(entry.storage) + 1] + " [" + entry.declaration + "]";
}

std::vector<std::string> entryTexts(const std::vector<LayoutEntry>& entries) {
  std::vector<std::string> texts;
  for (const LayoutEntry& entry : entries)
    texts.push_back(entryText(entry));
  return texts;
}

// One parse: the text given, the same text after the parser has edited it in place, and the
// entries in the form of entryText.
struct LayoutCase {
  const char* text;
  const char* changed;
  std::vector<std::string> entries;
};

TEST(ShaderLayout, OldTextHasItsQualifierListsCommentedOut) {
  // A comment takes in the semicolon when nothing is declared after in or out, and otherwise ends
  // just before the declaration, which must stay for the compiler. Values are worked out from left
  // to right without precedence, so 4 - 1 * 2 is (4 - 1) * 2 = 6. A list gives one entry per
  // qualifier, and the declaration text of an entry runs to the first semicolon, even inside a
  // block.
  const LayoutCase cases[] = {
      {"#version 120\nlayout(triangles) in;\n", "#version 120\n/*layout(triangles) in;*/\n", {"triangles in []"}},
      {"#version 120\nlayout (lines_adjacency)  in ;\n",
       "#version 120\n/*layout (lines_adjacency)  in ;*/\n",
       {"lines_adjacency in []"}},
      {"#version 120\nlayout(triangle_strip, max_vertices = 2 * 3) out;\n",
       "#version 120\n/*layout(triangle_strip, max_vertices = 2 * 3) out;*/\n",
       {"triangle_strip out []", "max_vertices=6 out []"}},
      {"#version 120\nlayout(max_vertices = 4 - 1 * 2) out;",
       "#version 120\n/*layout(max_vertices = 4 - 1 * 2) out;*/",
       {"max_vertices=6 out []"}},
      {"#version 120\nlayout(location = 0) in vec4 a_VertPosition;\n",
       "#version 120\n/*layout(location = 0) in */vec4 a_VertPosition;\n",
       {"location=0 in [vec4 a_VertPosition]"}},
      {"#version 130\nlayout(std140) uniform Block { vec4 v; };",
       "#version 130\n/*layout(std140) */uniform Block { vec4 v; };",
       {"std140 - [uniform Block { vec4 v]"}},
      {"#version 120\nlayout(points) in;\nlayout(points, max_vertices = 1) out;\n",
       "#version 120\n/*layout(points) in;*/\n/*layout(points, max_vertices = 1) out;*/\n",
       {"points in []", "points out []", "max_vertices=1 out []"}},
  };
  for (const LayoutCase& c : cases) {
    std::string text = c.text;
    std::vector<LayoutEntry> entries;
    EXPECT_TRUE(parseShaderLayout(text, entries)) << c.text;
    EXPECT_EQ(text, c.changed);
    EXPECT_EQ(entryTexts(entries), c.entries) << c.text;
  }
}

TEST(ShaderLayout, TextOf140AndLaterOrWithoutAVersionStaysAsItIs) {
  // The bogus qualifier in the version 430 text raises no error, which shows that the lists of
  // newer texts are not read at all. A version line without a number counts as no version.
  for (const char* source : {"#version 150\nlayout(triangles) in;\n", "#version 430 core\nlayout(bogus) in;\n",
                             "layout(triangles) in;\n", "#version\nlayout(triangles) in;\n"}) {
    std::string text = source;
    std::vector<LayoutEntry> entries;
    EXPECT_TRUE(parseShaderLayout(text, entries));
    EXPECT_EQ(text, source);
    EXPECT_THAT(entries, IsEmpty());
  }
  // The version line need not come first, and the profile word after the number is ignored.
  EXPECT_EQ(shaderTextVersion("// header\n#version 310 es\n"), 310);
}

TEST(ShaderLayout, SyntaxErrorsKeepTheListsBeforeThem) {
  const char* const errors[] = {
      "layout(bogus) in;",
      "layout triangles) in;",
      "layout(max_vertices) out;",
      "layout(max_vertices = ) out;",
      "layout(max_vertices = 6 / 0) out;",
      "layout(triangles in;",
      "layout(triangles) in vec4 a",
      "layout(triangles) 4;",
  };
  // Each faulty list follows a good one, so the loop can check that a failed parse returns false
  // but keeps the entry and the edit made before the fault.
  for (const char* error : errors) {
    std::string text = std::string("#version 120\nlayout(points) in;\n") + error;
    std::vector<LayoutEntry> entries;
    EXPECT_FALSE(parseShaderLayout(text, entries)) << error;
    EXPECT_THAT(entryTexts(entries), ElementsAre("points in []")) << error;
    // The first 35 characters are the version line with its line break, 13, and the good list with
    // its comment signs, 22.
    EXPECT_EQ(text.substr(0, 35), "#version 120\n/*layout(points) in;*/") << error;
  }
}

// Takes the place of the real registry: program parameters are written down as text instead of
// going to GL, so no context is needed and the base class gets a null one.
class ParameterRecordingRegistry : public KvTrGL2ExtensionsRegistry {
 public:
  ParameterRecordingRegistry() : KvTrGL2ExtensionsRegistry(nullptr) {}
  std::vector<std::string> calls;
  void callProgramParameteri(GLuint program, GLenum name, GLint value) override {
    calls.push_back(recording_gl::joinArgs(program, name, value));
  }
};

TEST(ShaderLayout, GeometryEntriesBecomeProgramParameters) {
  std::string text = "#version 120\nlayout(lines_adjacency) in;\nlayout(line_strip, max_vertices = 2 * 3) out;\n";
  std::vector<LayoutEntry> entries;
  ASSERT_TRUE(parseShaderLayout(text, entries));
  ParameterRecordingRegistry registry;
  for (const LayoutEntry& entry : entries)
    EXPECT_TRUE(applyLayoutEntry(entry, 5, &registry));
  // Entries are applied in source order to program 5: lines_adjacency gives the value 10,
  // line_strip gives 3, and max_vertices passes its computed 6 through.
  EXPECT_THAT(registry.calls, ElementsAre("5, 36315, 10", "5, 36316, 3", "5, 36314, 6"));

  std::string located = "#version 120\nlayout(location = 1) in vec2 a_TexCoord;\n";
  // The vector is emptied first so that entries[0] below belongs to the text parsed next.
  entries.clear();
  ASSERT_TRUE(parseShaderLayout(located, entries));
  EXPECT_FALSE(applyLayoutEntry(entries[0], 5, &registry)) << "no parameter places an attribute";
  EXPECT_FALSE(applyLayoutEntry(entries[0], 5, nullptr));
  entries.clear();
  // The parser edits its argument, so the new text is assigned to a variable and that variable is
  // passed.
  ASSERT_TRUE(parseShaderLayout(text = "#version 120\nlayout(points) in;", entries));
  EXPECT_FALSE(applyLayoutEntry(entries[0], 5, nullptr)) << "without a registry nothing applies";
}

}  // namespace
