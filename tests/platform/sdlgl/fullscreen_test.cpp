// Full screen and back on an X server without a window manager (Xvfb). Nobody
// carries out the switch to full screen there, so the window keeps its size while
// SDL reports the desktop's; the picture must still fill the window it really has.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "gl_fixture.h"
#include "platform/sdlgl/x11_window.h"
#include "x11_pixels.h"

namespace {

// An Xvfb server of our own on a free display, ended when this goes away.
class XvfbServer {
public:
    // False when Xvfb is not installed or does not come up within 20 s.
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        return true;
    }
    ~XvfbServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The colours the X server shows at the centres of the window's four quarters,
// as 0xRRGGBB, top left first.
struct Quarters {
    uint32_t px[4] = {};
    bool operator==(const Quarters& o) const {
        for (int i = 0; i < 4; ++i)
            if (px[i] != o.px[i]) return false;
        return true;
    }
};
std::ostream& operator<<(std::ostream& os, const Quarters& q) {
    return os << std::hex << q.px[0] << " " << q.px[1] << " " << q.px[2] << " " << q.px[3];
}

Quarters ShownQuarters(SDL_Window* window) {
    Quarters q;
    int w = 0, h = 0;
    if (!sdlgl::X11WindowSize(window, w, h)) return q;
    const int xs[4] = {w / 4, 3 * w / 4, w / 4, 3 * w / 4};
    const int ys[4] = {h / 4, h / 4, 3 * h / 4, 3 * h / 4};
    gltest::ReadX11WindowPixels(window, xs, ys, 4, q.px);
    return q;
}

// Fills the back buffer with four quarters: red, green / blue, white.
void DrawQuarters(Kit& k, int w, int h) {
    k.ClearRenderTarget();
    k.DrawRectangle(0, 0, w / 2, h / 2, 0xFFFF0000, 1);
    k.DrawRectangle(w / 2, 0, w, h / 2, 0xFF00FF00, 1);
    k.DrawRectangle(0, h / 2, w / 2, h, 0xFF0000FF, 1);
    k.DrawRectangle(w / 2, h / 2, w, h, 0xFFFFFFFF, 1);
}

void Pump(Kit& k) {
    for (int i = 0; i < 5; ++i) {
        k.PumpWindowMessages();
        SDL_Delay(10);
    }
}

TEST(FullScreenWithoutWindowManager, ThePictureFillsTheWindowItReallyHasAndBack) {
    XvfbServer server;
    if (!server.Start()) GTEST_SKIP() << "Xvfb is not installed";
    gltest::EnvGuard driver("SDL_VIDEODRIVER"), display("DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing_support::TempWorkDir dir;
    auto kit = std::make_unique<sdlgl::SdlGlKit>();
    SetKit(kit.get());
    // The kit ends before the server does, also when a check stops the test early.
    struct Ending {
        sdlgl::SdlGlKit& kit;
        ~Ending() {
            kit.ShutdownSystem();
            SetKit(nullptr);
            ResetLogForTests();
        }
    } ending{*kit};
    kit->SetScreenMode(320, 240, 32, 60);
    ASSERT_EQ(kit->InitSystem(), 0);
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11") << "the video system was already running";
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    const Quarters expected{{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};
    auto shown = [&](int w, int h) {
        Pump(*kit);
        DrawQuarters(*kit, w, h);
        kit->PresentFrame();
        return ShownQuarters(window);
    };
    int w = 0, h = 0;
    EXPECT_EQ(shown(320, 240), expected);
    kit->WindowPixelSize(w, h);
    EXPECT_EQ(w, 320);

    // Full screen: the window keeps its size here, and the picture follows it.
    kit->SetWindowedMode(0);
    EXPECT_EQ(shown(320, 240), expected);
    kit->WindowPixelSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    // Back to a window of another size, as the display settings do it.
    kit->SetScreenMode(400, 300, 32, 60);
    kit->SetWindowedMode(1);
    EXPECT_EQ(shown(400, 300), expected);
    kit->WindowPixelSize(w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);

    // Resized on the server behind SDL's back, as a window manager may: the
    // window's events say so and the next present follows.
    ASSERT_TRUE(gltest::ResizeX11Window(window, 200, 150));
    EXPECT_EQ(shown(400, 300), expected);
    kit->WindowPixelSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);

}

}  // namespace
