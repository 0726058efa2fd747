// The renderer camera: its matrices from view parameters and extents, pixel navigation and linked cameras.
#include <gtest/gtest.h>

#include <cmath>

#include "renderer/rendition/KvTrVisCamera.h"

namespace {

// A camera over a 400 x 300 output showing the whole of it, looking down -Z at a 10-unit box around the origin.
struct CameraRig {
  // The camera holds pointers to these four members, so they are declared before it and outlive
  // it. A test may change them in place, but must then call setModified(true) and update() for the
  // matrices to follow.
  KvTrVisOutputRect output{0, 0, 400, 300};
  KvTrVisProjectionFlags projection{{1, 0, 0, 0}};
  KvTrVisViewportRect viewport{0, 0, 1, 1};
  // There are two boxes, the minimum corners first and then the maximum corners. The second starts
  // with its minimum, 1, above its maximum, -1, and so counts as empty until a test fills it.
  KvTrVisSceneExtents extents{{{-5, -5, -5}, {1, 1, 1}}, {{5, 5, 5}, {-1, -1, -1}}};
  KvTrVisCamera camera;

  CameraRig() {
    attach(camera);
    KvTrVisViewParams& p = camera.params();
    p.position = {0, 0, 20};
    p.target = {0, 0, 0};
    p.fieldWidth = 40;
    p.fieldHeight = 30;
    // The view parameters were written directly, past the camera's own methods, so it has to be
    // told that its matrices are out of date.
    camera.setModified(true);
  }
  void attach(KvTrVisCamera& c) {
    c.setOutputRect(&output);
    c.setProjectionFlags(&projection);
    c.setViewportRect(&viewport);
    c.setSceneExtents(&extents);
  }
};

// Takes a world point through the eye and projection matrices and divides by w, which comes from
// the bottom row. In a parallel view w is 1; in perspective it shrinks towards the eye.
KvGePoint3d project(const KvTrVisCamera& camera, const KvGePoint3d& world) {
  const KvGeMatrix3d m = camera.params().projection * camera.params().worldToEye;
  const double w = m(3, 0) * world.x + m(3, 1) * world.y + m(3, 2) * world.z + m(3, 3);
  const KvGePoint3d p = m * world;
  return {p.x / w, p.y / w, p.z / w};
}

// Catches infinities as well as NaN, the usual results of dividing by a zero width or height.
bool allFinite(const KvGeMatrix3d& m) {
  for (const auto& row : m.entry) {
    for (double v : row) {
      if (!std::isfinite(v))
        return false;
    }
  }
  return true;
}

TEST(Camera, ExtentsSpanTheDepthRangeAndTheViewWindowSpansZeroToOne) {
  CameraRig rig;
  rig.camera.update();
  EXPECT_FALSE(rig.camera.isModified());
  // The depth range is the extents along the view axis with a unit margin on either side.
  EXPECT_NEAR(project(rig.camera, {0, 0, 6}).z, 0.0, 1e-12);
  EXPECT_NEAR(project(rig.camera, {0, 0, -6}).z, 1.0, 1e-12);
  const double front = project(rig.camera, {0, 0, 5}).z;
  EXPECT_GT(front, 0.0);
  EXPECT_LT(front, project(rig.camera, {0, 0, -5}).z);
  // 40 x 30 units fill the 4:3 output.
  EXPECT_NEAR(project(rig.camera, {-20, -15, 0}).x, 0.0, 1e-12);
  EXPECT_NEAR(project(rig.camera, {20, 15, 0}).y, 1.0, 1e-12);
  EXPECT_NEAR(rig.camera.params().viewportToOutput(0, 0), 400, 1e-12);
  // Scaling by 2 about (1, 1, 1) maps p to 2p - 1, which takes the 0 to 1 window to the -1 to 1
  // clip range.
  EXPECT_TRUE(rig.camera.params().screen.isEqualTo(KvGeMatrix3d().setToScaling(2.0, KvGePoint3d(1, 1, 1))));

  // Without a valid box but with a clip flag on, the depth stays 0 to 1 and parallel.
  rig.extents = {{{1, 1, 1}, {1, 1, 1}}, {{-1, -1, -1}, {-1, -1, -1}}};
  rig.camera.params().perspective = true;
  rig.camera.setModified(true);
  rig.camera.update();
  EXPECT_NEAR(project(rig.camera, {0, 0, 0}).z, 0.0, 1e-12);
  EXPECT_NEAR(project(rig.camera, {0, 0, 1}).z, 1.0, 1e-12);
  EXPECT_EQ(rig.camera.params().projection(3, 2), 0.0);
}

TEST(Camera, APerspectiveFrontAtTheEyeIsPulledIn) {
  CameraRig rig;
  rig.extents.min[1] = {-100, -100, -100};
  rig.extents.max[1] = {100, 100, 100};
  rig.camera.params().perspective = true;
  rig.camera.update();
  // The eye distance f follows from the diagonal of the view window, not from the position: 50 *
  // 51 / 42 is about 60.7. The box reaches 100 units forward, behind the eye, so the front plane
  // is held at 0.99 f, about 60.1, where w = 1 - z / f is still positive.
  const double f = std::sqrt(40.0 * 40 + 30 * 30) * 51.0 / 42.0;
  EXPECT_NEAR(project(rig.camera, {0, 0, 0.99 * f}).z, 0.0, 1e-9);
  EXPECT_NEAR(rig.camera.params().projection(3, 2), -1 / f, 1e-15);
}

TEST(Camera, AnEmptyOutputKeepsEveryMatrixFinite) {
  CameraRig rig;
  rig.output = {0, 0, 0, 0};
  rig.camera.update();
  // This is a reference into the camera, so the checks after the navigation calls read the new
  // values.
  const KvTrVisViewParams& p = rig.camera.params();
  for (const KvGeMatrix3d* m : {&p.viewportToOutput, &p.worldToEye, &p.projection, &p.screen, &p.eyeFromModel})
    EXPECT_TRUE(allFinite(*m));
  // These calls turn pixels into a share of the output, which is zero wide and high here.
  rig.camera.panPixels(5, 5);
  rig.camera.zoomAt(1, 1, 2);
  rig.camera.orbitPixels(3, 3, KvTrVisCamera::kOrbitFree, 0);
  rig.camera.update();
  EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.target.y));
  for (const KvGeMatrix3d* m : {&p.viewportToOutput, &p.worldToEye, &p.projection, &p.screen, &p.eyeFromModel})
    EXPECT_TRUE(allFinite(*m));
}

TEST(Camera, ZoomAtTheCentreKeepsTheTargetAndPanMovesByTheViewWindow) {
  CameraRig rig;
  rig.camera.update();
  // Pixel (200, 150) is the middle of the output, the one point whose zoom needs no pan. The
  // factor scales the window, so 0.5 takes the width from 40 to 20.
  rig.camera.zoomAt(200, 150, 0.5f);
  EXPECT_TRUE(rig.camera.isModified());
  EXPECT_NEAR(rig.camera.params().target.distanceTo({0, 0, 0}), 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(rig.camera.params().fieldWidth, 20);

  CameraRig panned;
  panned.camera.update();
  panned.camera.panPixels(100, 0);
  // A quarter of the output's width is a quarter of the 40-unit window, against the drag.
  EXPECT_NEAR(panned.camera.params().target.x, -10, 1e-12);
  EXPECT_NEAR(panned.camera.params().position.x, -10, 1e-12);
}

TEST(Camera, OrbitPixels) {
  CameraRig rig;
  rig.camera.update();
  // A copy, not a reference, so that it keeps the position from before the orbit.
  const KvTrVisViewParams before = rig.camera.params();
  rig.camera.orbitPixels(0, 40, KvTrVisCamera::kOrbitHorizontal, 0);
  EXPECT_FALSE(rig.camera.isModified()) << "a horizontal orbit ignores the vertical drag";
  EXPECT_EQ(rig.camera.params().position, before.position);

  // A nonzero last argument is the angle in radians, and the drag gives just the direction. The
  // eye and the up axis must both tilt by that 0.1.
  rig.camera.orbitPixels(0, 40, KvTrVisCamera::kOrbitFree, 0.1f);
  EXPECT_TRUE(rig.camera.isModified());
  const KvGeVector3d eye = rig.camera.params().position - rig.camera.params().target;
  EXPECT_NEAR(eye.length(), 20, 1e-9) << "the eye keeps its distance";
  EXPECT_NEAR(std::acos(eye.normal().dotProduct(KvGeVector3d::kZAxis)), 0.1, 1e-6);
  EXPECT_NEAR(std::acos(rig.camera.params().yAxis.dotProduct(KvGeVector3d::kYAxis)), 0.1, 1e-6);

  // With angle 0 the drag's length decides: the same drag turns twice as far as half of it.
  CameraRig a, b;
  a.camera.orbitPixels(10, 0, KvTrVisCamera::kOrbitFree, 0);
  b.camera.orbitPixels(20, 0, KvTrVisCamera::kOrbitFree, 0);
  const auto turned = [](const CameraRig& r) {
    return std::acos((r.camera.params().position - r.camera.params().target).normal().dotProduct(KvGeVector3d::kZAxis));
  };
  EXPECT_GT(turned(a), 0.0);
  EXPECT_NEAR(turned(b), 2 * turned(a), 1e-9);
}

TEST(Camera, OrbitAndZoomExtents) {
  CameraRig rig;
  // The second angle turns about the vertical axis, so a quarter turn takes the eye from (0, 0,
  // 20) to (20, 0, 0).
  rig.camera.orbit(0, std::numbers::pi / 2, 0, false);
  EXPECT_NEAR(rig.camera.params().position.x, 20, 1e-9);
  EXPECT_NEAR(rig.camera.params().position.z, 0, 1e-9);

  CameraRig extents;
  // Fills the second box while the first keeps its 10 units, and the zoom must follow the second.
  // Its centre is (4, 5, 0) and its size 4 x 2, which the factor 1.5 makes 6 x 3, with no widening
  // to the output's 4:3.
  extents.extents.min[1] = {2, 4, -1};
  extents.extents.max[1] = {6, 6, 1};
  extents.camera.zoomExtents(1.5f);
  EXPECT_NEAR(extents.camera.params().target.x, 4, 1e-12);
  EXPECT_NEAR(extents.camera.params().target.y, 5, 1e-12);
  EXPECT_DOUBLE_EQ(extents.camera.params().fieldWidth, 6);
  EXPECT_DOUBLE_EQ(extents.camera.params().fieldHeight, 3);
}

TEST(Camera, ViewportsOutsideTheOutputKeepThePlainScreenMapping) {
  CameraRig rig;
  rig.viewport = {1.5, 0, 2, 1};
  rig.camera.update();
  EXPECT_TRUE(rig.camera.params().screen.isEqualTo(KvGeMatrix3d().setToScaling(2.0, KvGePoint3d(1, 1, 1))));
  // Half outside on the right: the visible half is stretched over the clip range.
  rig.viewport = {0.5, 0, 1.5, 1};
  rig.camera.setModified(true);
  rig.camera.update();
  // Just 0 to 0.5 of the window is visible in x, so 0.5 lands at 1, where the plain mapping would
  // give 0.
  const KvGePoint3d middle = rig.camera.params().screen * KvGePoint3d(0.5, 0.5, 0.5);
  EXPECT_NEAR(middle.x, 1.0, 1e-12) << "the viewport's middle is the output's right edge";
}

TEST(Camera, LinkedCamerasFollowProxyAndSpreadModification) {
  CameraRig rig;
  KvTrVisCamera follower, quiet, child, proxy;
  for (KvTrVisCamera* c : {&follower, &quiet, &child, &proxy}) {
    rig.attach(*c);
    c->copyFrom(rig.camera);
    // Clears the modified flag, so that a flag seen later must have come through a link.
    c->update();
  }
  rig.camera.update();
  // Following takes both the owner link and the flag; quiet gets the link alone.
  follower.setOwner(&rig.camera);
  follower.setFollowsOwner(true);
  quiet.setOwner(&rig.camera);
  child.setParent(&rig.camera);
  rig.camera.translate({1, 2, 3});
  EXPECT_EQ(follower.params().target, KvGePoint3d(1, 2, 3));
  EXPECT_EQ(quiet.params().target, KvGePoint3d(0, 0, 0)) << "only followers that ask are moved";
  EXPECT_TRUE(child.isModified());
  EXPECT_FALSE(quiet.isModified());

  // With a proxy the camera navigates the proxy and copies it.
  proxy.setProxy(&rig.camera);
  rig.camera.translate({1, 0, 0});
  EXPECT_EQ(proxy.params().target, KvGePoint3d(1, 0, 0));
  EXPECT_EQ(rig.camera.params().target, KvGePoint3d(1, 0, 0));
  EXPECT_EQ(follower.params().target, KvGePoint3d(2, 2, 3));

  {
    KvTrVisCamera parent;
    child.setParent(&parent);
    EXPECT_EQ(child.parent(), &parent);
  }
  EXPECT_EQ(child.parent(), nullptr) << "a destroyed camera leaves no link behind";
  // Allocated by hand so that the owner can be destroyed while its follower lives on.
  auto* owner = new KvTrVisCamera;
  KvTrVisCamera follows;
  follows.setOwner(owner);
  follows.setFollowsOwner(true);
  delete owner;
  EXPECT_EQ(follows.owner(), nullptr);
}

}  // namespace
