// The build's check of the built-in shader templates, run on the native leg: generates every stage text of every
// checked key with the renderer's own interpreter and has the GLSL validator accept each one as its stage. A key
// whose template raises an error, or that yields no vertex or no fragment text, fails the check as well.
//
// Usage: kv_shader_check --validator PATH --out DIR

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

}  // namespace

namespace {

// glslang declares the draw parameters of GL_ARB_shader_draw_parameters (gl_DrawIDARB ...) only from version 450,
// while GL drivers give them to 430 core text with the extension enabled; the validator sees such text as 450.
std::string forValidator(std::string text) {
  const std::string core430 = "#version 430 core\n";
  if (text.rfind(core430, 0) == 0 && text.find("#extension GL_ARB_shader_draw_parameters") != std::string::npos)
    text.replace(0, core430.size(), "#version 450 core\n");
  return text;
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
    for (uint32_t stage = 0; stage < 5; ++stage) {
      std::string where = std::string("key ") + key.name + ", " + kStageExtensions[stage];
      PrintingHandler handler(where);
      KvAnsiString text = runShaderTemplate(KvTrGL2ScGeneratedShaders::templates(), static_cast<KvTrVisScStage>(stage),
                                            key.bits, values, handler, nullptr);
      if (handler.failed) {
        ++failures;
        continue;
      }
      if (text.isEmpty()) {
        if (stage <= static_cast<uint32_t>(KvTrVisScStage::kFragment)) {
          std::fprintf(stderr, "%s: error: the stage has no text\n", where.c_str());
          ++failures;
        }
        continue;
      }
      std::string path = out + "/" + key.name + "." + kStageExtensions[stage];
      std::ofstream(path, std::ios::binary) << forValidator(text.str());
      // The paths are the build's own: the key names come from the checked keys file of the repository.
      std::string command = "\"" + validator + "\" \"" + path + "\" > \"" + path + ".log\" 2>&1";
      ++checked;
      if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "%s: the GLSL validator refuses %s:\n", where.c_str(), path.c_str());
        std::ifstream log(path + ".log");
        std::string line;
        while (std::getline(log, line))
          std::fprintf(stderr, "  %s\n", line.c_str());
        ++failures;
      }
    }
  }
  std::printf("%d stage texts validated, %d failures\n", checked, failures);
  return failures ? 1 : 0;
}
