// The shader runtime's compile and link steps over shader-object entry points that the test answers: which objects
// are made and attached, the locations and lists a linked program keeps, and the words of each failure.
#include <gmock/gmock.h>

#include <map>

#include "FakeRenderClient.h"
#include "OneStageTemplates.h"
#include "renderer/gl/GLEntryPoints.h"
#include "renderer/gl/KvTrGL2ScShadersRuntime.h"
#include "renderer/gl/KvTrGL2ShaderState.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

using A = KvTrVisScAttribute;
using U = KvTrVisScUniform;

// The fake status queries compare against these OpenGL enum values, and a query for a different
// name is answered with 0.
constexpr GLenum kCompileStatus = 0x8B81;
constexpr GLenum kLinkStatus = 0x8B82;
constexpr GLenum kInfoLogLength = 0x8B84;

// What the fake driver answers, and what it was asked.
struct FakeDriver {
  bool compiles = true;
  bool links = true;
  std::string compileLog;
  std::string linkLog;
  // A name absent from this map gets -1, as GL answers for a name that the linked program does not
  // use.
  std::map<std::string, GLint> locations;  // attribute and uniform names the linked program keeps
  std::vector<std::string> calls;
  // Shaders and programs draw their names from this one counter. With a single stage the shader is
  // 1 and the program 2, and the expected call strings rely on that.
  GLuint next = 1;
};
// GL entry points are plain functions without a user pointer, so the fakes reach the fixture's
// driver through this global. It is set in SetUp and null again after TearDown, and a recording
// fake must not run outside that span.
FakeDriver* g_driver = nullptr;

void record(const std::string& call) { g_driver->calls.push_back(call); }
// The log goes in as an argument and not as the format, so a percent sign in it is harmless.
// Output is cut to size, terminator included.
void answerLog(const std::string& log, GLsizei size, char* out) { std::snprintf(out, size_t(size), "%s", log.c_str()); }

GLuint createShader(GLenum type) {
  record("createShader " + std::to_string(type));
  return g_driver->next++;
}
// Source, compile and link calls leave no record, so the exact call lists in the tests hold
// creation, attachment, binding and deletion alone.
void shaderSource(GLuint, GLsizei, const char* const*, const GLint*) {}
void compileShader(GLuint) {}
// The log length counts the terminating zero, as in GL: "0:1: bad" has 8 characters and is
// answered with 9. An empty log is answered with 0, which is how the runtime learns that there is
// no text to quote.
void getShaderiv(GLuint, GLenum name, GLint* value) {
  *value = name == kCompileStatus                                    ? GLint(g_driver->compiles)
           : name == kInfoLogLength && !g_driver->compileLog.empty() ? GLint(g_driver->compileLog.size() + 1)
                                                                     : 0;
}
void shaderLog(GLuint, GLsizei size, GLsizei*, char* out) { answerLog(g_driver->compileLog, size, out); }
void deleteShader(GLuint shader) { record("deleteShader " + std::to_string(shader)); }
GLuint createProgram() {
  record("createProgram");
  return g_driver->next++;
}
void attachShader(GLuint program, GLuint shader) {
  record("attach " + std::to_string(program) + " " + std::to_string(shader));
}
void bindAttribLocation(GLuint, GLuint index, const char* name) {
  record("bind " + std::to_string(index) + " " + name);
}
void linkProgram(GLuint) {}
void getProgramiv(GLuint, GLenum name, GLint* value) {
  *value = name == kLinkStatus                                    ? GLint(g_driver->links)
           : name == kInfoLogLength && !g_driver->linkLog.empty() ? GLint(g_driver->linkLog.size() + 1)
                                                                  : 0;
}
void programLog(GLuint, GLsizei size, GLsizei*, char* out) { answerLog(g_driver->linkLog, size, out); }
// Serves attribute and uniform lookups alike, so the one map must hold both kinds of name.
GLint location(GLuint, const char* name) {
  const auto found = g_driver->locations.find(name);
  return found == g_driver->locations.end() ? -1 : found->second;
}
void deleteProgram(GLuint program) { record("deleteProgram " + std::to_string(program)); }

// The order must match the fakes array in SetUp position by position, and both need the same
// length, because the loops there and in TearDown run by this array's size. A new entry point has
// to be added to both at the same index.
constexpr GLEntry kEntries[] = {
    GLEntry::glCreateShader,      GLEntry::glShaderSource,       GLEntry::glCompileShader,
    GLEntry::glGetShaderiv,       GLEntry::glGetShaderInfoLog,   GLEntry::glDeleteShader,
    GLEntry::glCreateProgram,     GLEntry::glAttachShader,       GLEntry::glBindAttribLocation,
    GLEntry::glLinkProgram,       GLEntry::glGetProgramiv,       GLEntry::glGetProgramInfoLog,
    GLEntry::glGetAttribLocation, GLEntry::glGetUniformLocation, GLEntry::glDeleteProgram,
};

class ShaderRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    g_driver = &driver;
    // The present pointers are saved before the first one is replaced, so that TearDown can put
    // them back and later tests see the table as it was.
    for (GLEntry entry : kEntries)
      saved.push_back(glEntryPointer(entry));
    // The function location appears twice because it stands in for both glGetAttribLocation and
    // glGetUniformLocation.
    const void* fakes[] = {
        reinterpret_cast<void*>(&createShader),       reinterpret_cast<void*>(&shaderSource),
        reinterpret_cast<void*>(&compileShader),      reinterpret_cast<void*>(&getShaderiv),
        reinterpret_cast<void*>(&shaderLog),          reinterpret_cast<void*>(&deleteShader),
        reinterpret_cast<void*>(&createProgram),      reinterpret_cast<void*>(&attachShader),
        reinterpret_cast<void*>(&bindAttribLocation), reinterpret_cast<void*>(&linkProgram),
        reinterpret_cast<void*>(&getProgramiv),       reinterpret_cast<void*>(&programLog),
        reinterpret_cast<void*>(&location),           reinterpret_cast<void*>(&location),
        reinterpret_cast<void*>(&deleteProgram),
    };
    for (size_t i = 0; i < std::size(kEntries); ++i)
      setGLEntryPointer(kEntries[i], const_cast<void*>(fakes[i]));
  }
  void TearDown() override {
    // The runtime goes first, while the fakes are installed and g_driver is set, so that GL calls
    // made during its destruction still land in the fake driver.
    runtime.reset();
    for (size_t i = 0; i < std::size(kEntries); ++i)
      setGLEntryPointer(kEntries[i], saved[i]);
    g_driver = nullptr;
  }
  // Makes a fresh runtime and asks it for the program of its current key. The runtime of an
  // earlier build is destroyed here, so a program pointer obtained from it must not be used
  // afterwards.
  KvTrRndNoGLShadersRuntime::NoGLProgram* build(const OneStageTemplates& templates, bool filters = true) {
    runtime = std::make_unique<KvTrGL2ScShadersRuntime>(templates.source);
    if (filters) {
      // The uniform filter is the shader state's own mask, while the attribute filter lets all 64
      // ids through.
      runtime->setUniformFilter(KvTrGL2ShaderState::kUniformMask);
      runtime->setAttributeFilter(~uint64_t(0));
    }
    runtime->attachErrorSink(&client, nullptr);
    try {
      return runtime->currentProgram();
    } catch (const KvError&) {
      return runtime->currentProgram();  // the failed program, from its cache tree
    }
  }

  // The driver and the client are declared before the runtime and so outlive it, which matters
  // because the runtime is given the client's address.
  FakeDriver driver;
  FakeRenderClient client;
  std::unique_ptr<KvTrGL2ScShadersRuntime> runtime;
  std::vector<void*> saved;
};

uint32_t id(U uniform) { return uint32_t(uniform); }
uint32_t id(A attribute) { return uint32_t(attribute); }

const char* const kText = "#version 120\nvoid main() {}\n";
// The string that the expected failure messages quote for the program. No test here sets an
// option, and it stays all zeros.
const std::string kZeros(127, '0');

TEST_F(ShaderRuntime, ALinkedProgramKeepsLocationsByIdAndListsWhatPassesTheFilters) {
  driver.locations = {{"u_XformMatrix", 3}, {"u_Lighting", 4},     {"u_AmbientLight", 5},
                      {"u_Lights", 6},      {"a_VertPosition", 0}, {"a_Normal", 1}};
  OneStageTemplates templates(kText, {id(U::kXformMatrix), id(U::kLighting), id(U::kAmbientLight), id(U::kLights)},
                              {id(A::kVertPosition), id(A::kNormal)});
  const auto* program = build(templates);
  ASSERT_NE(program, nullptr);
  // 35633 is GL_VERTEX_SHADER. The position is bound to index 0 before linking, while a_Normal
  // gets no bind call and keeps the location that the linker chose.
  EXPECT_THAT(driver.calls, ElementsAre("createShader 35633", "createProgram", "attach 2 1", "bind 0 a_VertPosition"))
      << "only the stage with text is made and attached";
  EXPECT_EQ(program->program, 2u);
  // The count is the highest declared id plus one: u_Lights has id 8, which gives 9. The attribute
  // count follows the same rule, 21 from a_Normal's id 20.
  EXPECT_EQ(program->uniformCount, 9u);
  EXPECT_EQ(program->uniformLocation(id(U::kLighting)), 4);
  EXPECT_EQ(program->uniformLocation(id(U::kHltOutlineSize)), -1);
  EXPECT_EQ(program->uniformLocation(40), -1) << "beyond the count";
  // Id 7, u_AmbientLight, is declared and has a location, but the filter lacks its bit, so it
  // stays off the list.
  EXPECT_THAT(program->listedUniforms, ElementsAre(0, 6, 8)) << "u_AmbientLight rides with u_Lights";
  EXPECT_EQ(program->attributeCount, 21u);
  EXPECT_THAT(program->listedAttributes, ElementsAre(5, 20));
  EXPECT_EQ(program->attributeLocation(id(A::kNormal)), 1);
  EXPECT_THAT(client.errors, IsEmpty());

  const auto* unfiltered = build(templates, false);
  EXPECT_THAT(unfiltered->listedUniforms, IsEmpty()) << "without filters nothing is listed";
  EXPECT_THAT(unfiltered->listedAttributes, IsEmpty());
}

TEST_F(ShaderRuntime, EachFailureIsReportedInItsWordsAndDeletesWhatItMade) {
  struct Case {
    const char* name;
    // Runs on a driver that has been reset to full success, so an arrangement changes just what
    // its own failure needs.
    std::function<void(FakeDriver&)> arrange;
    std::string error;
    const char* deleted;
  };
  // A failed compile happens before a program exists, so shader 1 is what gets deleted. From
  // linking onwards program 2 exists and is deleted. With a log the message ends in a colon and
  // the log on a new line; without one it ends in a full stop.
  const Case cases[] = {
      {"compile with log", [](FakeDriver& d) { d.compiles = false, d.compileLog = "0:1: bad"; },
       "Failed to compile vertex shader (\"" + kZeros + "\"):\n0:1: bad", "deleteShader 1"},
      {"compile without log", [](FakeDriver& d) { d.compiles = false; },
       "Failed to compile vertex shader (\"" + kZeros + "\").", "deleteShader 1"},
      {"link with log", [](FakeDriver& d) { d.links = false, d.linkLog = "no main"; },
       "Failed to link shading program (\"" + kZeros + "\"):\nno main", "deleteProgram 2"},
      {"link without log", [](FakeDriver& d) { d.links = false; },
       "Failed to link shading program (\"" + kZeros + "\").", "deleteProgram 2"},
      {"attribute",
       [](FakeDriver& d) {
         // Replaces the whole map, so a_Normal is now missing. u_ColorVec stays present to keep
         // the uniform lookup from being the one that fails.
         d.locations = {{"a_VertPosition", 0}, {"u_ColorVec", 1}};
       },
       "Failed to get attrib (\"a_Normal\") location in shading program (\"" + kZeros + "\").", "deleteProgram 2"},
      {"uniform",
       [](FakeDriver& d) {
         d.locations = {{"a_VertPosition", 0}, {"a_Normal", 1}};
       },
       "Failed to get uniform (\"u_ColorVec\") location in shading program (\"" + kZeros + "\").", "deleteProgram 2"},
  };
  OneStageTemplates templates(kText, {id(U::kColorVec)}, {id(A::kVertPosition), id(A::kNormal)});
  for (const Case& c : cases) {
    // A new driver also restarts the names at 1 and empties the call list, which the fixed names
    // in the deleted column need.
    driver = FakeDriver();
    driver.locations = {{"a_VertPosition", 0}, {"a_Normal", 1}, {"u_ColorVec", 2}};
    c.arrange(driver);
    client.errors.clear();
    const auto* program = build(templates);
    // Exactly one message is expected although build asks for the program twice, so the second
    // request must not report again.
    EXPECT_THAT(client.errors, ElementsAre(c.error)) << c.name;
    EXPECT_THAT(driver.calls, Contains(c.deleted)) << c.name;
    ASSERT_NE(program, nullptr) << c.name;
    EXPECT_EQ(program->program, 0u) << c.name;
    EXPECT_EQ(program->uniformCount, 0u) << c.name;
    EXPECT_EQ(program->attributeCount, 0u) << c.name;
    // Nothing is built again: the failed program stays in its tree.
    driver.calls.clear();
    // This call stands outside a try block, so it also checks that asking again for a failed
    // program does not throw.
    runtime->currentProgram();
    EXPECT_THAT(driver.calls, IsEmpty()) << c.name;
    EXPECT_EQ(client.errors.size(), 1u) << c.name;
  }
}

TEST_F(ShaderRuntime, ClearingTheCacheDeletesProgramsBeforeShaders) {
  // No ids are declared, so the empty location map is enough for the build to succeed.
  OneStageTemplates templates(kText);
  build(templates);
  driver.calls.clear();
  runtime->clearProgramCache();
  // In GL a shader that is still attached is merely marked on deletion and lives until its program
  // lets go of it. With the program gone first, the shader is freed at once.
  EXPECT_THAT(driver.calls, ElementsAre("deleteProgram 2", "deleteShader 1"));
  driver.calls.clear();
  runtime->currentProgram();
  EXPECT_THAT(driver.calls, Contains("createProgram")) << "the next request builds again";
}

}  // namespace
