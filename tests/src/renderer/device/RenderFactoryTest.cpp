// The render factory through a window platform device: the renderer check and description ask a GL context of the
// factory's own for its strings, the plain rendition it hands out until the renderer core joins, and the module's
// rasterisation bridge that it hands back.
#include <gmock/gmock.h>

#include "renderer/core/KvTrGL2RenderFactory.h"
#include "renderer/device/KvGLES2PlatformDevices.h"
#include "renderer/device/KvTrPlatformClientInterface.h"
#include "support/renderer/RecordingRendition.h"
#include "../gl/FakeRenderClient.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

class NoRasterizer : public KvTrPlatformClientInterface {
 public:
  bool rasterizeLinetype(uint32_t, std::vector<uint8_t>&, uint8_t) override { return false; }
  bool rasterizeFillstyle(uint32_t, std::vector<uint8_t>&, uint32_t, uint32_t, uint8_t) override { return false; }
};

}  // namespace

TEST(RenderFactory, ChecksAndDescribesTheGLRenderer) {
  NoRasterizer bridge;
  const KvTrRenderFactoryPtr factory = KvTrGL2RenderFactory::create(&bridge);
  EXPECT_EQ(factory->platformClient(), &bridge);
  FakeRenderClient client;
  EXPECT_EQ(factory->checkRenderer(&client, 0), uint32_t(KvTrRenderFactory::kRendererAvailable));
  const std::string text = factory->rendererDescription(&client).c_str();
  EXPECT_THAT(text, StartsWith("OpenGL driver vendor: "));
  EXPECT_THAT(text, HasSubstr("\nOpenGL renderer: "));
  EXPECT_THAT(text, HasSubstr("\nOpenGL driver version: "));
  EXPECT_THAT(text, HasSubstr("\nGLSL version: "));
  EXPECT_THAT(text, HasSubstr("\nOpenGL extensions:\nGL_"));
  EXPECT_TRUE(client.properties.empty()) << "the device's own window and context are left alone";
}

TEST(RenderFactory, HandsOutADefaultRenditionAndNoSettings) {
  NoRasterizer bridge;
  const KvTrRenderFactoryPtr factory = KvTrGL2RenderFactory::create(&bridge);
  const KvTrPlatformDevicePtr platform = KvPlatformGLES2Device::create(factory.get());
  FakeRenderClient client;
  const KvTrVisRenditionPtr rendition = platform->createRendition(&client);
  ASSERT_NE(rendition, nullptr);
  EXPECT_EQ(kvrxNumRefs(rendition.get()), 1u);
  EXPECT_EQ(rendition->capabilities(0xFF), 0u);
  EXPECT_EQ(factory->renditionSettings(rendition.get(), KvTrRenderFactory::kRenderSettings), 0);
}
