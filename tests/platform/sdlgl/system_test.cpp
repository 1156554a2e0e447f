// Window and system of the SDL/GL kit: starting with and without a display, the
// single-instance lock, the closed-window signal, message boxes without a
// screen, settings recorded before start, and the input helpers.
#include <SDL2/SDL.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <set>
#include <thread>

#include "gl_fixture.h"
#include "platform/sdlgl/input_map.h"

namespace {

using sdlgl::SdlGlKit;

// Every test here makes its own kit (at most one lives at a time).
class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir = std::make_unique<testing_support::TempWorkDir>();
        kit = std::make_unique<SdlGlKit>();
        SetKit(kit.get());
    }
    void TearDown() override {
        kit->ShutdownSystem();
        kit.reset();
        SetKit(nullptr);
        ResetLogForTests();
        dir.reset();
    }
    std::unique_ptr<testing_support::TempWorkDir> dir;
    std::unique_ptr<SdlGlKit> kit;
};

using gltest::EnvGuard;

TEST_F(SystemTest, SettingsBeforeStartAreRecordedAndApplied) {
    EXPECT_EQ(kit->SetWindowTitle("\x83\x65\x83\x58\x83\x67"), 0);   // "tesuto" in CP932
    EXPECT_EQ(kit->SetScreenMode(0, 480, 32, 60), -1);
    EXPECT_EQ(kit->SetScreenMode(640, 480, 24, 60), -1);
    EXPECT_EQ(kit->SetScreenMode(320, 240, 16, 60), 0);
    EXPECT_EQ(kit->SetWindowIconResource(103), 0);
    EXPECT_EQ(kit->SelectRenderTarget(kBackBuffer), 0);
    EXPECT_EQ(kit->EnableDepthTest3D(0), 0);
    EXPECT_EQ(kit->LoadImageFile("any.png", 0), -1);   // nothing loads before the start
    EXPECT_EQ(kit->DrawRectangle(0, 0, 1, 1, 0xFFFFFFFF, 1), -1);
    ASSERT_EQ(kit->InitSystem(), 0);
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    ASSERT_NE(w, nullptr);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    EXPECT_EQ(ww, 320);
    EXPECT_EQ(wh, 240);
    EXPECT_STREQ(SDL_GetWindowTitle(w), "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
    std::vector<uint32_t> px;
    int bw = 0, bh = 0;
    EXPECT_TRUE(kit->ReadTargetPixels(kBackBuffer, px, &bw, &bh));
    EXPECT_EQ(bw, 320);
    EXPECT_EQ(bh, 240);
    EXPECT_TRUE(dir->Exists("Log.txt"));
}

TEST_F(SystemTest, FullScreenIsBorderlessDesktopAndPresentKeepsTheBackBuffer) {
    kit->SetScreenMode(640, 480, 32, 60);
    kit->SetWindowedMode(0);
    ASSERT_EQ(kit->InitSystem(), 0);
    EXPECT_EQ(SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP,
              static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    kit->DrawRectangle(0, 0, 10, 10, 0xFFFF0000, 1);
    std::vector<uint32_t> px;
    ASSERT_TRUE(kit->ReadTargetPixels(kBackBuffer, px));
    EXPECT_EQ(px[0], 0xFFFF0000u);
    EXPECT_EQ(kit->PresentFrame(), 0);
    ASSERT_TRUE(kit->ReadTargetPixels(kBackBuffer, px));
    EXPECT_EQ(px[0], 0xFFFF0000u);
    // Back to a window at runtime.
    EXPECT_EQ(kit->SetWindowedMode(1), 0);
    EXPECT_EQ(SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

TEST_F(SystemTest, NoDisplayFailsCleanlyInsteadOfRunningUnseen) {
    EnvGuard driver("SDL_VIDEODRIVER"), x("DISPLAY"), wayland("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(kit->InitSystem(), -1);
    EXPECT_EQ(kit->LastInitFailure(), InitFailure::Other);
    EXPECT_EQ(kit->DrawRectangle(0, 0, 1, 1, 0xFFFFFFFF, 1), -1);
    // Message boxes fall back to stderr with the default answers.
    EXPECT_EQ(kit->ShowMessageBox("text", "caption", MsgIcon::Warning, MsgButtons::Ok), MsgResult::Ok);
    EXPECT_EQ(kit->ShowMessageBox("text", "", MsgIcon::Question, MsgButtons::YesNo), MsgResult::No);
}

TEST_F(SystemTest, SecondInstanceIsRefusedByTheLockFile) {
    sdlgl::InstanceLock other;
    ASSERT_TRUE(other.Acquire());   // another copy holds the folder
    dir->Write("Log.txt", "the running copy's log\r\n");
    EXPECT_EQ(kit->AllowSecondInstance(0), -1);   // refused at once, before any file is read
    EXPECT_EQ(kit->InitSystem(), -1);
    EXPECT_EQ(kit->LastInitFailure(), InitFailure::AnotherCopy);   // the game's box says so
    const std::vector<uint8_t> log = dir->Read("Log.txt");
    EXPECT_EQ(std::string(log.begin(), log.end()), "the running copy's log\r\n");
    other.Release();
    EXPECT_EQ(kit->AllowSecondInstance(0), 0);   // the lock is this copy's now
    sdlgl::InstanceLock meanwhile;
    EXPECT_FALSE(meanwhile.Acquire());
    ASSERT_EQ(kit->InitSystem(), 0);
    EXPECT_EQ(kit->LastInitFailure(), InitFailure::None);
    sdlgl::InstanceLock third;
    EXPECT_FALSE(third.Acquire());
    kit->ShutdownSystem();
    EXPECT_TRUE(third.Acquire());
}

TEST_F(SystemTest, CloseRequestsEndThePumpForGood) {
    ASSERT_EQ(kit->InitSystem(), 0);
    EXPECT_EQ(kit->PumpWindowMessages(), 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(kit->PumpWindowMessages(), -1);
    EXPECT_EQ(kit->PumpWindowMessages(), -1);
}

TEST_F(SystemTest, PumpStandsStillInTheBackgroundUntilFocusOrClose) {
    ASSERT_EQ(kit->InitSystem(), 0);
    const Uint32 window = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    auto windowEvent = [window](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window;
        e.window.event = what;
        SDL_PushEvent(&e);
    };
    // Focus comes back only from another thread, after the pump is waiting.
    std::atomic<bool> returned{false}, pushed{false};
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    std::thread other([&] {
        SDL_Delay(50);
        pushed = true;
        if (!returned) windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    EXPECT_EQ(kit->PumpWindowMessages(), 0);
    const bool focusWasBack = pushed;
    returned = true;
    other.join();
    EXPECT_TRUE(focusWasBack) << "the pump returned while the window was in the background";
    // Minimised, a close request still ends it.
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(kit->PumpWindowMessages(), -1);
}

TEST_F(SystemTest, TerminateSignalClosesTheWindow) {
    ASSERT_EQ(kit->InitSystem(), 0);
    EXPECT_EQ(kit->PumpWindowMessages(), 0);
    std::raise(SIGTERM);
    EXPECT_EQ(kit->PumpWindowMessages(), -1);
    // A restart clears it.
    kit->ShutdownSystem();
    ASSERT_EQ(kit->InitSystem(), 0);
    EXPECT_EQ(kit->PumpWindowMessages(), 0);
}

TEST_F(SystemTest, RestartFreesEveryHandleAndKeepsTheKeyTable) {
    ASSERT_EQ(kit->InitSystem(), 0);
    dir->Write("a.png", gltest::EncodePng(1, 1, {0xFFFFFFFF}));
    const int pic = kit->LoadImageFile("a.png", 0);
    ASSERT_GT(pic, 0);
    kit->MapKeysToPadBit(1, 0x10, Key::Space, -1, 0, 0);
    kit->ShutdownSystem();
    ASSERT_EQ(kit->InitSystem(), 0);
    int w = 0, h = 0;
    EXPECT_EQ(kit->QueryImageSize(pic, &w, &h), -1);
    const int again = kit->LoadImageFile("a.png", 0);
    EXPECT_GT(again, pic);   // handles are never reused
    EXPECT_EQ(kit->ReadPadButtons(kPadKeyPad1), 0u);   // no pad, no key down
    int x = 5, y = 5;
    kit->ReadPadStick(&x, &y, 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// A virtual pad through SDL's own virtual joystick driver: plugged in and out
// while the kit runs, buttons in the kit's order, triggers, stick and d-pad.
TEST_F(SystemTest, PadsPlugInAndOutAndReadInTheKitsButtonOrder) {
    ASSERT_EQ(kit->InitSystem(), 0);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* js = SDL_JoystickOpen(device);
    ASSERT_NE(js, nullptr);
    kit->PumpWindowMessages();

    auto read = [&] {
        kit->PumpWindowMessages();
        return kit->ReadPadButtons(kPadKeyPad1);
    };
    // Triggers at rest (SDL maps a trigger's raw -32768..32767 to 0..32767).
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_START, 1);
    EXPECT_EQ(read(), 0x10u | 0x1000u);   // A is button 0, Start button 8
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_START, 0);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -4000);   // under half travel
    EXPECT_EQ(read(), 0u);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 4000);
    EXPECT_EQ(read(), 0x800u);   // RT is button 7
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);

    // Stick inside the dead zone reads nothing; pushed left reads -1000; the
    // d-pad wins where it is larger.
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, 8000);
    EXPECT_EQ(read(), 0u);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, 16384);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    EXPECT_EQ(read(), 0x2u | 0x1u);   // left and down
    int x = 0, y = 0;
    kit->ReadPadStick(&x, &y, 1);
    EXPECT_EQ(x, -1000);
    EXPECT_EQ(y, 1000);

    SDL_JoystickClose(js);
    SDL_JoystickDetachVirtual(device);
    EXPECT_EQ(read(), 0u);
    kit->ReadPadStick(&x, &y, 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// ---- input helpers --------------------------------------------------------------

TEST(InputMap, TheGamesKeysSitWhereTheirScanCodesSay) {
    const std::pair<int, SDL_Scancode> keys[] = {
        {Key::Escape, SDL_SCANCODE_ESCAPE}, {Key::Q, SDL_SCANCODE_Q},
        {Key::W, SDL_SCANCODE_W},           {Key::A, SDL_SCANCODE_A},
        {Key::S, SDL_SCANCODE_S},           {Key::D, SDL_SCANCODE_D},
        {Key::LShift, SDL_SCANCODE_LSHIFT}, {Key::Z, SDL_SCANCODE_Z},
        {Key::X, SDL_SCANCODE_X},           {Key::C, SDL_SCANCODE_C},
        {Key::RShift, SDL_SCANCODE_RSHIFT}, {Key::Space, SDL_SCANCODE_SPACE},
        {Key::Pad8, SDL_SCANCODE_KP_8},     {Key::Pad4, SDL_SCANCODE_KP_4},
        {Key::Pad6, SDL_SCANCODE_KP_6},     {Key::Pad2, SDL_SCANCODE_KP_2},
        {Key::Up, SDL_SCANCODE_UP},         {Key::Left, SDL_SCANCODE_LEFT},
        {Key::Right, SDL_SCANCODE_RIGHT},   {Key::Down, SDL_SCANCODE_DOWN},
        {Key::Return, SDL_SCANCODE_RETURN}, {0x9C, SDL_SCANCODE_KP_ENTER}};
    for (const auto& [code, sdl] : keys) EXPECT_EQ(sdlgl::ScanCodeToSdl(code), sdl) << code;
    for (int bad : {-1, 0, 256, 0x54}) EXPECT_EQ(sdlgl::ScanCodeToSdl(bad), SDL_SCANCODE_UNKNOWN) << bad;
    // No two scan codes share a key.
    std::set<int> seen;
    for (int code = 1; code < 256; ++code) {
        SDL_Scancode s = sdlgl::ScanCodeToSdl(code);
        if (s != SDL_SCANCODE_UNKNOWN) {
            EXPECT_TRUE(seen.insert(s).second) << code;
        }
    }
    EXPECT_GT(seen.size(), 100u);
}

TEST(InputMap, StickDeadZoneAndScale) {
    struct Case { int in, out; };
    const Case cases[] = {{0, 0},         {11468, 0},    {-11468, 0},   {32767, 1000},
                          {-32768, -1000}, {16384, 230}, {-16384, -230}};
    for (const Case& c : cases) EXPECT_EQ(sdlgl::AxisToStick(c.in), c.out) << c.in;
    // Just outside the dead zone the value starts near zero and grows.
    EXPECT_GT(sdlgl::AxisToStick(11600), 0);
    EXPECT_LT(sdlgl::AxisToStick(11600), 10);
}

}  // namespace
