// Shells, meshes and placed raster images drawn by drawables through a renderer vectorizer into the model's element
// storage, on a device with a recording rendition.
#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "VectorizerFixture.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"

namespace {

using ::testing::Contains;
using ::testing::Not;

// Checks which kinds of element a shell or mesh turns into under a given fill type, and that a
// raster image is converted once for two uses. Each drawing function goes through the fixture,
// which records it into a metafile and lists the element codes of its package; the tests then
// count or search those codes.
constexpr uint8_t kTrianglesCode = 40;
constexpr uint8_t kLinesCode = 39;

struct ShellVectorizer : VectorizerFixture {
  // A unit square of two faces.
  static void drawSquare(KvGiWorldDraw& draw) {
    const KvGePoint3d points[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Each face is its vertex count followed by its indices, so 3, 0, 1, 2 is the first triangle.
    // The 8 passed to the shell is the length of this whole list, not the number of faces.
    const int32_t faces[] = {3, 0, 1, 2, 3, 0, 2, 3};
    draw.geometry().shell(4, points, 8, faces, nullptr, nullptr, nullptr);
  }
};

TEST_F(ShellVectorizer, AFilledShellIsPackedAsOneTriangleMesh) {
  const std::vector<uint8_t> codes = codesOf(&ShellVectorizer::drawSquare, KvGiFillType::kFillAlways);
  // Two faces must still give a single element.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), kTrianglesCode), 1);
  EXPECT_THAT(codes, Not(Contains(kLinesCode)));
}

TEST_F(ShellVectorizer, AnUnfilledShellIsPackedAsItsEdges) {
  const std::vector<uint8_t> codes = codesOf(&ShellVectorizer::drawSquare, KvGiFillType::kFillNever);
  EXPECT_THAT(codes, Contains(kLinesCode));
  EXPECT_THAT(codes, Not(Contains(kTrianglesCode)));
}

TEST_F(ShellVectorizer, AMeshIsPackedAsTriangles) {
  const std::vector<uint8_t> codes = codesOf(
      [](KvGiWorldDraw& draw) {
        const KvGePoint3d grid[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
        // Two rows of three points, stored row by row, make two cells.
        draw.geometry().mesh(2, 3, grid, nullptr, nullptr, nullptr);
      },
      KvGiFillType::kFillAlways);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), kTrianglesCode), 1);
}

TEST_F(ShellVectorizer, APlacedImageDrawnOnTwoMetafilesIsConvertedOnce) {
  // An image of the drawing, which the cache shares between its uses.
  auto image = KvGiRasterImagePixels::createObject(4, 4, KvGiRasterImage::tagPixelFormatInfo::bgra32());
  image->changeImageSource(KvGiRasterImage::ImageSource::kFromDwg);
  auto drawImage = [&](KvGiWorldDraw& draw) {
    // The first point is repeated to close the boundary, hence a count of 5.
    const KvGePoint2d boundary[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    draw.geometry().image({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, image.get(), boundary, 5, false, 50, 50, 0);
  };
  vectorizer->bindDevice(true);
  auto first = record(drawImage);
  auto second = record(drawImage);
  // Both metafiles are still held at this point.
  EXPECT_EQ(rendition->count("addRasterImage"), 1u);
  // Keeps the comparison below from passing on two empty lists.
  EXPECT_FALSE(codesOf(*first).empty());
  EXPECT_EQ(codesOf(*first), codesOf(*second));
}

}  // namespace
