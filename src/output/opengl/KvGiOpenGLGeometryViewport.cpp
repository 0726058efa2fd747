// What a viewport of the OpenGL geometry sets up in GL: the viewport rectangle clipped to the device, the
// projection and model-view matrices, depth, lighting, the clear; and the default and user lights of shaded views.
#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "output/opengl/KvGiOpenGLGeometry.h"
#include "output/opengl/KvOpenGLWideLineBatch.h"
#include "output/opengl/KvGsViewPixelRecord.h"
#include "output/base/KvGiOutputQueries.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvdb/tables/KvDbVisualStyle.h"

namespace {

constexpr int32_t kClearWithDeviceBackground = 1;
// Depth: the eye-space extents of the view's drawables, widened by their own depth (so that what lies just outside
// them, transients and furniture, is kept); without extents a slab of this many field sizes about the target.
constexpr double kFallbackDepthFields = 100.0;
constexpr double kMinimumDepth = 1e-6;

// Pixel rounding: ties to even, as everywhere in the back ends.
int32_t roundPixel(double value) { return int32_t(std::nearbyint(value)); }

// Default lights, in eye space: (x, y) of the direction (x, y, 4) and the share of the intensity.
struct DefaultLight {
  double x, y, share;
};
constexpr DefaultLight kTwoLights[2] = {{-2.0, 1.0, 0.6}, {2.0, -1.0, 0.5}};
constexpr DefaultLight kOneLight = {-1.0, 1.0, 1.0};
constexpr int32_t kTwoDefaultLights = 1;
constexpr GLfloat kDefaultShininess = 50.0f;
// The lights every GL has.
constexpr GLint kMinimumGLLights = 8;
// The face lighting models under which a visual style's face colour applies.
constexpr int32_t kPhongLighting = 2;
constexpr int32_t kGoochLighting = 3;

}  // namespace

void KvGiOpenGLGeometry::loadMatrix(uint32_t matrixMode, const KvGeMatrix3d& rowMajor) {
  // GL reads the matrix when the call is made, but the staging rule holds for every pointer handed over.
  KvGLStagingLease lease(m_vertexStaging, sizeof(double) * 16, false);
  double local[16];
  double* columnMajor = lease.data() ? lease.as<double>() : local;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      columnMajor[column * 4 + row] = rowMajor(row, column);
  glMatrixMode(matrixMode);
  glLoadIdentity();
  glLoadMatrixd(columnMajor);
  if (!lease.data())
    m_vertexStaging.waitAfterFallback();
}

// The eye-z range of what the view shows (front above back): the view's own depth range when it gives one (a
// visual view: its scene with the working plane of its UCS), else its drawables' extents, else its scene's world
// extents. False when none is known or a range is unbounded.
bool KvGiOpenGLGeometry::sceneDepthRange(const KvGsViewImpl& current, double& front, double& back) {
  constexpr double kUnbounded = 1e19;
  const auto* classic = dynamic_cast<const KvGiOutputProjectionQueries*>(&current);
  if (classic && classic->usesDept(nullptr, nullptr)) {
    if (classic->sceneDept(front, back) && front >= back && front < kUnbounded && back > -kUnbounded)
      return true;
  }
  KvGeExtents3d extents;
  KvGeExtents3d world;
  bool known = current.viewExtents(extents);
  if (!known && classic && classic->sceneWorldExtents(world) && world.isValidExtents()) {
    world.transformBy(current.viewingMatrix());
    extents = world;
    known = true;
  }
  if (!known)
    return false;
  front = extents.maxPoint().z;
  back = extents.minPoint().z;
  return true;
}

// The view's field maps to its screen rectangle; GL maps normalised coordinates to the GL viewport, which is that
// rectangle clipped to the device. The extra scale and shift keep the visible part where it was. GL rows run
// upwards from the device's bottom edge; device rows run downwards.
void KvGiOpenGLGeometry::computeProjection(KvGeMatrix3d& projection, bool& mirrored, KvddRect& rect) const {
  KvGsViewImpl* current = view();
  const KvddRect& out = deviceRect();
  const double deviceWidth = std::abs(out.right - out.left);
  const double deviceHeight = std::abs(out.bottom - out.top);
  // Corners in the order the view maps them, so that a view given mirrored shows mirrored.
  const KvGsDCRect screen = current->viewportOnDevice();
  double left = screen.m_min.x;
  double width = double(screen.m_max.x) - screen.m_min.x;
  double bottom = deviceHeight - screen.m_min.y;
  double height = double(screen.m_min.y) - screen.m_max.y;

  KvGeMatrix3d clip;
  mirrored = false;
  if (width < 0.0 || height < 0.0) {
    // A rectangle given right to left (or top to bottom) shows the view mirrored.
    const bool mirrorX = width < 0.0, mirrorY = height < 0.0;
    if (mirrorX) {
      left += width;
      width = -width;
      clip.entry[0][0] = -1.0;
    }
    if (mirrorY) {
      bottom += height;
      height = -height;
      clip.entry[1][1] = -1.0;
    }
    mirrored = mirrorX != mirrorY;
  }
  if (width > 0.0 && height > 0.0 && left + width > 0.0 && left < deviceWidth && bottom + height > 0.0 &&
      bottom < deviceHeight) {
    auto clipAxis = [](double& origin, double& size, double limit, double& scale, double& shift) {
      scale = 1.0;
      shift = 0.0;
      if (origin >= 0.0 && origin + size <= limit)
        return;
      const double newOrigin = std::max(0.0, origin);
      const double newSize = std::min(limit, origin + size) - newOrigin;
      scale = size / newSize;
      shift = (2.0 * (origin - newOrigin) + size - newSize) / newSize;
      origin = newOrigin;
      size = newSize;
    };
    double sx, tx, sy, ty;
    clipAxis(left, width, deviceWidth, sx, tx);
    clipAxis(bottom, height, deviceHeight, sy, ty);
    KvGeMatrix3d fit;
    fit.entry[0][0] = sx;
    fit.entry[0][3] = tx;
    fit.entry[1][1] = sy;
    fit.entry[1][3] = ty;
    clip = fit * clip;
  }
  rect = {roundPixel(left), roundPixel(bottom + height), roundPixel(left + width), roundPixel(bottom)};

  // Depth: eye z grows towards the camera, GL depth away from it.
  double nearZ = kFallbackDepthFields * std::max(current->fieldWidth(), current->fieldHeight());
  double farZ = -nearZ;
  double front = 0.0, back = 0.0;
  if (sceneDepthRange(*current, front, back)) {
    const double depth = std::max(front - back, std::max(current->fieldWidth(), current->fieldHeight()));
    nearZ = front + depth;
    farZ = back - depth;
  }
  const double range = std::max(nearZ - farZ, kMinimumDepth);
  KvGeMatrix3d eyeToClip = current->projectionMatrix();
  eyeToClip.entry[2][0] = 0.0;
  eyeToClip.entry[2][1] = 0.0;
  eyeToClip.entry[2][2] = -2.0 / range;
  eyeToClip.entry[2][3] = (nearZ + farZ) / range;
  projection = clip * eyeToClip;
}

// The default lights shine at full intensity in the default ambient light unless the view's viewport has lighting
// traits: then at its brightness B / 120, or, for a style whose faces show a specular highlight of amount S, at
// S / 400 + B / 90. The default lighting and its type keep what setDefaultLighting gave.
void KvGiOpenGLGeometry::readViewportLighting(KvGsViewImpl& current) {
  m_lightIntensity = 1.0;
  m_ambientColor = KvCmEntityColor::fromIndex(kDefaultAmbientIndex);
  const auto* queries = dynamic_cast<const KvGiOutputProjectionQueries*>(&current);
  double brightness = 0.0;
  if (!queries || !queries->viewportLighting(m_ambientColor, brightness))
    return;
  m_lightIntensity = brightness / 120.0;
  const KvDbVisualStyle* style = visualStyle();
  if (!style || !(style->trait(KvDbVisualStyle::kFaceModifiers) & KvDbVisualStyle::kFaceSpecularModifier) ||
      !KvDbVisualStyle::isRealTrait(KvDbVisualStyle::kFaceSpecular))
    return;
  const double specular = style->realTrait(KvDbVisualStyle::kFaceSpecular);
  if (specular > 0.0)
    m_lightIntensity = specular / 400.0 + brightness / 90.0;
}

void KvGiOpenGLGeometry::setDefaultLighting(bool on, int32_t type) {
  m_defaultLightingOn = on;
  m_defaultLightType = type;
}

void KvGiOpenGLGeometry::beginViewport(KvGsViewImpl* current, bool clearScreen, bool frame) {
  KvGiMaterialGeometry::beginViewport(current, clearScreen, frame);
  if (!current)
    return;
  const int32_t mode = renderMode();
  const bool shaded = mode > int32_t(KvGiRenderMode::kHiddenLine);
  if (shaded)
    readViewportLighting(*current);

  KvddRect rect;
  computeProjection(m_projection, m_mirrored, rect);
  glViewport(rect.left, rect.bottom, rect.right - rect.left, rect.top - rect.bottom);
  if (m_openGLDevice && m_openGLDevice->keepsViewBackgrounds()) {
    if (KvGsViewPixelRecord* record = kvgsViewPixelRecord(current, true)) {
      const KvddRect& out = deviceRect();
      record->fit(rect.left, rect.bottom, rect.right - rect.left, rect.top - rect.bottom, current->screenRect(),
                  std::abs(out.right - out.left), std::abs(out.bottom - out.top));
    }
    m_openGLDevice->restoreViewPixels(current, clearScreen);
  }
  loadMatrix(GL_PROJECTION, m_projection);

  // A shaded viewport always hides what lies behind: without a clear of the screen its depth is cleared all the same.
  const bool withDepth = (clearScreen && mode > int32_t(KvGiRenderMode::k2DOptimized)) || shaded || isDragging();
  if (withDepth) {
    m_flatViewport = false;
    glLineWidth(1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (shaded) {
      glFrontFace(m_mirrored ? GL_CW : GL_CCW);
      glEnable(GL_LIGHTING);
      glEnable(GL_NORMALIZE);
      setupDefaultLights();
    } else {
      glDisable(GL_LIGHTING);
      glDisable(GL_NORMALIZE);
    }
    // Faces step back a little, so that edges drawn on them win the depth test.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
  } else {
    m_flatViewport = true;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_NORMALIZE);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  glDisable(GL_POLYGON_STIPPLE);
  // A view that applies world-to-eye itself (large coordinates) sends eye coordinates.
  const auto* classic = dynamic_cast<const KvGiOutputProjectionQueries*>(current);
  const bool eyeInput = classic && classic->isOutputInEyeCoordinates();
  const KvGeMatrix3d& inputToEye = eyeInput ? KvGeMatrix3d::kIdentity : current->viewingMatrix();
  loadMatrix(GL_MODELVIEW, inputToEye);
  m_inputToClip = m_projection * inputToEye;
  // Primitives reach this output in world or eye coordinates, not in device pixels as the base assumes: hatch
  // patterns, spaced in world units, go from the world to those.
  setPatternTransform(eyeInput ? current->viewingMatrix() : KvGeMatrix3d::kIdentity);

  const KvddColor clearColor = current->clearColor() == kClearWithDeviceBackground && device()
                                   ? KvddColor(device()->getBackgroundColor() & 0x00FFFFFF)
                                   : (palette() && paletteSize() > 0 ? palette()[0] : 0);
  glClearColor(GLclampf((clearColor & 0xFF) / 255.0), GLclampf(((clearColor >> 8) & 0xFF) / 255.0),
               GLclampf(((clearColor >> 16) & 0xFF) / 255.0), 0.0f);
  if (clearScreen) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.left, rect.bottom, rect.right - rect.left, rect.top - rect.bottom);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  m_backgroundColor = clearColor;
  m_faceColorOverride = false;
  m_edgeColorOverride = false;
  m_edgeModel = 2;
  if (const KvDbVisualStyle* style = visualStyle(); style && mode > int32_t(KvGiRenderMode::k2DOptimized)) {
    // The style's face colour: the background or its mono colour, for lit faces.
    const int32_t lighting = style->trait(KvDbVisualStyle::kFaceLightingModel);
    if (mode != int32_t(KvGiRenderMode::kWireframe) && (lighting == kPhongLighting || lighting == kGoochLighting)) {
      const int32_t colorMode = style->trait(KvDbVisualStyle::kFaceColorMode);
      if (colorMode == KvDbVisualStyle::kBackgroundColor) {
        m_faceColor = m_backgroundColor;
        m_faceColorOverride = true;
      } else if (colorMode == KvDbVisualStyle::kMonoFaceColor) {
        const auto mono = uint32_t(style->trait(KvDbVisualStyle::kMonoColor));
        m_faceColor = kvddRgb(uint8_t(mono >> 16), uint8_t(mono >> 8), uint8_t(mono));
        m_faceColorOverride = true;
      }
    }
    m_edgeModel = style->trait(KvDbVisualStyle::kEdgeModel);
    const int32_t edgeIndex = style->trait(KvDbVisualStyle::kEdgeColor);
    if ((m_edgeModel == 1 || m_edgeModel == 2) &&
        (style->trait(KvDbVisualStyle::kEdgeModifiers) & KvDbVisualStyle::kEdgeColorModifier) && edgeIndex > 0) {
      m_edgeColor = KvCmEntityColor::fromIndex(uint16_t(edgeIndex));
      m_edgeColorOverride = true;
    }
  }

  m_inEdges = false;
  m_inSilhouette = false;
  m_colorRestore = 0;
  m_keepFaceColor = false;
  m_operatorFlags = 0;
  m_litStateDirty = true;
  if (m_wideLines)
    m_wideLines->updateView(current);
}

// Lights.

std::array<float, 4> KvGiOpenGLGeometry::lightColor(const KvCmEntityColor& color) const {
  const KvddColor rgb = color.colorMethod() == KvCmColorMethod::kByACI
                            ? toGLColor(color)
                            : kvddRgb(color.red(), color.green(), color.blue());
  return {float((rgb & 0xFF) / 255.0), float(((rgb >> 8) & 0xFF) / 255.0), float(((rgb >> 16) & 0xFF) / 255.0), 1.0f};
}

void KvGiOpenGLGeometry::setupDefaultLights() {
  if (renderMode() <= int32_t(KvGiRenderMode::kHiddenLine))
    return;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  GLint maxLights = kMinimumGLLights;
  glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
  m_maxLights = std::max<int32_t>(maxLights, 1);
  const bool two = m_defaultLightType == kTwoDefaultLights;
  const int count = two ? 2 : 1;
  for (int i = 0; i < count; ++i) {
    const DefaultLight& light = two ? kTwoLights[i] : kOneLight;
    const double length = std::sqrt(light.x * light.x + light.y * light.y + 16.0);
    const GLfloat position[4] = {GLfloat(light.x / length), GLfloat(light.y / length), GLfloat(4.0 / length), 0.0f};
    const auto intensity = GLfloat(m_lightIntensity * light.share);
    const GLfloat color[4] = {intensity, intensity, intensity, 1.0f};
    const GLenum id = GL_LIGHT0 + GLenum(i);
    glEnable(id);
    glLightfv(id, GL_POSITION, position);
    glLightfv(id, GL_DIFFUSE, color);
    glLightfv(id, GL_SPECULAR, color);
  }
  for (int i = count; i < maxLights; ++i)
    glDisable(GL_LIGHT0 + GLenum(i));
  m_lightCount = 0;
  const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, kDefaultShininess);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  const std::array<float, 4> ambient = lightColor(m_ambientColor);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient.data());
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glPopMatrix();
}

void KvGiOpenGLGeometry::applyDefaultMaterial() {
  const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, kDefaultShininess);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glDisable(GL_TEXTURE_2D);
}

// User lights start at GL_LIGHT1; the first of them puts the default light out.
uint32_t KvGiOpenGLGeometry::nextLight(const KvCmEntityColor& color, float colorOut[4]) {
  glDisable(GL_LIGHT0);
  ++m_lightCount;
  const GLenum light = GL_LIGHT0 + GLenum(m_lightCount);
  const std::array<float, 4> diffuse = lightColor(color);
  std::copy(diffuse.begin(), diffuse.end(), colorOut);
  const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glLightfv(light, GL_DIFFUSE, diffuse.data());
  glLightfv(light, GL_SPECULAR, black);
  return light;
}

void KvGiOpenGLGeometry::applyLightAttenuation(uint32_t light, KvGiLightAttenuation attenuation, double intensity) {
  // A light of no intensity would divide by zero; it then keeps no attenuation at all.
  const auto k = GLfloat(intensity > 0.0 ? 1.0 / intensity : 1.0);
  GLfloat constant = k, linear = 0.0f, quadratic = 0.0f;
  if (attenuation == KvGiLightAttenuation::kInverseLinear) {
    constant = 0.0f;
    linear = k;
  } else if (attenuation == KvGiLightAttenuation::kInverseSquare) {
    constant = 0.0f;
    quadratic = k;
  }
  glLightf(light, GL_CONSTANT_ATTENUATION, constant);
  glLightf(light, GL_LINEAR_ATTENUATION, linear);
  glLightf(light, GL_QUADRATIC_ATTENUATION, quadratic);
}

uint32_t KvGiOpenGLGeometry::placePointLight(const KvGiPointLightTraitsData& light) {
  float color[4];
  const GLenum id = nextLight(light.color, color);
  const GLfloat position[4] = {GLfloat(light.position.x), GLfloat(light.position.y), GLfloat(light.position.z), 1.0f};
  glLightfv(id, GL_POSITION, position);
  applyLightAttenuation(id, light.attenuation, light.intensity);
  return id;
}

// User lights beyond the driver's last GL light are left out: GL would refuse them.
bool KvGiOpenGLGeometry::hasRoomForLight() const { return m_lightCount + 1 < m_maxLights; }

void KvGiOpenGLGeometry::addPointLight(const KvGiPointLightTraitsData& light) {
  if (m_defaultLightingOn || !hasRoomForLight())
    return;
  glEnable(placePointLight(light));
}

void KvGiOpenGLGeometry::addWebLight(const KvGiWebLightTraitsData& light) { addPointLight(light); }

void KvGiOpenGLGeometry::addSpotLight(const KvGiSpotLightTraitsData& light) {
  if (m_defaultLightingOn || !hasRoomForLight())
    return;
  const GLenum id = placePointLight(light);
  KvGeVector3d direction = light.target - light.position;
  if (!direction.isZeroLength())
    direction = direction.normal();
  const GLfloat spot[4] = {GLfloat(direction.x), GLfloat(direction.y), GLfloat(direction.z), 1.0f};
  glLightfv(id, GL_SPOT_DIRECTION, spot);
  // GL's cut-off is the half angle of the cone, in degrees.
  glLightf(id, GL_SPOT_CUTOFF, GLfloat(light.falloff * 0.5 / std::numbers::pi * 180.0));
  glEnable(id);
}

void KvGiOpenGLGeometry::addDistantLight(const KvGiDistantLightTraitsData& light) {
  if (m_defaultLightingOn || !hasRoomForLight())
    return;
  float color[4];
  const GLenum id = nextLight(light.color, color);
  KvGeVector3d towards = -light.direction;
  if (!towards.isZeroLength())
    towards = towards.normal();
  const GLfloat position[4] = {GLfloat(towards.x), GLfloat(towards.y), GLfloat(towards.z), 0.0f};
  glLightfv(id, GL_POSITION, position);
  GLfloat diffuse[4];
  glGetLightfv(id, GL_DIFFUSE, diffuse);
  for (int i = 0; i < 3; ++i)
    diffuse[i] = GLfloat(diffuse[i] * light.intensity);
  glLightfv(id, GL_DIFFUSE, diffuse);
  glEnable(id);
}

void KvGiOpenGLGeometry::setLightsState(int32_t state) {
  if (m_defaultLightingOn || renderMode() == int32_t(KvGiRenderMode::k2DOptimized))
    return;
  const bool shaded = renderMode() >= int32_t(KvGiRenderMode::kFlatShaded);
  if (state == 0 || state == 1) {
    glEnable(GL_DEPTH_TEST);
    if (shaded && m_lightCount > 0) {
      glDisable(GL_LIGHT0);
      for (int32_t i = 1; i <= m_lightCount; ++i)
        glEnable(GL_LIGHT0 + GLenum(i));
    }
  } else if (state == 2 || state == 3) {
    glDisable(GL_DEPTH_TEST);
    if (shaded && m_lightCount > 0) {
      for (int32_t i = m_lightCount; i >= 1; --i)
        glDisable(GL_LIGHT0 + GLenum(i));
      glEnable(GL_LIGHT0);
    }
  }
}
