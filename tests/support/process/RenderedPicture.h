// What `kvhost render` drew, read back from the PNG it wrote: the fixture of the tests that look at whole pictures.
//
// One convention for every picture: a pixel is addressed by its column from the left and its row from the top, both
// from 0, as the window shows it and the PNG stores it. A test scene whose extents (0,0)-(W,H) fill a window of W x H
// pixels names a world point instead: the view maps (x, y) to the window point (x, H - y), and `atPoint` answers
// the pixel whose upper left corner that is, column x, row H - y.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// "(r,g,b)", for failure messages.
std::string describe(Rgb colour);
// Whether each channel of `a` lies within `tolerance` of `b`'s.
bool closeTo(Rgb a, Rgb b, int tolerance);

class RenderedPicture {
 public:
  // Runs `kvhost.exe render ARGUMENTS -o FILE` with FILE in a temporary folder of its own, reads the picture and
  // removes the folder.
  static RenderedPicture render(const std::wstring& arguments);
  // Writes `sceneJson` as a scene file into a temporary folder, beside copies of `companions` (files the scene names,
  // such as its images; relative paths are taken from the test's folder), and renders it with `options`.
  static RenderedPicture renderScene(const std::string& sceneJson, const std::wstring& options,
                                     std::initializer_list<std::filesystem::path> companions = {});

  // Empty when kvhost drew the picture and it was read; otherwise why not, with what kvhost printed.
  const std::string& error() const { return m_error; }
  int width() const { return m_width; }
  int height() const { return m_height; }

  // Throws std::out_of_range outside the picture, which fails the test that asked.
  Rgb pixel(int column, int row) const;
  Rgb atPoint(int x, int y) const { return pixel(x, m_height - y); }

  // The pixels that are not black: how much of the picture is drawn on the usual black background.
  size_t drawnPixels() const;
  // The pixels in which two pictures of one size differ; every pixel when their sizes differ.
  size_t differingPixels(const RenderedPicture& other) const;

 private:
  static RenderedPicture renderIn(const std::filesystem::path& folder, const std::wstring& arguments);

  int m_width = 0, m_height = 0;
  std::vector<Rgb> m_pixels;  // row by row from the top
  std::string m_error;
};
