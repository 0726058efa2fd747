// The build's check of the built-in shader templates, run on the native leg: generates every stage text of every
// checked key with the renderer's own interpreter and has the GLSL validator accept each one as its stage. Then it
// links the key's stages in the validator and reads its reflection of the live uniforms and vertex inputs: every
// uniform and attribute that the key's templates declare must be live, because the runtime looks up each one's
// location and fails the program when a driver has dropped an unused name. A key whose template raises an error, or
// that yields no vertex or no fragment text, fails the check as well.
//
// Usage: kv_shader_check --validator PATH --out DIR

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "renderer/gl/shaders/KvTrGL2ScGeneratedShaders.h"
#include "renderer/gl/shaders/KvTrVisScOps.h"

namespace {

// The validator tells the stage by the file's extension.
const char* const kStageExtensions[] = {"vert", "frag", "geom", "tesc", "tese"};

class PrintingHandler : public KvTrVisScErrorHandler {
 public:
  explicit PrintingHandler(std::string where) : m_where(std::move(where)) {}
  bool onWarning(uint32_t, const KvAnsiString& text) override {
    std::fprintf(stderr, "%s: warning: %s\n", m_where.c_str(), text.c_str());
    return true;
  }
  bool onError(uint32_t, const KvAnsiString& text) override {
    std::fprintf(stderr, "%s: error: %s\n", m_where.c_str(), text.c_str());
    failed = true;
    return false;
  }
  bool failed = false;

 private:
  std::string m_where;
};

// glslang declares the draw parameters of GL_ARB_shader_draw_parameters (gl_DrawIDARB ...) only from version 450,
// while GL drivers give them to 430 core text with the extension enabled; the validator sees such text as 450.
std::string forValidator(std::string text) {
  const std::string core430 = "#version 430 core\n";
  if (text.rfind(core430, 0) == 0 && text.find("#extension GL_ARB_shader_draw_parameters") != std::string::npos)
    text.replace(0, core430.size(), "#version 450 core\n");
  return text;
}

int runValidator(const std::string& validator, const std::string& arguments, const std::string& log) {
  // The paths are the build's own: the key names come from the checked keys file of the repository.
  std::string command = "\"" + validator + "\" " + arguments + " > \"" + log + "\" 2>&1";
  return std::system(command.c_str());
}

void printLog(const std::string& log) {
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line))
    std::fprintf(stderr, "  %s\n", line.c_str());
}

// The names of the validator's uniform and pipeline input reflection: "name: offset ..." lines under their headers.
void readReflection(const std::string& log, std::set<std::string>& uniforms, std::set<std::string>& inputs) {
  std::ifstream in(log);
  std::string line;
  std::set<std::string>* section = nullptr;
  while (std::getline(in, line)) {
    if (line == "Uniform reflection:")
      section = &uniforms;
    else if (line == "Pipeline input reflection:")
      section = &inputs;
    else if (line.empty() || line.back() == ':')
      section = nullptr;
    else if (section && line.find(':') != std::string::npos)
      section->insert(line.substr(0, line.find(':')));
  }
}

// A name is live when the reflection lists it, one of its array elements or one of its members.
bool isLive(const std::set<std::string>& names, const std::string& name) {
  for (const std::string& live : names) {
    if (live == name || live.rfind(name + "[", 0) == 0 || live.rfind(name + ".", 0) == 0)
      return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string validator;
  std::string out;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--validator")
      validator = argv[i + 1];
    else if (arg == "--out")
      out = argv[i + 1];
  }
  if (validator.empty() || out.empty()) {
    std::fprintf(stderr, "usage: kv_shader_check --validator PATH --out DIR\n");
    return 2;
  }
  int failures = 0;
  int checked = 0;
  for (const KvTrVisScCheckedKey& key : KvTrGL2ScGeneratedShaders::checkedKeys()) {
    KvTrVisScVariableValues values = key.values();
    KvTrVisScUsageRecord declared;
    std::string linked;
    bool stagesValid = true;
    for (uint32_t stage = 0; stage < 5; ++stage) {
      std::string where = std::string("key ") + key.name + ", " + kStageExtensions[stage];
      PrintingHandler handler(where);
      KvTrVisScUsageRecord usage;
      KvAnsiString text = runShaderTemplate(KvTrGL2ScGeneratedShaders::templates(), static_cast<KvTrVisScStage>(stage),
                                            key.bits, values, handler, &usage);
      if (handler.failed) {
        ++failures;
        stagesValid = false;
        continue;
      }
      declared.attributes |= usage.attributes;
      declared.uniforms |= usage.uniforms;
      if (text.isEmpty()) {
        if (stage <= static_cast<uint32_t>(KvTrVisScStage::kFragment)) {
          std::fprintf(stderr, "%s: error: the stage has no text\n", where.c_str());
          ++failures;
        }
        continue;
      }
      std::string path = out + "/" + key.name + "." + kStageExtensions[stage];
      std::ofstream(path, std::ios::binary) << forValidator(text.str());
      linked += " \"" + path + "\"";
      ++checked;
      if (runValidator(validator, "\"" + path + "\"", path + ".log") != 0) {
        std::fprintf(stderr, "%s: the GLSL validator refuses %s:\n", where.c_str(), path.c_str());
        printLog(path + ".log");
        ++failures;
        stagesValid = false;
      }
    }
    if (!stagesValid)
      continue;
    std::string reflection = out + "/" + key.name + ".reflection";
    if (runValidator(validator, "-l -q" + linked, reflection) != 0) {
      std::fprintf(stderr, "key %s: the GLSL validator does not link the stages:\n", key.name);
      printLog(reflection);
      ++failures;
      continue;
    }
    std::set<std::string> uniforms;
    std::set<std::string> inputs;
    readReflection(reflection, uniforms, inputs);
    for (uint32_t id = 0; id < kShaderUniformCount; ++id) {
      if (declared.uniforms.test(id) && !isLive(uniforms, kShaderUniformNames[id])) {
        std::fprintf(stderr, "key %s: uniform %s is declared but not used\n", key.name, kShaderUniformNames[id]);
        ++failures;
      }
    }
    for (uint32_t id = 0; id < kShaderAttributeCount; ++id) {
      if (declared.attributes.test(id) && !isLive(inputs, kShaderAttributeNames[id])) {
        std::fprintf(stderr, "key %s: attribute %s is declared but not used\n", key.name, kShaderAttributeNames[id]);
        ++failures;
      }
    }
  }
  std::printf("%d stage texts of %zu keys validated, %d failures\n", checked,
              KvTrGL2ScGeneratedShaders::checkedKeys().size(), failures);
  return failures ? 1 : 0;
}
