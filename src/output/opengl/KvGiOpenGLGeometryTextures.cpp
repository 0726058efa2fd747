// Raster images of the OpenGL geometry as textures: the simplifier fills each image's outline between initTexture
// and uninitTexture, and the texture, converted to 32-bit BGRA at a size GL accepts and uploaded to the bound (default)
// texture, is laid onto that fill by generated texture coordinates. No texture object is kept: every image is
// converted and uploaded again each time it is drawn.
#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "output/opengl/KvGiOpenGLGeometry.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif

namespace {

// The size limit when GL leaves the query unanswered.
constexpr GLint kFallbackTextureLimit = 1024;

uint32_t powerOfTwoAtLeast(uint32_t value) {
  uint32_t side = 1;
  while (side < value && side < 0x80000000u)
    side *= 2;
  return side;
}

}  // namespace

void KvGiOpenGLGeometry::setupTextureGeneration(bool alphaTest, bool halfAlpha, int32_t environmentMode,
                                                const double* sPlane, const double* tPlane) {
  if (alphaTest) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, halfAlpha ? 0.5f : 0.0f);
  }
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, environmentMode);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGendv(GL_S, GL_OBJECT_PLANE, sPlane);
  glTexGendv(GL_T, GL_OBJECT_PLANE, tPlane);
}

void KvGiOpenGLGeometry::uploadImageTexture(bool alphaTest, uint32_t format, int32_t width, int32_t height,
                                            const void* pixels, int32_t filter, int32_t environmentMode,
                                            const double* sPlane, const double* tPlane, bool halfAlpha) {
  m_litStateDirty = true;
  glEnable(GL_TEXTURE_2D);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  const GLint internal = format == GL_BGRA_EXT ? (alphaTest ? GL_RGBA : GL_RGB) : GLint(format);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  setupTextureGeneration(alphaTest, halfAlpha, environmentMode, sPlane, tPlane);
}

void KvGiOpenGLGeometry::initTexture(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                     const KvGiRasterImage* image, bool transparent, double brightness, double contrast,
                                     double fade) {
  if (!image)
    return;
  const uint32_t width = image->pixelWidth(), height = image->pixelHeight();
  const KvGeVector3d normal = u.crossProduct(v);
  if (width == 0 || height == 0 || normal.isZeroLength())
    return;
  // The planes take a world point to its place across (s) and up (t) the image, 0 to 1 over its pixels.
  KvGeMatrix3d frame;
  frame.setCoordSystem(origin, u, v, normal.normal());
  KvGeMatrix3d toImage;
  if (!frame.inverse(toImage))
    return;
  KvGLStagingLease planeLease(m_vertexStaging, sizeof(double) * 8, false);
  double localPlanes[8];
  double* planes = planeLease.data() ? planeLease.as<double>() : localPlanes;
  for (int k = 0; k < 4; ++k) {
    planes[k] = toImage(0, k) / width;
    planes[4 + k] = toImage(1, k) / height;
  }

  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  if (limit <= 0)
    limit = kFallbackTextureLimit;
  const bool anySize = isExtensionSupported(KvGiOpenGLExtension::kTextureNonPowerOfTwo);
  uint32_t tw = std::min<uint32_t>(anySize ? width : powerOfTwoAtLeast(width), uint32_t(limit));
  uint32_t th = std::min<uint32_t>(anySize ? height : powerOfTwoAtLeast(height), uint32_t(limit));
  const bool keepAlpha = transparent && image->colorDepth() == 32;
  const GLint internal = keepAlpha ? GL_RGBA : GL_RGB;
  // GL may accept less than it says: halve until the proxy takes the size.
  for (uint32_t side = std::max(tw, th); side > 1; side /= 2) {
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, internal, GLsizei(tw), GLsizei(th), 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    GLint accepted = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &accepted);
    if (accepted != 0)
      break;
    tw = std::min(tw, side / 2);
    th = std::min(th, side / 2);
  }

  const KvSmartPtr<KvGiRasterImageDesc> target =
      KvGiRasterImageDesc::createObject(tw, th, KvGiRasterImage::tagPixelFormatInfo::bgra32());
  const KvSmartPtr<KvGiRasterImage> converted =
      image->convert(true, brightness, contrast, fade, m_backgroundColor, false, false, false, target.get(), keepAlpha);
  if (!converted)
    return;
  const uint8_t* pixels = converted->scanLines();
  std::vector<uint8_t> rows;
  if (!pixels) {
    rows.resize(size_t(converted->scanLineSize()) * th);
    converted->scanLines(rows.data(), 0, th);
    pixels = rows.data();
  }
  uploadImageTexture(keepAlpha, GL_BGRA_EXT, int32_t(tw), int32_t(th), pixels, GL_LINEAR,
                     keepAlpha ? GL_MODULATE : GL_DECAL, planes, planes + 4, false);
  m_drawingRasterImage = true;
}

void KvGiOpenGLGeometry::uninitTexture() {
  m_drawingRasterImage = false;
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
}
