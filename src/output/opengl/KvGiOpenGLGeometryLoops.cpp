// Faces of the OpenGL geometry whose loops cross each other too often to be tessellated, filled by the odd rule as
// spans of window rows. The loops are mapped to window coordinates through the current GL transforms; every pixel row
// they reach is cut at the row's centre, and the stretches between the first and second crossing, the third and
// fourth, and so on are inside. Each stretch is drawn as a quad one row high whose corners are taken back onto the
// face's plane, so that depth and lighting stay those of the face; the quad covers exactly the pixel centres of the
// row that the odd rule puts inside. A textured face's mapper projects positions onto a plane, so each corner takes
// the texture coordinates of its own point, as the face's vertices do.
#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "output/opengl/KvGiOpenGLGeometry.h"

namespace {

// A 4 x 4 matrix in GL's order: column by column.
using Matrix = std::array<double, 16>;

Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k)
        r[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
  return r;
}

// Gauss-Jordan with partial pivoting; false for a singular matrix.
bool invert(const Matrix& m, Matrix& inverse) {
  double a[4][8];
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      a[row][column] = m[column * 4 + row];
      a[row][column + 4] = row == column ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int row = c + 1; row < 4; ++row)
      if (std::fabs(a[row][c]) > std::fabs(a[pivot][c]))
        pivot = row;
    if (!(std::fabs(a[pivot][c]) > 0.0))
      return false;
    std::swap(a[c], a[pivot]);
    const double scale = 1.0 / a[c][c];
    for (double& v : a[c])
      v *= scale;
    for (int row = 0; row < 4; ++row)
      if (row != c) {
        const double f = a[row][c];
        for (int k = 0; k < 8; ++k)
          a[row][k] -= f * a[c][k];
      }
  }
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      inverse[column * 4 + row] = a[row][column + 4];
  return true;
}

std::array<double, 4> transform(const Matrix& m, double x, double y, double z, double w) {
  std::array<double, 4> r{};
  for (int row = 0; row < 4; ++row)
    r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
  return r;
}

// World to window and back onto one plane, from the GL state of the moment.
class WindowMapping {
 public:
  bool read(const KvGePoint3d& onPlane, const KvGeVector3d& normal) {
    Matrix model, projection;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetIntegerv(GL_VIEWPORT, viewport);
    m_toClip = multiply(projection, model);
    m_left = viewport[0];
    m_bottom = viewport[1];
    m_width = viewport[2];
    m_height = viewport[3];
    m_origin = onPlane;
    m_normal = normal;
    return m_width > 0 && m_height > 0 && invert(m_toClip, m_fromClip);
  }

  int32_t bottom() const { return m_bottom; }
  int32_t top() const { return m_bottom + m_height; }
  double left() const { return m_left; }
  double right() const { return double(m_left) + m_width; }

  // False for a point behind the eye.
  bool toWindow(const KvGePoint3d& p, double& x, double& y) const {
    const auto c = transform(m_toClip, p.x, p.y, p.z, 1.0);
    if (!(c[3] > 0.0))
      return false;
    x = m_left + (c[0] / c[3] + 1.0) * 0.5 * m_width;
    y = m_bottom + (c[1] / c[3] + 1.0) * 0.5 * m_height;
    return std::isfinite(x) && std::isfinite(y);
  }

  // The point of the plane that the window point (x, y) shows; false where the line of sight runs along the plane.
  bool onPlane(double x, double y, KvGePoint3d& out) const {
    const double nx = 2.0 * (x - m_left) / m_width - 1.0;
    const double ny = 2.0 * (y - m_bottom) / m_height - 1.0;
    const auto nearPoint = transform(m_fromClip, nx, ny, -1.0, 1.0);
    const auto farPoint = transform(m_fromClip, nx, ny, 1.0, 1.0);
    if (nearPoint[3] == 0.0 || farPoint[3] == 0.0)
      return false;
    const KvGePoint3d a(nearPoint[0] / nearPoint[3], nearPoint[1] / nearPoint[3], nearPoint[2] / nearPoint[3]);
    const KvGePoint3d b(farPoint[0] / farPoint[3], farPoint[1] / farPoint[3], farPoint[2] / farPoint[3]);
    const double along = m_normal.dotProduct(b - a);
    if (!(std::fabs(along) > 0.0))
      return false;
    const double t = m_normal.dotProduct(m_origin - a) / along;
    out = a + (b - a) * t;
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
  }

 private:
  Matrix m_toClip{}, m_fromClip{};
  int32_t m_left = 0, m_bottom = 0, m_width = 0, m_height = 0;
  KvGePoint3d m_origin;
  KvGeVector3d m_normal;
};

struct WindowEdge {
  double x0, y0, x1, y1;  // y0 < y1
};

KvGeVector3d newellNormal(std::span<const std::vector<uint32_t>> loops, const KvGePoint3d* vertices) {
  KvGeVector3d n;
  for (const std::vector<uint32_t>& loop : loops)
    for (size_t i = 0; i < loop.size(); ++i) {
      const KvGePoint3d& a = vertices[loop[i]];
      const KvGePoint3d& b = vertices[loop[(i + 1) % loop.size()]];
      n += KvGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
  return n;
}

}  // namespace

void KvGiOpenGLGeometry::filledLoopsOut(std::span<const std::vector<uint32_t>> loops, const KvGeVector3d* normal) {
  const KvGePoint3d* vertices = vertexDataList();
  if (!vertices || loops.empty() || loops.front().empty())
    return;
  const KvGeVector3d planeNormal = normal ? *normal : newellNormal(loops, vertices);
  if (planeNormal.isZeroLength())
    return;
  const bool inside = m_insideTriangles;
  if (inside)
    glEnd();
  WindowMapping mapping;
  std::vector<WindowEdge> edges;
  bool mapped = mapping.read(vertices[loops.front().front()], planeNormal);
  for (const std::vector<uint32_t>& loop : loops) {
    for (size_t i = 0; i < loop.size() && mapped; ++i) {
      double ax, ay, bx, by;
      mapped = mapping.toWindow(vertices[loop[i]], ax, ay) &&
               mapping.toWindow(vertices[loop[(i + 1) % loop.size()]], bx, by);
      if (mapped && ay != by)
        edges.push_back(ay < by ? WindowEdge{ax, ay, bx, by} : WindowEdge{bx, by, ax, ay});
    }
  }
  if (mapped && !edges.empty()) {
    std::sort(edges.begin(), edges.end(), [](const WindowEdge& a, const WindowEdge& b) { return a.y0 < b.y0; });
    double lowest = edges.front().y0, highest = lowest;
    for (const WindowEdge& e : edges)
      highest = std::max(highest, e.y1);
    // Rows whose centre (row + 0.5) lies within the loops and the viewport.
    const int32_t firstRow = int32_t(std::max(double(mapping.bottom()), std::floor(lowest - 0.5)));
    const int32_t lastRow = int32_t(std::min(double(mapping.top() - 1), std::ceil(highest)));
    std::vector<const WindowEdge*> active;
    std::vector<double> crossings;
    constexpr int32_t kCornerIndices[4] = {0, 1, 2, 3};
    std::vector<std::array<double, 2>> cornerCoordinates(4);
    size_t next = 0;
    if (normal)
      glNormal3d(normal->x, normal->y, normal->z);
    // A quad faces the way its window corners turn; none may be culled.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_CULL_FACE);
    glBegin(GL_QUADS);
    for (int32_t row = firstRow; row <= lastRow; ++row) {
      const double y = row + 0.5;
      while (next < edges.size() && edges[next].y0 <= y)
        active.push_back(&edges[next++]);
      std::erase_if(active, [y](const WindowEdge* e) { return e->y1 <= y; });
      crossings.clear();
      for (const WindowEdge* e : active)
        crossings.push_back(e->x0 + (y - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0));
      std::sort(crossings.begin(), crossings.end());
      for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
        const double from = std::max(crossings[k], mapping.left());
        const double to = std::min(crossings[k + 1], mapping.right());
        if (!(to > from))
          continue;
        KvGePoint3d corners[4];
        if (!mapping.onPlane(from, row, corners[0]) || !mapping.onPlane(to, row, corners[1]) ||
            !mapping.onPlane(to, row + 1.0, corners[2]) || !mapping.onPlane(from, row + 1.0, corners[3]))
          continue;
        if (m_textureCoordinatesOn)
          mapperRenderItem().computeCoordinates(corners, 4, kCornerIndices, planeNormal, cornerCoordinates);
        for (int k = 0; k < 4; ++k) {
          if (m_textureCoordinatesOn)
            glTexCoord2d(cornerCoordinates[k][0], cornerCoordinates[k][1]);
          glVertex3d(corners[k].x, corners[k].y, corners[k].z);
        }
      }
    }
    glEnd();
    glPopAttrib();
  }
  if (inside)
    glBegin(GL_TRIANGLES);
}
