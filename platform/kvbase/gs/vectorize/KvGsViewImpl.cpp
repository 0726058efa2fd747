// The framework's view: its camera, viewport and clipping, the models it shows, the matrices from world to screen
// coordinates, and the stack of saved views.
//
// Sections: context and line weights; viewport and its clip region, border and front and back clipping; the camera
// (lens, dolly, roll, orbit, zoom, zoomExtents); visibility and frozen layers; validity and render mode; the
// matrices from world to screen and the perspective; the screen rectangle and points in the viewport; models
// (add, erase, local viewport id); the saved views (pushView, popView).
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

#include <algorithm>
#include <cmath>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/traits/KvGiVisualStyle.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/KvGsBaseModule.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/gi/KvGiContext.h"

KVRX_DEFINE_MEMBERS(KvGsView, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGsViewImpl, KvGsView, nullptr)

namespace {

// A 35 mm camera's film diagonal in millimetres: the lens length over it gives the focal length in field units.
constexpr double kFilmDiagonal = 42.0;

}  // namespace

KvGsViewImpl::KvGsViewImpl() = default;

KvGsViewImpl::~KvGsViewImpl() {
  // Every model that numbered this view lists it, also after eraseAll took its drawables away (a layout empties its
  // views before it lets their model go, and a model held elsewhere lives on). A model that went first has already
  // taken itself out of this list.
  for (const ModelViewportId& entry : m_localIds) {
    if (auto* base = kvrxCast<KvGsBaseModel>(entry.model))
      base->removeView(this);
  }
  if (m_module)
    m_module->onViewDestroyed(this);
}

void KvGsViewImpl::init(KvGsBaseVectorizeDevice* device, const KvGsClientViewInfo* info,
                        bool enableLayerVisibilityPerView) {
  m_device = device;
  if (info)
    m_clientInfo = *info;
  m_layerVisibilityPerView = enableLayerVisibilityPerView;
}

void KvGsViewImpl::setBaseModule(KvGsBaseModule* module) { m_module = module; }

KvGsDevice* KvGsViewImpl::device() const { return m_device; }

void KvGsViewImpl::setUserGiContext(KvGiContext* context) { m_userContext = context; }

KvGiContext* KvGsViewImpl::userGiContext() const {
  if (m_userContext)
    return m_userContext.get();
  return m_device ? m_device->userGiContext() : nullptr;
}

// A view maps line weights either by its table or by this scale; setting the scale drops the table, so that scale
// 0 draws every line with the thinnest pen.
void KvGsViewImpl::setLineweightToDcScale(double scale) {
  m_lineweightToDcScale = scale;
  m_lineweightEnum.clear();
  invalidate();
}

void KvGsViewImpl::setLineweightEnum(const std::vector<uint8_t>& pixelsByIndex) {
  m_lineweightEnum = pixelsByIndex;
  invalidate();
}

double KvGsViewImpl::lineweightToPixels(int32_t lineweight) const {
  if (lineweight <= 0)
    return 0.0;
  if (!m_lineweightEnum.empty()) {
    // The table is indexed by the standard weights in ascending order; a weight maps to the entry of the largest
    // standard weight that does not exceed it.
    static constexpr int32_t kStandard[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                            53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    size_t index = 0;
    for (size_t i = 0; i < std::size(kStandard); ++i) {
      if (kStandard[i] <= lineweight)
        index = i;
    }
    return m_lineweightEnum[std::min(index, m_lineweightEnum.size() - 1)];
  }
  return lineweight * m_lineweightToDcScale;
}

void KvGsViewImpl::setViewport(const KvGePoint2d& lowerLeft, const KvGePoint2d& upperRight) {
  m_viewportLowerLeft = lowerLeft;
  m_viewportUpperRight = upperRight;
  m_viewportInPixels = false;
  invalidate();
}

void KvGsViewImpl::setViewport(const KvGsDCRect& screenRect) {
  m_viewportPixels = screenRect;
  m_viewportInPixels = true;
  invalidate();
}

void KvGsViewImpl::getViewport(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const {
  if (!m_viewportInPixels || !m_device) {
    lowerLeft = m_viewportLowerLeft;
    upperRight = m_viewportUpperRight;
    return;
  }
  // Pixels back to normalized device coordinates of the output rectangle (y flipped: pixel rows grow downwards).
  const KvGsDCRect out = m_device->outputRect();
  const double w = double(out.width());
  const double h = double(out.height());
  KvGsDCRect r = m_viewportPixels;
  lowerLeft = {w ? (r.m_min.x - out.m_min.x) / w : 0.0, h ? (r.m_min.y - out.m_min.y) / h : 0.0};
  upperRight = {w ? (r.m_max.x - out.m_min.x) / w : 1.0, h ? (r.m_max.y - out.m_min.y) / h : 1.0};
  // A rectangle given with its minimum at the top gives the lower-left corner from its maximum row.
  if (lowerLeft.y > upperRight.y)
    std::swap(lowerLeft.y, upperRight.y);
}

void KvGsViewImpl::getViewport(KvGsDCRect& screenRect) const { screenRect = viewportOnDevice(); }

void KvGsViewImpl::setViewportClipRegion(const std::vector<int>& counts, const std::vector<KvGePoint2d>& points) {
  size_t total = 0;
  for (int count : counts) {
    if (count < 0)
      throw KvError(Kvix::eInvalidInput, "a clip contour has a negative point count");
    total += static_cast<size_t>(count);
  }
  if (total != points.size())
    throw KvError(Kvix::eInvalidInput, "the clip contours' point counts do not add up to the points given");
  m_clipCounts = counts;
  m_clipPoints = points;
  invalidate();
}

void KvGsViewImpl::viewportClipRegion(std::vector<int>& counts, std::vector<KvGePoint2d>& points) const {
  counts = m_clipCounts;
  points = m_clipPoints;
}

void KvGsViewImpl::removeViewportClipRegion() {
  m_clipCounts.clear();
  m_clipPoints.clear();
  invalidate();
}

void KvGsViewImpl::setViewportBorderProperties(uint32_t color, int width) {
  m_borderColor = color;
  m_borderWidth = std::max(1, width);
  invalidate();
}

void KvGsViewImpl::getViewportBorderProperties(uint32_t& color, int& width) const {
  color = m_borderColor;
  width = m_borderWidth;
}

void KvGsViewImpl::setViewportBorderVisibility(bool visible) {
  m_borderVisible = visible;
  invalidate();
}

void KvGsViewImpl::setEnableFrontClip(bool enable) {
  m_frontClip = enable;
  invalidate();
}

void KvGsViewImpl::setFrontClip(double distance) {
  m_frontClipDistance = distance;
  invalidate();
}

void KvGsViewImpl::setEnableBackClip(bool enable) {
  m_backClip = enable;
  invalidate();
}

void KvGsViewImpl::setBackClip(double distance) {
  m_backClipDistance = distance;
  invalidate();
}

void KvGsViewImpl::setView(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector,
                           double fieldWidth, double fieldHeight, Projection projection) {
  if ((position - target).isZeroLength())
    throw KvError(Kvix::eInvalidInput, "the camera position equals the target");
  if (upVector.isZeroLength() || upVector.isParallelTo(position - target))
    throw KvError(Kvix::eInvalidInput, "the up vector is null or along the view direction");
  if (!(fieldWidth > 0.0) || !(fieldHeight > 0.0))
    throw KvError(Kvix::eInvalidInput, "the field must be positive");
  m_position = position;
  m_target = target;
  m_upVector = upVector;
  m_fieldWidth = fieldWidth;
  m_fieldHeight = fieldHeight;
  m_perspective = projection == kPerspective;
  onWorldToEyeChanged();
}

void KvGsViewImpl::setLensLength(double lensLength) {
  if (!(lensLength > 0.0))
    throw KvError(Kvix::eInvalidInput, "the lens length must be positive");
  m_lensLength = lensLength;
  onWorldToEyeChanged();
}

double KvGsViewImpl::focalLength() const {
  const double diagonal = std::hypot(m_fieldWidth, m_fieldHeight);
  return m_lensLength / kFilmDiagonal * diagonal;
}

void KvGsViewImpl::dolly(const KvGeVector3d& eyeVector) {
  const KvGeMatrix3d eyeToWorld = eyeToWorldMatrix();
  const KvGeVector3d move = eyeToWorld * eyeVector;
  m_position += move;
  m_target += move;
  onWorldToEyeChanged();
}

// Each camera setter is one change to a subclass told of every setter: the forms call this class's own step.
void KvGsViewImpl::dolly(double x, double y, double z) { KvGsViewImpl::dolly(KvGeVector3d(x, y, z)); }

void KvGsViewImpl::pan(double x, double y) { KvGsViewImpl::dolly(KvGeVector3d(x, y, 0.0)); }

void KvGsViewImpl::roll(double angle) {
  KvGeMatrix3d rotation;
  rotation.setToRotation(angle, (m_position - m_target).normal());
  m_upVector = rotation * m_upVector;
  onWorldToEyeChanged();
}

void KvGsViewImpl::orbit(double x, double y) {
  // Turns the camera about the target: first about the eye X axis, then about the eye Y axis.
  const KvGeVector3d zAxis = (m_position - m_target).normal();
  const KvGeVector3d xAxis = m_upVector.crossProduct(zAxis).normal();
  const KvGeVector3d yAxis = zAxis.crossProduct(xAxis);
  KvGeMatrix3d aboutX;
  aboutX.setToRotation(x, xAxis, m_target);
  KvGeMatrix3d aboutY;
  aboutY.setToRotation(y, aboutX * yAxis, m_target);
  const KvGeMatrix3d turn = aboutY * aboutX;
  m_position = turn * m_position;
  m_upVector = turn * yAxis;
  onWorldToEyeChanged();
}

void KvGsViewImpl::zoom(double factor) {
  if (!(factor > 0.0) || !std::isfinite(factor))
    throw KvError(Kvix::eInvalidInput, "the zoom factor must be positive and finite");
  m_fieldWidth /= factor;
  m_fieldHeight /= factor;
  onWorldToEyeChanged();
}

void KvGsViewImpl::zoomExtents(const KvGePoint3d& minPoint, const KvGePoint3d& maxPoint) {
  KvGeExtents3d box(minPoint, maxPoint);
  if (!box.isValidExtents())
    return;
  const KvGePoint3d center = box.center();
  const KvGeVector3d eyeDir = m_position - m_target;
  m_target = center;
  m_position = center + eyeDir;
  // The field fits the box's extent in eye coordinates, keeping the field's aspect ratio.
  box.transformBy(viewingMatrix());
  const KvGeVector3d size = box.diagonal();
  const double aspect = m_fieldWidth / m_fieldHeight;
  double width = std::max(size.x, size.y * aspect);
  if (!(width > 0.0))
    width = m_fieldWidth;
  m_fieldWidth = width;
  m_fieldHeight = width / aspect;
  onWorldToEyeChanged();
}

void KvGsViewImpl::show() {
  m_visible = true;
  invalidate();
}

void KvGsViewImpl::hide() {
  m_visible = false;
  if (m_device)
    m_device->invalidate(screenRect());
}

void KvGsViewImpl::freezeLayer(KvGiObjectId layer) {
  if (m_frozenLayers.insert(layer).second)
    invalidate();
}

void KvGsViewImpl::thawLayer(KvGiObjectId layer) {
  if (m_frozenLayers.erase(layer))
    invalidate();
}

void KvGsViewImpl::clearFrozenLayers() {
  if (m_frozenLayers.empty())
    return;
  m_frozenLayers.clear();
  invalidate();
}

bool KvGsViewImpl::isLayerVisible(KvGiObjectId layer) const { return m_frozenLayers.count(layer) == 0; }

void KvGsViewImpl::invalidate() {
  m_valid = false;
  m_invalidRect = screenRect();
  if (m_device)
    m_device->invalidate(m_invalidRect);
}

void KvGsViewImpl::invalidate(const KvGsDCRect& screenRect) {
  KvGsDCRect part = screenRect.normalized();
  part &= this->screenRect();
  if (part.isNull())
    return;
  m_valid = false;
  m_invalidRect |= part;
  if (m_device)
    m_device->invalidate(part);
}

bool KvGsViewImpl::isValid() const { return m_valid; }

void KvGsViewImpl::setValid(bool valid) {
  m_valid = valid;
  if (valid)
    m_invalidRect.setNull();
}

void KvGsViewImpl::setMode(RenderMode mode) {
  if (mode < kBoundingBox || mode > kGouraudShadedWithWireframe)
    throw KvError(Kvix::eInvalidInput, "unknown render mode");
  if (mode == m_mode)
    return;
  m_mode = mode;
  invalidate();
}

void KvGsViewImpl::onWorldToEyeChanged() { invalidate(); }

KvGeMatrix3d KvGsViewImpl::viewingMatrix() const {
  // Eye axes in world: z towards the camera, y the up vector made perpendicular to z, x = y × z.
  const KvGeVector3d zAxis = (m_position - m_target).normal();
  const KvGeVector3d xAxis = m_upVector.crossProduct(zAxis).normal();
  const KvGeVector3d yAxis = zAxis.crossProduct(xAxis);
  // The inverse of an orthonormal frame: the transposed rotation and the negated, rotated origin.
  KvGeMatrix3d m;
  const KvGeVector3d axes[3] = {xAxis, yAxis, zAxis};
  const KvGeVector3d origin = m_target.asVector();
  for (int row = 0; row < 3; ++row) {
    m.entry[row][0] = axes[row].x;
    m.entry[row][1] = axes[row].y;
    m.entry[row][2] = axes[row].z;
    m.entry[row][3] = -axes[row].dotProduct(origin);
  }
  return m;
}

KvGeMatrix3d KvGsViewImpl::eyeToWorldMatrix() const {
  const KvGeVector3d zAxis = (m_position - m_target).normal();
  const KvGeVector3d xAxis = m_upVector.crossProduct(zAxis).normal();
  const KvGeVector3d yAxis = zAxis.crossProduct(xAxis);
  KvGeMatrix3d m;
  m.setCoordSystem(m_target, xAxis, yAxis, zAxis);
  return m;
}

KvGeMatrix3d KvGsViewImpl::projectionMatrix() const {
  // The field maps to [-1, 1]; in perspective, eye points are also divided by (1 - z / focal length), so that the
  // target plane keeps its scale and points nearer the camera grow.
  KvGeMatrix3d m;
  m.entry[0][0] = 2.0 / m_fieldWidth;
  m.entry[1][1] = 2.0 / m_fieldHeight;
  if (m_perspective) {
    m.entry[3][2] = -1.0 / focalLength();
  }
  return m;
}

KvGeMatrix3d KvGsViewImpl::screenMatrix() const {
  // [-1, 1] onto the viewport's pixels, y flipped because pixel rows grow downwards.
  const KvGsDCRect rect = viewportOnDevice();
  const double x0 = rect.m_min.x;
  const double x1 = rect.m_max.x;
  const double yBottom = rect.m_min.y;
  const double yTop = rect.m_max.y;
  KvGeMatrix3d m;
  m.entry[0][0] = (x1 - x0) / 2.0;
  m.entry[0][3] = (x1 + x0) / 2.0;
  m.entry[1][1] = (yTop - yBottom) / 2.0;
  m.entry[1][3] = (yTop + yBottom) / 2.0;
  m.entry[2][2] = (std::fabs(x1 - x0) + std::fabs(yTop - yBottom)) / 4.0;
  return m;
}

KvGeMatrix3d KvGsViewImpl::eyeToScreenMatrix() const { return screenMatrix() * projectionMatrix(); }

KvGeMatrix3d KvGsViewImpl::worldToDeviceMatrix() const { return eyeToScreenMatrix() * viewingMatrix(); }

KvGeMatrix3d KvGsViewImpl::objectToDeviceMatrix() const { return worldToDeviceMatrix(); }

void KvGsViewImpl::getNumPixelsInUnitSquare(const KvGePoint3d& point, KvGePoint2d& pixelDensity,
                                            bool includePerspective) const {
  const KvGsDCRect rect = screenRect();
  double px = std::fabs(double(rect.m_max.x) - rect.m_min.x) / m_fieldWidth;
  double py = std::fabs(double(rect.m_max.y) - rect.m_min.y) / m_fieldHeight;
  if (m_perspective && includePerspective) {
    // A point nearer the camera than the target shows larger by focal / (focal - z).
    const KvGePoint3d eye = viewingMatrix() * point;
    const double focal = focalLength();
    const double depth = focal - eye.z;
    if (depth > 0.0) {
      px *= focal / depth;
      py *= focal / depth;
    }
  }
  pixelDensity = {px, py};
}

bool KvGsViewImpl::doPerspectivePt(KvGePoint3d& eyePoint) const {
  if (!m_perspective)
    return false;
  const double focal = focalLength();
  const double w = 1.0 - eyePoint.z / focal;
  if (w <= 0.0)
    return false;
  eyePoint = {eyePoint.x / w, eyePoint.y / w, eyePoint.z};
  return true;
}

bool KvGsViewImpl::doInversePerspectivePt(KvGePoint3d& eyePoint) const {
  if (!m_perspective)
    return false;
  const double w = 1.0 - eyePoint.z / focalLength();
  eyePoint = {eyePoint.x * w, eyePoint.y * w, eyePoint.z};
  return true;
}

KvGsDCRect KvGsViewImpl::viewportOnDevice() const {
  if (m_viewportInPixels)
    return m_viewportPixels;
  // Normalized device coordinates grow upwards from the output's bottom row, pixel rows downwards from its top.
  const KvGsDCRect out = m_device ? m_device->outputRect() : KvGsDCRect(0, 1, 0, 1);
  const double w = double(out.m_max.x) - out.m_min.x;
  const double up = double(out.m_min.y) - out.m_max.y;
  auto at = [](double origin, double size, double t) { return roundToPixel(origin + size * t); };
  return KvGsDCRect(at(out.m_min.x, w, m_viewportLowerLeft.x), at(out.m_min.x, w, m_viewportUpperRight.x),
                    at(out.m_max.y, up, m_viewportLowerLeft.y), at(out.m_max.y, up, m_viewportUpperRight.y));
}

KvGsDCRect KvGsViewImpl::screenRect() const { return viewportOnDevice().normalized(); }

void KvGsViewImpl::viewportDcCorners(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const {
  const KvGsDCRect rect = viewportOnDevice();
  lowerLeft = {double(rect.m_min.x), double(rect.m_min.y)};
  upperRight = {double(rect.m_max.x), double(rect.m_max.y)};
}

bool KvGsViewImpl::isPointInViewport(int x, int y) const {
  const KvGsDCRect rect = screenRect();
  return x >= rect.m_min.x && x <= rect.m_max.x && y >= rect.m_min.y && y <= rect.m_max.y;
}

bool KvGsViewImpl::isViewportOnScreen() const {
  if (!m_device)
    return false;
  return screenRect().intersects(m_device->outputRect());
}

bool KvGsViewImpl::pointInView(const KvGePoint3d& point) const {
  const KvGePoint3d p = worldToDeviceMatrix() * point;
  const KvGsDCRect rect = screenRect();
  return p.x >= rect.m_min.x && p.x <= rect.m_max.x && p.y >= rect.m_min.y && p.y <= rect.m_max.y;
}

bool KvGsViewImpl::viewExtents(KvGeExtents3d& extents) const {
  KvGeExtents3d all;
  for (const RootDrawable& root : m_drawables) {
    const auto* model = kvrxCast<KvGsBaseModel>(root.model);
    if (model && !model->enableViewExtentsCalculation())
      continue;
    KvGeExtents3d box;
    if (root.drawable && root.drawable->bounds(box) && box.isValidExtents())
      all.addExt(box);
  }
  if (!all.isValidExtents())
    return false;
  all.transformBy(viewingMatrix());
  extents = all;
  return true;
}

bool KvGsViewImpl::add(KvGiDrawable* drawable, KvGsModel* model) {
  if (!drawable)
    return false;
  for (const RootDrawable& root : m_drawables) {
    if (root.drawable.get() == drawable)
      return false;
  }
  m_drawables.push_back({KvSmartPtr<KvGiDrawable>(drawable), model});
  if (m_device && model)
    m_overlayData.ensure(static_cast<int>(m_device->gsModelOverlay(model)));
  if (auto* base = kvrxCast<KvGsBaseModel>(model))
    setLocalViewportId(model, base->addView(this));
  invalidate();
  return true;
}

bool KvGsViewImpl::erase(KvGiDrawable* drawable) {
  auto it = std::find_if(m_drawables.begin(), m_drawables.end(),
                         [drawable](const RootDrawable& root) { return root.drawable.get() == drawable; });
  if (it == m_drawables.end())
    return false;
  m_drawables.erase(it);
  invalidate();
  return true;
}

void KvGsViewImpl::eraseAll() {
  if (m_drawables.empty())
    return;
  m_drawables.clear();
  invalidate();
}

KvGiDrawable* KvGsViewImpl::rootDrawableAt(int index) const {
  if (index < 0 || index >= numRootDrawables())
    return nullptr;
  return m_drawables[static_cast<size_t>(index)].drawable.get();
}

KvGiObjectId KvGsViewImpl::rootDrawableIdAt(int index) const {
  const KvGiDrawable* drawable = rootDrawableAt(index);
  return drawable && drawable->isPersistent() ? drawable->id() : nullptr;
}

KvGiDrawable* KvGsViewImpl::drawableAt(size_t index) const {
  if (index >= m_drawables.size())
    throw KvError(Kvix::eInvalidIndex, "no root drawable at that index");
  return m_drawables[index].drawable.get();
}

KvGsNode* KvGsViewImpl::getRootNode(const RootDrawable& root) {
  auto* model = kvrxCast<KvGsBaseModel>(root.model);
  return model ? model->drawableGsNode(root.drawable.get()) : nullptr;
}

std::vector<KvGsModel*> KvGsViewImpl::models() const {
  std::vector<KvGsModel*> out;
  for (const RootDrawable& root : m_drawables) {
    if (root.model && std::find(out.begin(), out.end(), root.model) == out.end())
      out.push_back(root.model);
  }
  return out;
}

uint32_t KvGsViewImpl::localViewportId(const KvGsModel* model) const {
  for (const ModelViewportId& entry : m_localIds) {
    if (entry.model == model)
      return entry.id;
  }
  return KvGsNode::kAllViews;
}

void KvGsViewImpl::setLocalViewportId(const KvGsModel* model, uint32_t id) {
  for (ModelViewportId& entry : m_localIds) {
    if (entry.model == model) {
      entry.id = id;
      return;
    }
  }
  m_localIds.push_back({model, id});
}

void KvGsViewImpl::forgetModel(const KvGsModel* model) {
  std::erase_if(m_drawables, [model](const RootDrawable& root) { return root.model == model; });
  std::erase_if(m_localIds, [model](const ModelViewportId& entry) { return entry.model == model; });
  invalidate();
}

void KvGsViewImpl::viewParameters(KvGsView* target) const {
  auto* impl = kvrxCast<KvGsViewImpl>(target);
  if (!impl)
    throw KvError_NotThatKindOfClass(target ? target->isA()->name() : nullptr, L"KvGsViewImpl");
  impl->m_position = m_position;
  impl->m_target = m_target;
  impl->m_upVector = m_upVector;
  impl->m_fieldWidth = m_fieldWidth;
  impl->m_fieldHeight = m_fieldHeight;
  impl->m_perspective = m_perspective;
  impl->m_lensLength = m_lensLength;
  impl->m_viewportLowerLeft = m_viewportLowerLeft;
  impl->m_viewportUpperRight = m_viewportUpperRight;
  impl->m_viewportInPixels = m_viewportInPixels;
  impl->m_viewportPixels = m_viewportPixels;
  impl->m_frontClip = m_frontClip;
  impl->m_backClip = m_backClip;
  impl->m_frontClipDistance = m_frontClipDistance;
  impl->m_backClipDistance = m_backClipDistance;
  impl->m_mode = m_mode;
  impl->onWorldToEyeChanged();
}

bool KvGsViewImpl::safeZoom(const KvGsDCPoint& pixel, double factor) {
  // The eye point under the pixel moves to the target, the field shrinks, and the point moves back under the pixel.
  const KvGeMatrix3d screenToEye = eyeToScreenMatrix().inverse();
  const KvGePoint3d eye = screenToEye * KvGePoint3d(pixel.x, pixel.y, 0.0);
  zoom(factor);
  const KvGeVector3d shift(eye.x - eye.x / factor, eye.y - eye.y / factor, 0.0);
  dolly(shift);
  return true;
}

bool KvGsViewImpl::safePan(const KvGsDCPoint& offset) {
  // Pixels to eye units: the picture follows the offset, so the camera moves the other way.
  const KvGeMatrix3d screenToEye = eyeToScreenMatrix().inverse();
  const KvGePoint3d a = screenToEye * KvGePoint3d(0.0, 0.0, 0.0);
  const KvGePoint3d b = screenToEye * KvGePoint3d(offset.x, offset.y, 0.0);
  dolly(KvGeVector3d(a.x - b.x, a.y - b.y, 0.0));
  return true;
}

void KvGsViewImpl::pushView() {
  if (m_viewStack.size() >= kMaxViewStack)
    m_viewStack.erase(m_viewStack.begin());
  m_viewStack.push_back({m_position, m_target, m_upVector, m_fieldWidth, m_fieldHeight, m_perspective, m_lensLength});
}

bool KvGsViewImpl::popView(bool restore) {
  if (m_viewStack.empty())
    return false;
  const Camera camera = m_viewStack.back();
  m_viewStack.pop_back();
  if (!restore)
    return false;
  m_position = camera.position;
  m_target = camera.target;
  m_upVector = camera.upVector;
  m_fieldWidth = camera.fieldWidth;
  m_fieldHeight = camera.fieldHeight;
  m_perspective = camera.perspective;
  m_lensLength = camera.lensLength;
  onWorldToEyeChanged();
  return true;
}

// The composite setters call this class's own steps, so that a subclass told of each setter hears of one call once.
void KvGsViewImpl::setViewport(const KvGsDCRectDouble& screenRect) {
  KvGsViewImpl::setViewport(roundDCRect(screenRect));
}

void KvGsViewImpl::zoomWindow(const KvGePoint2d& lowerLeft, const KvGePoint2d& upperRight) {
  const double width = std::fabs(upperRight.x - lowerLeft.x);
  const double height = std::fabs(upperRight.y - lowerLeft.y);
  if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height))
    return;
  // The window's centre becomes the target; the field grows or shrinks so that the whole window shows.
  KvGsViewImpl::pan((lowerLeft.x + upperRight.x) / 2.0, (lowerLeft.y + upperRight.y) / 2.0);
  KvGsViewImpl::zoom(std::min(m_fieldWidth / width, m_fieldHeight / height));
}

namespace {

// Stores a display setting; true (and the view is to be invalidated) when it changed.
template <class T>
bool store(T& field, const T& value) {
  if (field == value)
    return false;
  field = value;
  return true;
}

}  // namespace

void KvGsViewImpl::setVisualStyle(KvGiObjectId visualStyle) {
  if (store(m_visualStyle, visualStyle))
    invalidate();
}

void KvGsViewImpl::setVisualStyle(const KvGiVisualStyle& visualStyle) {
  if (m_visualStyleObject && *m_visualStyleObject == visualStyle)
    return;
  m_visualStyleObject = std::make_unique<KvGiVisualStyle>(visualStyle);
  invalidate();
}

bool KvGsViewImpl::visualStyle(KvGiVisualStyle& visualStyle) const {
  if (!m_visualStyleObject)
    return false;
  visualStyle = *m_visualStyleObject;
  return true;
}

void KvGsViewImpl::setBackground(KvGiObjectId background) {
  if (store(m_background, background))
    invalidate();
}

void KvGsViewImpl::setBackgroundColor(uint32_t color) {
  if (store(m_backgroundColor, color))
    invalidate();
}

void KvGsViewImpl::enableDefaultLighting(bool on) {
  if (store(m_defaultLighting, on))
    invalidate();
}

void KvGsViewImpl::enableAntiAliasing(bool on) {
  if (store(m_antiAliasing, on))
    invalidate();
}

void KvGsViewImpl::enableStereo(bool on) {
  if (store(m_stereo, on))
    invalidate();
}

void KvGsViewImpl::setStereoParameters(double magnitude, double parallax) {
  const bool magnitudeChanged = store(m_stereoMagnitude, magnitude);
  if (store(m_stereoParallax, parallax) || magnitudeChanged)
    invalidate();
}

void KvGsViewImpl::setViewport3dClipping(const KvRxObject* clipping) {
  if (clipping == m_clipping3d.get())
    return;
  m_clipping3d = clipping;
  invalidate();
}

void KvGsViewImpl::setLinetypeScaleMultiplier(double multiplier) {
  if (store(m_linetypeScale, multiplier))
    invalidate();
}

void KvGsViewImpl::setAlternateLinetypeScaleMultiplier(double multiplier) {
  if (store(m_alternateLinetypeScale, multiplier))
    invalidate();
}
