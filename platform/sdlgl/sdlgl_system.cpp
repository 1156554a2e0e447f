// Window, GL context, message pump, clock, message boxes, instance lock and
// input of the SDL/GL kit.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include "platform/sdlgl/driver_threads.h"
#include "platform/sdlgl/input_map.h"
#include "platform/sdlgl/mixer.h"
#include "platform/sdlgl/sdlgl_backend.h"
#include "platform/sdlgl/sdlgl_kit.h"
#include "platform/sdlgl/text.h"
#include "platform/sdlgl/x11_window.h"

namespace sdlgl {

int64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

namespace {

volatile std::sig_atomic_t g_terminate = 0;
struct sigaction g_oldTerm, g_oldInt;
bool g_handlersInstalled = false;

void OnTerminate(int) { g_terminate = 1; }

// SIGTERM and SIGINT to one handler; what was there before into the two olds.
void CatchTerminate(void (*handler)(int), struct sigaction* oldTerm, struct sigaction* oldInt) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, oldTerm);
    sigaction(SIGINT, &sa, oldInt);
}

// A message box is a process of its own (SDL forks one to draw it), so the game
// ending while one is open would leave it on screen. While it is open, SIGTERM
// and SIGINT end the box's process (every child of the main thread) and are
// remembered, to be handled as usual once the box has gone.
volatile std::sig_atomic_t g_boxSignal = 0;
volatile pid_t g_boxOwner = 0;   // the game's process; the box's own inherits the handler

void EndChildProcesses() {
    // /proc/self/task/<pid>/children: the main thread's children, as numbers
    // with spaces between. Only async-signal-safe calls.
    char path[64] = "/proc/self/task/";
    char digits[24];
    int n = 0;
    for (long pid = static_cast<long>(getpid()); pid > 0 && n < 23; pid /= 10) digits[n++] = static_cast<char>('0' + pid % 10);
    size_t at = std::strlen(path);
    while (n > 0) path[at++] = digits[--n];
    std::memcpy(path + at, "/children", 10);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buf[512];
    const ssize_t got = read(fd, buf, sizeof buf - 1);
    close(fd);
    long child = 0;
    for (ssize_t i = 0; i <= got; ++i) {
        if (i < got && buf[i] >= '0' && buf[i] <= '9') {
            child = child * 10 + (buf[i] - '0');
        } else {
            if (child > 0) kill(static_cast<pid_t>(child), SIGTERM);
            child = 0;
        }
    }
}

void OnSignalDuringBox(int sig) {
    if (getpid() != g_boxOwner) _exit(128 + sig);   // the box's process: it ends
    g_boxSignal = sig;
    EndChildProcesses();
}

// Installs the box's handlers for as long as it lives; afterwards the signal
// that came meanwhile goes to the handlers that were there before.
class BoxSignals {
public:
    BoxSignals() {
        g_boxSignal = 0;
        g_boxOwner = getpid();
        CatchTerminate(OnSignalDuringBox, &oldTerm_, &oldInt_);
    }
    ~BoxSignals() {
        sigaction(SIGTERM, &oldTerm_, nullptr);
        sigaction(SIGINT, &oldInt_, nullptr);
        if (g_boxSignal) raise(g_boxSignal);
    }
    bool Interrupted() const { return g_boxSignal != 0; }

private:
    struct sigaction oldTerm_, oldInt_;
};

void InstallSignalHandlers() {
    if (g_handlersInstalled) return;
    CatchTerminate(OnTerminate, &g_oldTerm, &g_oldInt);
    g_handlersInstalled = true;
}

void RestoreSignalHandlers() {
    if (!g_handlersInstalled) return;
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    sigaction(SIGINT, &g_oldInt, nullptr);
    g_handlersInstalled = false;
}

void SleepUntilNs(int64_t deadline) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(deadline / 1000000000);
    ts.tv_nsec = static_cast<long>(deadline % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

std::string ToUtf8(const char* sjis) {
    if (!sjis) return {};
    size_t n = std::strlen(sjis);
    std::vector<char> buf(n * 3 + 4);
    size_t len = Cp932ToUtf8(sjis, n, buf.data(), buf.size());
    return std::string(buf.data(), len);
}

// True when SDL was pointed at a driver on purpose (tests use "offscreen").
bool DriverChosenExplicitly() {
    const char* env = std::getenv("SDL_VIDEODRIVER");
    return env && *env;
}

bool IsHeadlessDriver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
                    std::strcmp(name, "evdev") == 0);
}

// Whether a message box could be shown on a screen at all.
bool ScreenAvailable() {
    const char* env = std::getenv("SDL_VIDEODRIVER");
    if (env && IsHeadlessDriver(env)) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) && IsHeadlessDriver(SDL_GetCurrentVideoDriver())) return false;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// A small emblem for the window icon (resource 103): a ring and a star in the
// game's colours, drawn at start-up.
SDL_Surface* MakeIcon() {
    constexpr int kSize = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < kSize; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < kSize; ++x) {
            double dx = x + 0.5 - kSize / 2.0, dy = y + 0.5 - kSize / 2.0;
            double r = std::sqrt(dx * dx + dy * dy);
            double ang = std::atan2(dy, dx);
            double star = 9.0 + 4.0 * std::cos(ang * 5.0);
            uint8_t* p = row + x * 4;
            if (r < star) {   // golden star
                p[0] = 255, p[1] = 214, p[2] = 96, p[3] = 255;
            } else if (r > 12.5 && r < 15.5) {   // violet ring
                p[0] = 120, p[1] = 60, p[2] = 200, p[3] = 255;
            } else if (r <= 12.5) {   // deep blue field
                p[0] = 24, p[1] = 28, p[2] = 90, p[3] = 255;
            } else {
                p[0] = p[1] = p[2] = p[3] = 0;
            }
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

}  // namespace

SdlGlKit::SdlGlKit() {
    keys_.SetDefaults();
    IdentityMatrix(camera_.view);
    camera_.fov = 1.0472f;
    camera_.nearZ = 100.0f;
    camera_.farZ = 4000.0f;
}

SdlGlKit::~SdlGlKit() { ShutdownSystem(); }

// ---- start and end ------------------------------------------------------------

bool SdlGlKit::CreateWindowAndContext(std::string* error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Pads read even when the window manager never hands the window focus
    // (the pump itself stops the game while the window is in the background).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = std::string("no display could be opened (") + SDL_GetError() + ")";
        return false;
    }
    sdlVideo_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!DriverChosenExplicitly() && IsHeadlessDriver(driver)) {
        *error = "no display found (neither DISPLAY nor WAYLAND_DISPLAY leads to a screen)";
        return false;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!windowed_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(ToUtf8(title_.c_str()).c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, screenW_, screenH_, flags);
    if (!window_) {
        *error = std::string("the game window could not be made (") + SDL_GetError() + ")";
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        *error = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(0);   // the frame loop's timer paces, not the display
    // The X server's own events tell when the window's size changes (SDL's
    // size is not always the one it has): the present asks for it only then.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    x11Size_[0] = x11Size_[1] = 0;
    if (!renderer_.Init(error)) return false;
    if (iconId_ == 103) {
        if (SDL_Surface* icon = MakeIcon()) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }
    return true;
}

void SdlGlKit::DestroyWindowAndContext() {
    renderer_.Shutdown();
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlVideo_ = false;
}

bool SdlGlKit::MakeBackBuffer() {
    if (backBuffer_) renderer_.Dropping(*backBuffer_);
    else renderer_.Flush();
    backBuffer_ = renderer_.CreateTarget(screenW_, screenH_, false);
    if (!backBuffer_) return false;
    if (target_ == kBackBuffer) {   // the whole new back buffer is the clip
        renderer_.SetTarget(backBuffer_.get());
        clip_[0] = clip_[1] = 0;
        clip_[2] = screenW_;
        clip_[3] = screenH_;
        ApplyClip();
    }
    return true;
}

int SdlGlKit::InitSystem() {
    if (initialised_) return 0;
    // A second copy stops before touching anything, the running copy's log included.
    if (!allowSecond_ && !lock_.Acquire()) {
        std::fprintf(stderr, "velmora: another copy of the game is already running in this folder\n");
        initFailure_ = InitFailure::AnotherCopy;
        return -1;
    }
    initFailure_ = InitFailure::Other;
    TuneHeaps();   // before any thread of the driver, the mixer or the decoder
    ReserveDrawingCore();   // before the GL starts its rasterisers
    CreateLogFile();
    if (!keyDefaultsSet_) {
        keys_.SetDefaults();
        keyDefaultsSet_ = true;
    }
    auto fail = [this](const std::string& why) {
        std::fprintf(stderr, "velmora: %s\n", why.c_str());
        AppendLogLine(("Cannot start: " + why + "\n").c_str());
        if (mixer_) mixer_->CloseDevice();
        CloseAllPads();
        if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        controllers_ = false;
        DestroyWindowAndContext();
        lock_.Release();
        return -1;
    };

    std::string error;
    if (!CreateWindowAndContext(&error)) return fail(error);
    target_ = kBackBuffer;
    if (!MakeBackBuffer()) return fail("the back buffer could not be made");

    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        controllers_ = true;
        SDL_GameControllerEventState(SDL_ENABLE);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);
    }
    if (!fontSystem_) fontSystem_ = std::make_unique<FontSystem>();
    if (!mixer_) mixer_ = std::make_unique<Mixer>();
    mixer_->OpenDevice();   // no device: the game runs silent

    g_terminate = 0;
    InstallSignalHandlers();
    closeRequested_ = closed_ = false;
    minimised_ = false;
    focused_ = true;
    lastPresentNs_ = 0;
    initialised_ = true;
    initFailure_ = InitFailure::None;
    // Last: the pads' and the sound's threads started above keep every core.
    driverThreads_ = PlaceDriverThreads(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    LogStartupReport();
    return 0;
}

void SdlGlKit::LogStartupReport() {
    char line[512];
    LogIndent(1);
    std::snprintf(line, sizeof line, "Video: %s, window %dx%d %s\n", SDL_GetCurrentVideoDriver(),
                  screenW_, screenH_, windowed_ ? "windowed" : "full screen");
    AppendLogLine(line);
    std::snprintf(line, sizeof line, "Renderer: %s, OpenGL %s\n",
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    AppendLogLine(line);
    if (!driverThreads_.empty()) AppendLogLine(driverThreads_.c_str());
    if (mixer_->HasDevice())
        std::snprintf(line, sizeof line, "Audio: %s, %d Hz\n", mixer_->DeviceName().c_str(),
                      mixer_->OutputRate());
    else
        std::snprintf(line, sizeof line, "Audio: no device, sound is silent\n");
    AppendLogLine(line);
    std::snprintf(line, sizeof line, "Pads: %d\n", static_cast<int>(pads_.size()));
    AppendLogLine(line);
    LogIndent(-1);
}

int SdlGlKit::ShutdownSystem() {
    if (!initialised_) return 0;
    renderer_.Flush();
    for (auto& [handle, image] : images_) renderer_.Dropping(*image.tex);
    if (backBuffer_) renderer_.Dropping(*backBuffer_);
    images_.clear();
    fonts_.clear();
    models_.clear();
    JoinModelParses();
    toUpload_.clear();
    decoder_.Stop();   // no picture is left to decode
    atlas_.Reset();
    backBuffer_.reset();
    if (mixer_) {
        mixer_->CloseDevice();   // fades out what still sounds
        mixer_->DeleteAll();
    }
    CloseAllPads();
    if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    controllers_ = false;
    DestroyWindowAndContext();
    ReleaseDrawingCore();
    driverThreads_.clear();
    RestoreSignalHandlers();
    lock_.Release();
    target_ = kBackBuffer;
    initialised_ = false;
    return 0;
}

// ---- window settings ----------------------------------------------------------

int SdlGlKit::SetWindowTitle(const char* sjis) {
    title_ = sjis ? sjis : "";
    if (window_) SDL_SetWindowTitle(window_, ToUtf8(title_.c_str()).c_str());
    return 0;
}

int SdlGlKit::SetWindowIconResource(int id) {
    iconId_ = id;
    if (window_ && id == 103) {
        if (SDL_Surface* icon = MakeIcon()) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }
    return 0;
}

int SdlGlKit::AllowSecondInstance(int allow) {
    allowSecond_ = allow != 0;
    if (allowSecond_) return 0;
    // The lock is taken at once, so that a second copy can stop before it reads or
    // writes a single file of the running one.
    if (lock_.Acquire()) return 0;
    std::fprintf(stderr, "velmora: another copy of the game is already running in this folder\n");
    return -1;
}

int SdlGlKit::SetScreenMode(int w, int h, int bits, int) {
    if (w <= 0 || h <= 0 || (bits != 32 && bits != 16 && bits != 8)) return -1;
    if (w == screenW_ && h == screenH_) return 0;
    screenW_ = w;
    screenH_ = h;
    if (initialised_) {
        ApplyWindowMode();
        if (!MakeBackBuffer()) return -1;
    }
    return 0;
}

int SdlGlKit::SetWindowedMode(int windowed) {
    bool want = windowed != 0;
    if (want == windowed_) return 0;
    windowed_ = want;
    if (initialised_) ApplyWindowMode();
    return 0;
}

void SdlGlKit::ApplyWindowMode() {
    if (!window_) return;
    x11Size_[0] = x11Size_[1] = 0;   // asked again at the next present
    if (windowed_) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, screenW_, screenH_);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        // Borderless desktop full screen: the monitor keeps its mode and the
        // picture is scaled with its shape kept.
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

// ---- message pump -------------------------------------------------------------

void SdlGlKit::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
                case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: x11Size_[0] = x11Size_[1] = 0; break;
                default: break;
            }
            break;
        case SDL_SYSWMEVENT:
            if (X11SizeMayHaveChanged(e.syswm.msg)) x11Size_[0] = x11Size_[1] = 0;
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_JOYDEVICEADDED:
            OpenPad(e.type == SDL_CONTROLLERDEVICEADDED ? e.cdevice.which : e.jdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_JOYDEVICEREMOVED:
            ClosePad(e.type == SDL_CONTROLLERDEVICEREMOVED ? e.cdevice.which : e.jdevice.which);
            break;
        default:
            break;
    }
}

int SdlGlKit::PumpWindowMessages() {
    if (closed_) return -1;
    if (g_terminate) closeRequested_ = true;
    if (sdlVideo_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
        // Minimised or in the background the game stands still; the clock and
        // the sound go on.
        while (!closeRequested_ && !g_terminate && (minimised_ || !focused_)) {
            if (SDL_WaitEventTimeout(&e, 10)) {
                HandleEvent(e);
                while (SDL_PollEvent(&e)) HandleEvent(e);
            }
        }
    }
    if (g_terminate) closeRequested_ = true;
    if (closeRequested_) {
        closed_ = true;
        return -1;
    }
    return 0;
}

// ---- clock --------------------------------------------------------------------

int SdlGlKit::GetMillisecondClock() {
    return static_cast<int>((MonotonicNs() / 1000000) & 0x7FFFFFFF);
}

int SdlGlKit::WaitMilliseconds(int ms) {
    if (ms <= 0) return 0;
    const int64_t deadline = MonotonicNs() + static_cast<int64_t>(ms) * 1000000;
    UploadWhileIdle(deadline);
    SleepUntilNs(deadline);
    return 0;
}

void SdlGlKit::WindowPixelSize(int& w, int& h) {
    w = h = 0;
    if (!window_) return;
    // An X11 window has as many pixels as the server gives it (no scaling
    // there). Asking waits for the server to finish what it was sent, so the
    // size is kept until the window's events say it may have changed.
    if (x11Size_[0] > 0 || X11WindowSize(window_, x11Size_[0], x11Size_[1])) {
        w = x11Size_[0];
        h = x11Size_[1];
        return;
    }
    x11Size_[0] = x11Size_[1] = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
}

int SdlGlKit::PresentFrame() {
    if (!initialised_ || !backBuffer_) return -1;
    int dw = 0, dh = 0;
    WindowPixelSize(dw, dh);
    renderer_.PresentToWindow(*backBuffer_, dw, dh);
    SDL_GL_SwapWindow(window_);
    // Back to the game's own target for the next draws.
    renderer_.SetTarget(CurrentTargetTexture());
    // No sooner than 16 ms after the previous present returned.
    int64_t now = MonotonicNs();
    presentWaitMs_ = 0;
    if (lastPresentNs_ != 0 && now < lastPresentNs_ + 16000000) {
        const int64_t from = now;
        UploadWhileIdle(lastPresentNs_ + 16000000);
        SleepUntilNs(lastPresentNs_ + 16000000);
        now = MonotonicNs();
        presentWaitMs_ = static_cast<double>(now - from) / 1e6;
    } else {
        UploadWhileIdle(now);   // no time to spare: only what the decoders wait on
    }
    lastPresentNs_ = now;
    WatchDriverThreads(now);
    return 0;
}

// ---- message boxes --------------------------------------------------------------

MsgResult SdlGlKit::ShowMessageBox(const char* sjisText, const char* sjisCaption, MsgIcon icon,
                                   MsgButtons buttons) {
    const std::string text = ToUtf8(sjisText), caption = ToUtf8(sjisCaption);
    const MsgResult fallback = buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Ok;
    if (ScreenAvailable()) {
        SDL_MessageBoxButtonData okButton[1] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
             static_cast<int>(MsgResult::Ok), "OK"}};
        SDL_MessageBoxButtonData yesNo[2] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(MsgResult::Yes),
             "\xE3\x81\xAF\xE3\x81\x84"},   // "hai"
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(MsgResult::No),
             "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88"}};   // "iie"
        SDL_MessageBoxData data{};
        data.flags = icon == MsgIcon::Warning       ? SDL_MESSAGEBOX_WARNING
                     : icon == MsgIcon::Information ? SDL_MESSAGEBOX_INFORMATION
                                                    : 0;
        data.window = nullptr;
        data.title = caption.c_str();
        data.message = text.c_str();
        if (buttons == MsgButtons::YesNo) {
            data.numbuttons = 2;
            data.buttons = yesNo;
        } else {
            data.numbuttons = 1;
            data.buttons = okButton;
        }
        int pressed = -1;
        bool answered = false, interrupted = false;
        {
            BoxSignals signals;
            answered = SDL_ShowMessageBox(&data, &pressed) == 0;
            interrupted = signals.Interrupted();
        }   // a signal that came while the box was open is handled here
        if (interrupted) return fallback;
        if (answered) {
            if (pressed == static_cast<int>(MsgResult::Yes)) return MsgResult::Yes;
            if (pressed == static_cast<int>(MsgResult::No)) return MsgResult::No;
            return pressed == static_cast<int>(MsgResult::Ok) ? MsgResult::Ok : fallback;
        }
    }
    // No screen: the text goes to stderr and the default answer is taken.
    std::fprintf(stderr, "[%s] %s%s\n", caption.c_str(), text.c_str(),
                 buttons == MsgButtons::YesNo ? " (answered: No)" : "");
    return fallback;
}

// ---- input ----------------------------------------------------------------------

void SdlGlKit::OpenPad(int deviceIndex) {
    if (!controllers_) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Pad& p : pads_)
        if (p.id == id) return;   // both the joystick and the controller event came
    Pad pad;
    if (SDL_IsGameController(deviceIndex)) {
        pad.controller = SDL_GameControllerOpen(deviceIndex);
        if (!pad.controller) return;
    } else {
        pad.joystick = SDL_JoystickOpen(deviceIndex);
        if (!pad.joystick) return;
    }
    pad.id = id;
    pads_.push_back(pad);
}

void SdlGlKit::ClosePad(SDL_JoystickID id) {
    for (size_t i = 0; i < pads_.size(); ++i) {
        if (pads_[i].id != id) continue;
        if (pads_[i].controller) SDL_GameControllerClose(pads_[i].controller);
        if (pads_[i].joystick) SDL_JoystickClose(pads_[i].joystick);
        pads_.erase(pads_.begin() + static_cast<long>(i));
        return;
    }
}

void SdlGlKit::CloseAllPads() {
    while (!pads_.empty()) ClosePad(pads_.front().id);
}

bool SdlGlKit::KeyDown(int code) const {
    if (!sdlVideo_) return false;
    SDL_Scancode sc = ScanCodeToSdl(code);
    if (sc == SDL_SCANCODE_UNKNOWN) return false;
    int n = 0;
    const Uint8* state = SDL_GetKeyboardState(&n);
    return state && sc < n && state[sc];
}

void SdlGlKit::PadState(uint32_t& buttons, int& x, int& y) const {
    buttons = 0;
    x = y = 0;
    if (pads_.empty()) return;
    const Pad& p = pads_.front();
    int dx = 0, dy = 0;
    if (p.controller) {
        static const SDL_GameControllerButton kOrder[] = {
            SDL_CONTROLLER_BUTTON_A,           SDL_CONTROLLER_BUTTON_B,
            SDL_CONTROLLER_BUTTON_X,           SDL_CONTROLLER_BUTTON_Y,
            SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
            SDL_CONTROLLER_BUTTON_INVALID,     SDL_CONTROLLER_BUTTON_INVALID,   // triggers
            SDL_CONTROLLER_BUTTON_START,       SDL_CONTROLLER_BUTTON_BACK,
            SDL_CONTROLLER_BUTTON_LEFTSTICK,   SDL_CONTROLLER_BUTTON_RIGHTSTICK,
            SDL_CONTROLLER_BUTTON_GUIDE};
        for (int i = 0; i < kPadButtons; ++i) {
            bool down;
            if (i == 6 || i == 7) {   // triggers count past half travel
                auto axis = i == 6 ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
                down = SDL_GameControllerGetAxis(p.controller, axis) > 16384;
            } else {
                down = SDL_GameControllerGetButton(p.controller, kOrder[i]) != 0;
            }
            if (down) buttons |= 1u << (4 + i);
        }
        x = AxisToStick(SDL_GameControllerGetAxis(p.controller, SDL_CONTROLLER_AXIS_LEFTX));
        y = AxisToStick(SDL_GameControllerGetAxis(p.controller, SDL_CONTROLLER_AXIS_LEFTY));
        if (SDL_GameControllerGetButton(p.controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) dx = -1000;
        if (SDL_GameControllerGetButton(p.controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) dx = 1000;
        if (SDL_GameControllerGetButton(p.controller, SDL_CONTROLLER_BUTTON_DPAD_UP)) dy = -1000;
        if (SDL_GameControllerGetButton(p.controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) dy = 1000;
    } else if (p.joystick) {
        int n = SDL_JoystickNumButtons(p.joystick);
        for (int i = 0; i < n && i < 24; ++i)
            if (SDL_JoystickGetButton(p.joystick, i)) buttons |= 1u << (4 + i);
        if (SDL_JoystickNumAxes(p.joystick) >= 2) {
            x = AxisToStick(SDL_JoystickGetAxis(p.joystick, 0));
            y = AxisToStick(SDL_JoystickGetAxis(p.joystick, 1));
        }
        if (SDL_JoystickNumHats(p.joystick) >= 1) {
            Uint8 hat = SDL_JoystickGetHat(p.joystick, 0);
            if (hat & SDL_HAT_LEFT) dx = -1000;
            if (hat & SDL_HAT_RIGHT) dx = 1000;
            if (hat & SDL_HAT_UP) dy = -1000;
            if (hat & SDL_HAT_DOWN) dy = 1000;
        }
    }
    // The larger of stick and d-pad wins on each axis.
    if (std::abs(dx) > std::abs(x)) x = dx;
    if (std::abs(dy) > std::abs(y)) y = dy;
}

int SdlGlKit::MapKeysToPadBit(int pad, uint32_t mask, int k1, int k2, int k3, int k4) {
    return keys_.Map(pad, mask, k1, k2, k3, k4);
}

uint32_t SdlGlKit::ReadPadButtons(int type) {
    uint32_t m = 0;
    if ((type & 0xF) == 1) {
        uint32_t buttons;
        int x, y;
        PadState(buttons, x, y);
        m = buttons;
        if (x < 0) m |= 0x2;
        if (x > 0) m |= 0x4;
        if (y < 0) m |= 0x8;
        if (y > 0) m |= 0x1;
    }
    if (type & 0x1000) m |= keys_.Pad1Mask([this](int code) { return KeyDown(code); });
    return m;
}

int SdlGlKit::ReadPadStick(int* x, int* y, int) {
    uint32_t buttons;
    int sx, sy;
    PadState(buttons, sx, sy);
    if (x) *x = sx;
    if (y) *y = sy;
    return 0;
}

// ---- sound ------------------------------------------------------------------------

int SdlGlKit::LoadSoundFile(const char* path, int voices, int) {
    if (!mixer_) mixer_ = std::make_unique<Mixer>();
    int h = mixer_->Load(path, voices);
    return h > 0 ? h + kSoundBase : -1;
}

bool SdlGlKit::PrepareSounds() { return mixer_ && !mixer_->FinishDecoding(kSoundWaitMs); }

int SdlGlKit::PlaySoundHandle(int s, int playType, int fromTop) {
    return mixer_ && s > kSoundBase && s < kModelBase ? mixer_->Play(s - kSoundBase, playType, fromTop) : -1;
}

int SdlGlKit::StopSoundHandle(int s) {
    return mixer_ && s > kSoundBase && s < kModelBase ? mixer_->Stop(s - kSoundBase) : -1;
}

int SdlGlKit::IsSoundPlaying(int s) {
    return mixer_ && s > kSoundBase && s < kModelBase ? mixer_->IsPlaying(s - kSoundBase) : -1;
}

int SdlGlKit::SetSoundVolume(int level, int s) {
    return mixer_ && s > kSoundBase && s < kModelBase ? mixer_->SetLevel(level, s - kSoundBase) : -1;
}

int SdlGlKit::SetSoundLoopStart(int ms, int s) {
    return mixer_ && s > kSoundBase && s < kModelBase ? mixer_->SetLoopStart(ms, s - kSoundBase) : -1;
}

}  // namespace sdlgl

// ---- entry points ---------------------------------------------------------------------

Kit* CreateSdlGlKit() { return new sdlgl::SdlGlKit(); }

long SdlGlDrawCalls(Kit& k) {
    auto* s = dynamic_cast<sdlgl::SdlGlKit*>(&k);
    return s ? s->DrawCallCount() : -1;
}

void SdlGlWorkSent(Kit& k, long* triangles, double* pixelsCopied) {
    auto* s = dynamic_cast<sdlgl::SdlGlKit*>(&k);
    *triangles = s ? s->renderer().trianglesSent : 0;
    *pixelsCopied = s ? s->renderer().pixelsCopied : 0;
}

void SdlGlGroupModels(Kit& k, bool on) {
    if (auto* s = dynamic_cast<sdlgl::SdlGlKit*>(&k)) s->groupModels_ = on;
}

bool SdlGlReadTargetPixels(Kit& k, int target, std::vector<uint32_t>& argb, int* w, int* h) {
    auto* s = dynamic_cast<sdlgl::SdlGlKit*>(&k);
    return s && s->ReadTargetPixels(target, argb, w, h);
}

void SdlGlFinish(Kit& k) {
    auto* s = dynamic_cast<sdlgl::SdlGlKit*>(&k);
    if (!s) return;
    s->renderer().Finish();
}

void SdlGlSendHeld(Kit& k) {
    if (auto* s = dynamic_cast<sdlgl::SdlGlKit*>(&k)) s->renderer().SendHeld();
}
