// The caution's fade through the real renderer, in a kit of its own that has
// drawn nothing yet: start-up takes the warm-up's first step before the
// fade's second frame, so that step must ready the way the fade draws (a
// software GL would otherwise build its code in that frame).
#include "gl_fixture.h"
#include "platform/sdlgl/sdlgl_kit.h"

namespace {

using gltest::GlKitTest;

class CautionFadeWarmUpTest : public GlKitTest {};

TEST_F(CautionFadeWarmUpTest, TheFirstWarmUpStepReadiesTheWayTheCautionFadesIn) {
    // Opaque, of the screen's size (not a power of two): shown whole.
    const int caution = Solid(64, 48, 0xFF808080);
    ASSERT_EQ(k().UploadImagePixels(caution, 1), 0);
    EXPECT_TRUE(k().PrepareDrawing());
    const long readied = k().renderer().FirstUses();
    for (const int brightness : {5, 130, 255}) {
        SCOPED_TRACE(brightness);
        k().ClearRenderTarget();
        k().SetTintColor(brightness, brightness, brightness);
        k().DrawImageStretched(0, 0, 64, 48, caution, 0);
        const uint32_t grey = static_cast<uint32_t>((128 * brightness + 127) / 255);
        EXPECT_ARGB_NEAR(Pixel(kBackBuffer, 10, 10), 255, grey, grey, grey, 1);
        EXPECT_EQ(k().renderer().FirstUses(), readied);
    }
}

}  // namespace
