// Inverting, greying and the cube-map panorama, through per-pixel colour records.
#include "renderer/rendition/KvTrVisTextureFilters.h"

#include <cmath>
#include <numbers>

#include "renderer/rendition/KvTrVisTexture.h"

namespace {

// Replaces each pixel with the operation's result in place, inside one edit bracket. The operation
// sees one record at a time and must use the member that isFloatFormat selects.
template <class PixelOp>
void forEachPixel(KvTrVisTexture& texture, PixelOp op) {
  texture.beginEdit();
  for (uint32_t y = 0; y < texture.height(); ++y) {
    for (uint32_t x = 0; x < texture.width(); ++x) {
      TextureColor color;
      texture.getColor(x, y, color);
      op(color);
      texture.setColor(x, y, color);
    }
  }
  texture.endEdit();
}

struct Vec {
  double x, y, z;
  double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};

// The cube's faces as planes n . p = 1, in the order that decides between faces at their shared edges.
struct Face {
  int axis;     // 0 x, 1 y, 2 z
  double sign;  // of the normal
};
// The index is the face number, and the switch in faceCoordinates, the faces array and the atlas
// cells all use the same numbering, so a reordering has to change all of them.
constexpr Face kFaces[6] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};

// Face coordinates (u, v), each 0 to 2, of a hit point p on face f.
void faceCoordinates(int f, const Vec& p, double& u, double& v) {
  // A hit point's free coordinates run from -1 to 1; adding 1, or subtracting from 1 where the
  // image runs the other way, moves them to 0 to 2.
  switch (f) {
    case 0:
      u = p.z + 1;
      v = p.y + 1;
      break;
    case 1:
      u = 1 - p.z;
      v = p.y + 1;
      break;
    case 2:
      u = 1 - p.x;
      v = 1 - p.z;
      break;
    case 3:
      u = 1 - p.x;
      v = p.z + 1;
      break;
    case 4:
      u = 1 - p.x;
      v = p.y + 1;
      break;
    default:
      u = p.x + 1;
      v = p.y + 1;
      break;
  }
}

// The face that the direction hits, or -1.
int hitFace(const Vec& d, Vec& hit) {
  // The first matching face wins: direction (1, 1, 0) meets faces 0 and 2 at their shared edge and
  // is given to face 0.
  for (int f = 0; f < 6; ++f) {
    const double dn = d[kFaces[f].axis] * kFaces[f].sign;
    // A direction almost parallel to the plane would make the division below blow up.
    if (std::fabs(dn) < 1e-6)
      continue;
    const double t = 1.0 / dn;
    // A negative t means that the plane lies behind the viewer, where the opposite face is the one
    // to hit.
    if (t < 0)
      continue;
    const Vec p{t * d.x, t * d.y, t * d.z};
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
      // The face's own axis is left out because that coordinate is 1 or -1 by construction, and
      // rounding could push it just outside. Direction (0.5, 0.25, -0.1) has t = 2 on face 0 and
      // hits at (1, 0.5, -0.2), which is inside.
      if (a != kFaces[f].axis && (p[a] < -1.0 || p[a] > 1.0))
        inside = false;
    }
    if (inside) {
      hit = p;
      return f;
    }
  }
  return -1;
}

double componentAsDouble(const TextureColor& color, bool isFloat, int c) {
  return isFloat ? color.f.c[c] : static_cast<double>(color.i.c[c]);
}

}  // namespace

void invertTextureColors(KvTrVisTexture& texture) {
  const TextureColor max = texture.maxColor();
  const bool isFloat = texture.isFloatFormat();
  forEachPixel(texture, [&](TextureColor& color) {
    for (int c = kRed; c <= kBlue; ++c) {
      if (isFloat)
        color.f.c[c] = max.f.c[c] - color.f.c[c];
      else
        color.i.c[c] = max.i.c[c] - color.i.c[c];
    }
  });
}

void convertTextureToGray(KvTrVisTexture& texture) {
  const bool isFloat = texture.isFloatFormat();
  forEachPixel(texture, [&](TextureColor& color) {
    if (isFloat) {
      const float grey = 0.299f * color.f.c[kRed] + 0.587f * color.f.c[kGreen] + 0.114f * color.f.c[kBlue];
      color.f.c[kRed] = color.f.c[kGreen] = color.f.c[kBlue] = grey;
    } else {
      // The sum is 64-bit because 59 times a 32-bit channel can overflow 32 bits. The weights add
      // up to 100, so the result never exceeds the largest component. Red 200, green 100 and blue
      // 50 give 12450 / 100 = 124.
      const uint64_t grey = (59ull * color.i.c[kGreen] + 30ull * color.i.c[kRed] + 11ull * color.i.c[kBlue]) / 100;
      color.i.c[kRed] = color.i.c[kGreen] = color.i.c[kBlue] = static_cast<uint32_t>(grey);
    }
  });
}

void fillPanoramaFromCubeFaces(KvTrVisTexture* output, const KvTrVisTexture* face1, const KvTrVisTexture* face0,
                               const KvTrVisTexture* face2, const KvTrVisTexture* face3, const KvTrVisTexture* face4,
                               const KvTrVisTexture* face5) {
  // Puts the parameters, which start with face 1, back into face-number order so that hitFace's
  // result can index them.
  const KvTrVisTexture* faces[6] = {face0, face1, face2, face3, face4, face5};
  if (!output || !face0)
    return;
  for (const KvTrVisTexture* face : faces) {
    if (!face || face->width() != face0->width() || face->height() != face0->height())
      return;
  }
  bool oneAtlas = true;
  // The atlas case is recognised by pointer identity alone: six separate textures with equal
  // contents are still read as six faces.
  for (const KvTrVisTexture* face : faces)
    oneAtlas = oneAtlas && face == face0;
  uint32_t faceWidth = face0->width();
  uint32_t faceHeight = face0->height();
  // Atlas cells (column, row) of faces 0 to 5 when one texture holds all six.
  constexpr uint32_t kCell[6][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
  if (oneAtlas) {
    faceWidth /= 2;
    faceHeight /= 3;
  }
  const TextureColor outMax = output->maxColor();
  const bool outFloat = output->isFloatFormat();
  const double pi = std::numbers::pi;
  output->beginEdit();
  for (uint32_t y = 0; y < output->height(); ++y) {
    // Latitude starts at -pi/2, so output row 0 looks along -Y, and the middle row has latitude 0.
    const double a = (2.0 * y / output->height() - 1.0) * pi / 2.0;
    for (uint32_t x = 0; x < output->width(); ++x) {
      // On the middle row, column 0 looks along -Z, a quarter of the width along +X, and half of
      // it along +Z.
      const double b = (2.0 * x / output->width() - 1.0) * pi + pi / 2.0;
      const Vec d{std::cos(b) * std::cos(a), std::sin(a), std::sin(b) * std::cos(a)};
      // Stays zero in all four components, alpha included, when no face is hit or the texel falls
      // outside the face.
      TextureColor result = TextureColor::ofInt(0, 0, 0, 0);
      Vec p;
      const int f = hitFace(d, p);
      if (f >= 0) {
        double u, v;
        faceCoordinates(f, p, u, v);
        // Maps 0 to 2 onto 0 to faceWidth - 1 and truncates: for width 256, u = 1 gives 127.5 and
        // so column 127. Subtracting 1.0 in floating point keeps a zero width from wrapping, and
        // the range test below then rejects it.
        const int64_t column = static_cast<int64_t>(u * (faceWidth - 1.0) * 0.5);
        const int64_t row = static_cast<int64_t>(v * (faceHeight - 1.0) * 0.5);
        if (column >= 0 && row >= 0 && column < faceWidth && row < faceHeight) {
          const KvTrVisTexture& face = *faces[f];
          // In an atlas the texel moves into its face's cell: a 512 x 768 atlas has 256 x 256
          // cells, and face 5 starts at (256, 512).
          const uint32_t sx = static_cast<uint32_t>(column) + (oneAtlas ? kCell[f][0] * faceWidth : 0);
          const uint32_t sy = static_cast<uint32_t>(row) + (oneAtlas ? kCell[f][1] * faceHeight : 0);
          TextureColor color;
          face.getColor(sx, sy, color);
          const TextureColor faceMax = face.maxColor();
          const bool faceFloat = face.isFloatFormat();
          for (int c = 0; c < 4; ++c) {
            const double maxValue = componentAsDouble(faceMax, faceFloat, c);
            // Dividing by the face's maximum and multiplying by the output's lets the formats
            // differ: 255 in an 8-bit face becomes 65535 in a 16-bit output and 1.0 in a float
            // one.
            const double normalized = maxValue != 0 ? componentAsDouble(color, faceFloat, c) / maxValue : 0.0;
            const double scaled = normalized * componentAsDouble(outMax, outFloat, c);
            // An integer output takes negative values, which signed faces can yield, as 0, and the
            // upper bound keeps the cast within 32 bits.
            if (outFloat)
              result.f.c[c] = static_cast<float>(scaled);
            else
              result.i.c[c] = scaled > 0 ? static_cast<uint32_t>(std::min(scaled, 4294967295.0)) : 0;
          }
        }
      }
      output->setColor(x, y, result);
    }
  }
  output->endEdit();
}
