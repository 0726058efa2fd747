// How a material's textures are mapped onto geometry: the projection, what happens beyond the texture's edges, and
// the transform from model coordinates into texture space.
#pragma once

#include <array>
#include <cstdint>

class KvGiMapper {
 public:
  enum class Projection : int32_t { kInheritProjection = 0, kPlanar = 1, kBox = 2, kCylinder = 3, kSphere = 4 };
  enum class Tiling : int32_t { kInheritTiling = 0, kTile = 1, kCrop = 2, kClamp = 3, kMirror = 4 };
  enum class AutoTransform : int32_t { kInheritAutoTransform = 0, kNone = 1, kObject = 2, kModel = 4 };

  Projection projection() const { return m_projection; }
  void setProjection(Projection projection) { m_projection = projection; }
  Tiling uTiling() const { return m_uTiling; }
  Tiling vTiling() const { return m_vTiling; }
  void setUTiling(Tiling tiling) { m_uTiling = tiling; }
  void setVTiling(Tiling tiling) { m_vTiling = tiling; }
  AutoTransform autoTransform() const { return m_autoTransform; }
  void setAutoTransform(AutoTransform transform) { m_autoTransform = transform; }
  // The model-to-texture transform, row by row (a 4 x 4 matrix, identity by default).
  const std::array<double, 16>& transform() const { return m_transform; }
  void setTransform(const std::array<double, 16>& transform) { m_transform = transform; }

  bool operator==(const KvGiMapper&) const = default;

 private:
  Projection m_projection = Projection::kPlanar;
  Tiling m_uTiling = Tiling::kTile;
  Tiling m_vTiling = Tiling::kTile;
  AutoTransform m_autoTransform = AutoTransform::kNone;
  std::array<double, 16> m_transform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
