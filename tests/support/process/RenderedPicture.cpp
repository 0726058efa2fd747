// Running kvhost render in a folder of its own and decoding what it wrote.
#include "support/process/RenderedPicture.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb/stb_image.h"

#include "support/process/ChildProcess.h"

namespace {

// A folder that only this call uses, also while other test processes render at the same time; gone with its scope.
class ScratchFolder {
 public:
  // The process id keeps apart test processes that run together, and the atomic counter keeps
  // apart calls within one process: the third folder made by process 812 ends in "812-2".
  ScratchFolder() {
    static std::atomic<int> made{0};
    m_path = std::filesystem::temp_directory_path() /
             ("kvhost-render-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++));
    // Process ids are reused, so an ended run may have left a folder of this name; its old picture
    // must not pass for a new one.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~ScratchFolder() {
    // The overload with an error code does not throw, since an exception leaving a destructor
    // would end the test process.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  // A copy would remove the folder while the other object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

std::wstring quoted(const std::filesystem::path& path) { return L"\"" + path.wstring() + L"\""; }

}  // namespace

std::string describe(Rgb colour) {
  return "(" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," + std::to_string(colour.b) + ")";
}

// The tolerance is inclusive and holds for each channel by itself: with 2, (10,10,10) is close to
// (12,8,10) but not to (13,10,10).
bool closeTo(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

RenderedPicture RenderedPicture::render(const std::wstring& arguments) {
  // The folder must outlive renderIn, which decodes the pixels into memory before the folder goes.
  const ScratchFolder folder;
  return renderIn(folder.path(), arguments);
}

RenderedPicture RenderedPicture::renderScene(const std::string& sceneJson, const std::wstring& options,
                                             std::initializer_list<std::filesystem::path> companions) {
  const ScratchFolder folder;
  // Companions lie beside the scene under their own file names; of two with the same name the
  // later one stays.
  for (const std::filesystem::path& file : companions)
    std::filesystem::copy_file(file, folder.path() / file.filename(),
                               std::filesystem::copy_options::overwrite_existing);
  const std::filesystem::path scene = folder.path() / "scene.json";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // kvhost opens it.
  std::ofstream(scene) << sceneJson;
  return renderIn(folder.path(), quoted(scene) + L" " + options);
}

RenderedPicture RenderedPicture::renderIn(const std::filesystem::path& folder, const std::wstring& arguments) {
  RenderedPicture picture;
  const std::filesystem::path out = folder / "picture.png";
  const ChildResult run = runChild(L"kvhost.exe", L"render " + arguments + L" -o " + quoted(out));
  // A child ended at its time limit has a nonzero exit code, so it is reported here too.
  if (!run.started || run.exitCode != 0) {
    picture.m_error = "kvhost render " + std::string(arguments.begin(), arguments.end()) + " failed (exit code " +
                      std::to_string(run.exitCode) + "): " + run.output;
    return picture;
  }
  int channels = 0;
  // Asking for 3 channels gives three bytes a pixel whatever the PNG holds, which the stride below
  // relies on.
  unsigned char* rgb = stbi_load(out.string().c_str(), &picture.m_width, &picture.m_height, &channels, 3);
  if (!rgb) {
    picture.m_error = "no PNG at " + out.string() + "; kvhost said: " + run.output;
    return picture;
  }
  const size_t count = size_t(picture.m_width) * picture.m_height;
  picture.m_pixels.reserve(count);
  for (size_t i = 0; i < count; ++i)
    picture.m_pixels.push_back({rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]});
  stbi_image_free(rgb);
  return picture;
}

// Pixels are stored row by row: in a picture 4 wide, column 1 of row 2 is index 9.
Rgb RenderedPicture::pixel(int column, int row) const {
  if (column < 0 || column >= m_width || row < 0 || row >= m_height)
    throw std::out_of_range("no pixel at column " + std::to_string(column) + ", row " + std::to_string(row) +
                            " of a picture of " + std::to_string(m_width) + " x " + std::to_string(m_height));
  return m_pixels[size_t(row) * m_width + column];
}

size_t RenderedPicture::drawnPixels() const {
  size_t count = 0;
  for (Rgb p : m_pixels)
    count += p != Rgb{};
  return count;
}

// Pictures of different sizes count as wholly different: 4 x 2 against 3 x 3 gives 9.
size_t RenderedPicture::differingPixels(const RenderedPicture& other) const {
  if (m_width != other.m_width || m_height != other.m_height)
    return std::max(m_pixels.size(), other.m_pixels.size());
  size_t count = 0;
  for (size_t i = 0; i < m_pixels.size(); ++i)
    count += m_pixels[i] != other.m_pixels[i];
  return count;
}
