// The OpenGL geometry's life, its pass brackets, the output state it filters (colour, alpha, pen width, highlight
// stipples), the extension checks and the numbered draw operations.
#include "output/opengl/KvGiOpenGLGeometry.h"

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "output/opengl/KvOpenGLWideLineBatch.h"
#include "kvbase/gi/traits/KvPsPlotStyleData.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvdb/tables/KvDbVisualStyle.h"

namespace {

constexpr KvddColor kNoColorSent = 0xFF000000;
// The draw flag that keeps hidden-line faces in their own colour.
constexpr uint32_t kKeepFaceColorFlag = 0x100000;
constexpr int32_t kStipplesOff = -2;
constexpr int32_t kStipplesOn = -1;
constexpr int32_t kExtensionNotAsked = -1;
// Highlight styles that thicken lines (1, 2) and that leave the stipples off (1).
constexpr int32_t kHighlightThick = 1;
constexpr int32_t kHighlightThickStippled = 2;
constexpr GLfloat kThickHighlightWidth = 3.0f;
constexpr GLint kHighlightLineStippleFactor = 3;
constexpr GLushort kHighlightLineStipple = 0x5555;

// The highlight polygon stipple: four rows of equal bytes, repeated eight times down the 32 rows.
const GLubyte* highlightStipple() {
  static const auto pattern = [] {
    std::array<GLubyte, 128> bytes{};
    constexpr GLubyte kRows[4] = {0x22, 0x55, 0x88, 0x55};
    for (int row = 0; row < 32; ++row)
      for (int b = 0; b < 4; ++b)
        bytes[row * 4 + b] = kRows[row % 4];
    return bytes;
  }();
  return pattern.data();
}

constexpr const char* kExtensionNames[kKvGiOpenGLExtensionCount] = {"GL_EXT_bgra", "GL_ARB_texture_non_power_of_two",
                                                                    "GL_ARB_texture_mirrored_repeat",
                                                                    "GL_ARB_transpose_matrix", "GL_EXT_blend_color"};

uint8_t red(KvddColor c) { return uint8_t(c); }
uint8_t green(KvddColor c) { return uint8_t(c >> 8); }
uint8_t blue(KvddColor c) { return uint8_t(c >> 16); }

}  // namespace

KvGiOpenGLGeometry::KvGiOpenGLGeometry() : m_ambientColor(KvCmEntityColor::fromIndex(kDefaultAmbientIndex)) {
  m_extensionSupport.fill(kExtensionNotAsked);
  m_vertexStaging.setSibling(&m_indexStaging);
  m_indexStaging.setSibling(&m_vertexStaging);
}

KvGiOpenGLGeometry::~KvGiOpenGLGeometry() = default;

void KvGiOpenGLGeometry::setupForPass(KvGsBaseDevice* device, KvGiOutputDevice* outputDevice) {
  setupForView(dynamic_cast<KvGsBaseVectorizeDevice*>(device), outputDevice);
}

void KvGiOpenGLGeometry::setDeviceRect(const KvGsDCRect& rect) {
  KvGsDCRect normal = rect;
  normal.normalize();
  KvGiBaseGeometry::setDeviceRect({normal.m_min.x, normal.m_min.y, normal.m_max.x, normal.m_max.y});
}

// The palette stays the device's; the geometry keeps a pointer to it.
void KvGiOpenGLGeometry::setDevicePalette(std::span<const uint32_t> palette) {
  setPalette(palette.data(), uint16_t(std::min<size_t>(palette.size(), UINT16_MAX)));
}

void KvGiOpenGLGeometry::setupForView(KvGsBaseVectorizeDevice* device, KvGiOutputDevice* outputDevice) {
  KvGiMaterialGeometry::setupForView(device, outputDevice);
  m_openGLDevice = dynamic_cast<KvGiOpenGLOutputDevice*>(outputDevice);
  m_stippleState = kStipplesOff;
  m_materialStippleOn = false;
  m_keepFaceColor = false;
  m_sentColor = kNoColorSent;
}

void KvGiOpenGLGeometry::setDrawFlags(uint32_t flags) { m_keepFaceColor = (flags & kKeepFaceColorFlag) != 0; }

void KvGiOpenGLGeometry::endView() {
  KvGiBaseGeometry::endView();
  m_openGLDevice = nullptr;
}

void KvGiOpenGLGeometry::endViewport() {
  if (m_openGLDevice && view())
    m_openGLDevice->onViewportFinished(view());
  KvGiMaterialGeometry::endViewport();
  m_vertexStaging.recycle();
  m_indexStaging.recycle();
}

int32_t KvGiOpenGLGeometry::renderMode() const { return view() ? int32_t(view()->mode()) : m_renderMode; }

KvddColor KvGiOpenGLGeometry::backgroundColor() const { return m_backgroundColor; }

void KvGiOpenGLGeometry::runCallback(void* context, void (*callback)(void*)) {
  if (callback)
    callback(context);
}

// Colour and alpha.

void KvGiOpenGLGeometry::setOutputColor(KvddColor color) {
  if ((m_inEdges && m_edgeColorOverride) || color == m_sentColor)
    return;
  m_sentColor = color;
  // Inside a face pass only the colour may change; the blend state is kept from outside it.
  if (m_alpha >= 0) {
    if (!m_insideTriangles) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      m_blendOn = true;
    }
    glColor4ub(red(color), green(color), blue(color), GLubyte(m_alpha));
    return;
  }
  if (m_blendOn && !m_insideTriangles) {
    glDisable(GL_BLEND);
    m_blendOn = false;
  }
  glColor4ub(red(color), green(color), blue(color), 255);
}

void KvGiOpenGLGeometry::setTransparencyAlpha(int32_t alpha) {
  if (alpha < 0)
    alpha = kKvddOpaque;
  if (alpha == m_alpha)
    return;
  m_alpha = alpha;
  const KvddColor color = m_sentColor == kNoColorSent ? 0 : m_sentColor;
  if (!m_insideTriangles) {
    glDepthMask(alpha >= 0 ? GL_FALSE : GL_TRUE);
    if (alpha >= 0) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
    m_blendOn = alpha >= 0;
  }
  glColor4ub(red(color), green(color), blue(color), GLubyte(alpha >= 0 ? alpha : 255));
}

// The pen width follows the lineweight the base converted, except while a silhouette pass draws at its own width.
void KvGiOpenGLGeometry::setPenWidth(int32_t pixels) {
  m_lineWeightPixels = pixels;
  if (!m_inSilhouette)
    m_penWidthPixels = view() ? std::max(pixels, 1) : 1.0;
}

void KvGiOpenGLGeometry::applyPlotStyle(const KvPsPlotStyleData& plotStyle) { setEntityColor(plotStyle.color); }

void KvGiOpenGLGeometry::applyHighlightStyle() {
  const int32_t style = highlightStyle();
  const bool thick = isHighlighted() && (style == kHighlightThick || style == kHighlightThickStippled);
  glLineWidth(thick ? kThickHighlightWidth : 1.0f);
  if (isHighlighted() && style != kHighlightThick) {
    if (m_stippleState != kStipplesOn) {
      glEnable(GL_POLYGON_STIPPLE);
      glPolygonStipple(highlightStipple());
      glEnable(GL_LINE_STIPPLE);
      glLineStipple(kHighlightLineStippleFactor, kHighlightLineStipple);
    }
    m_stippleState = kStipplesOn;
    return;
  }
  glDisable(GL_LINE_STIPPLE);
  if (!m_materialStippleOn) {
    m_stippleState = kStipplesOff;
    glDisable(GL_POLYGON_STIPPLE);
  }
}

KvddColor KvGiOpenGLGeometry::toGLColor(const KvCmEntityColor& color) const {
  switch (color.colorMethod()) {
    case KvCmColorMethod::kByACI:
      return palette() && color.colorIndex() < paletteSize() ? palette()[color.colorIndex()] : 0;
    case KvCmColorMethod::kByColor:
      return kvddRgb(color.red(), color.green(), color.blue());
    default:
      return 0;
  }
}

bool KvGiOpenGLGeometry::setGLDepthTest(bool enable) {
  GLboolean was = GL_FALSE;
  glGetBooleanv(GL_DEPTH_TEST, &was);
  if (enable)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  return was != GL_FALSE;
}

// Extensions.

const char* KvGiOpenGLGeometry::extensionName(int32_t index) const {
  return index >= 0 && index < kKvGiOpenGLExtensionCount ? kExtensionNames[index] : nullptr;
}

bool KvGiOpenGLGeometry::isExtensionAllowed(int32_t index) const {
  // The transpose-matrix and blend-colour paths are not used: the back end transposes itself and blends by alpha.
  return index == int32_t(KvGiOpenGLExtension::kBgra) || index == int32_t(KvGiOpenGLExtension::kTextureNonPowerOfTwo) ||
         index == int32_t(KvGiOpenGLExtension::kTextureMirroredRepeat);
}

// An occurrence counts only as a whole word of the blank-separated list.
bool KvGiOpenGLGeometry::checkExtension(const char* name, int32_t index) {
  if (!name || !*name || std::strchr(name, ' '))
    return false;
  const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!list)
    return false;
  const size_t length = std::strlen(name);
  for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends)
      return isExtensionAllowed(index);
  }
  return false;
}

bool KvGiOpenGLGeometry::isExtensionSupported(KvGiOpenGLExtension extension) {
  const int32_t index = int32_t(extension);
  if (index < 0 || index >= kKvGiOpenGLExtensionCount)
    return false;
  if (m_extensionSupport[index] == kExtensionNotAsked)
    m_extensionSupport[index] = checkExtension(extensionName(index), index) ? 1 : 0;
  return m_extensionSupport[index] == 1;
}

// Silhouettes.

// Silhouettes come with a visual style that asks for them, unless the draw operations switched them off or the
// style draws its faces with its own opacity.
bool KvGiOpenGLGeometry::isSilhouettedisplay() const {
  const KvDbVisualStyle* style = visualStyle();
  if ((m_operatorFlags & kKvGiNoSilhouettes) || !style)
    return false;
  if (!(style->trait(KvDbVisualStyle::kEdgeStyle) & KvDbVisualStyle::kSilhouettes))
    return false;
  return !(style->trait(KvDbVisualStyle::kFaceModifiers) & KvDbVisualStyle::kFaceOpacityModifier);
}

void KvGiOpenGLGeometry::beginSilhouettedisplay(int32_t widthPixels) {
  m_inSilhouette = true;
  m_penWidthPixels = widthPixels;
}

void KvGiOpenGLGeometry::endSilhouettedisplay() {
  m_inSilhouette = false;
  setPenWidth(m_lineWeightPixels);
}

// Draw operations. The conveyor's own operators (a numbering of their own) answer through the simplifier; the
// numbered operations of the classic pipeline come through drawOperator.

bool KvGiOpenGLGeometry::drawOperatorProc(KvGiDrawOperator op, int32_t* data) {
  return KvGiBaseGeometry::drawOperatorProc(op, data);
}

bool KvGiOpenGLGeometry::drawOperator(int32_t operation, void* data) {
  auto* word = static_cast<uint32_t*>(data);
  auto* byte = static_cast<uint8_t*>(data);
  const int32_t mode = renderMode();
  switch (KvGiOpenGLOperator(operation)) {
    case KvGiOpenGLOperator::kBeginEdges:
    case KvGiOpenGLOperator::kBeginEdges2:
      beginEdges(mode, nullptr);
      break;
    case KvGiOpenGLOperator::kEndEdges:
    case KvGiOpenGLOperator::kEndEdges2:
      endEdges(mode);
      break;
    case KvGiOpenGLOperator::kPolygonOffsetOff:
      if (word && (*word & 2))
        glDisable(GL_POLYGON_OFFSET_FILL);
      break;
    case KvGiOpenGLOperator::kPolygonOffsetOn:
      if (word && (*word & 2)) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
      }
      break;
    case KvGiOpenGLOperator::kQueryFaceFill:
      if (word) {
        *word = 0;
        bool faces = false, edges = false;
        const bool answer = shmFillMode(faces, edges);
        if (mode > int32_t(KvGiRenderMode::kHiddenLine) && !edges && (answer || faces))
          *word = 1;
      }
      break;
    case KvGiOpenGLOperator::kQueryEdgeModel:
      if (word)
        *word = uint32_t(m_edgeModel);
      break;
    case KvGiOpenGLOperator::kQuerySilhouetteEdgesPlain:
      // Without a visual style silhouette-marked edges are ordinary edges; with one, only where it draws facet
      // edges outside hidden-line mode.
      if (word)
        *word = !visualStyle() || (mode != int32_t(KvGiRenderMode::kHiddenLine) && m_edgeModel == 2) ? 1 : 0;
      break;
    case KvGiOpenGLOperator::kDepthTestOff:
      if (byte)
        *byte = glIsEnabled(GL_DEPTH_TEST) ? (glDisable(GL_DEPTH_TEST), 1) : 0;
      break;
    case KvGiOpenGLOperator::kDepthTestRestore:
      if (byte && *byte)
        glEnable(GL_DEPTH_TEST);
      break;
    case KvGiOpenGLOperator::kSetOperatorFlags:
      if (word)
        m_operatorFlags = *word;
      break;
    case KvGiOpenGLOperator::kClearOperatorFlags:
      m_operatorFlags = 0;
      break;
  }
  return true;
}
