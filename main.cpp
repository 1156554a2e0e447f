// Velmora: the program's entry point. Everything it does lives in the game library;
// here the desktop backend of the kit is chosen and the game runs on it.
#include <cstdio>
#include <memory>

#include "app/startup.h"
#include "platform/sdlgl/sdlgl_kit.h"

int main() {
    std::unique_ptr<Kit> backend(CreateSdlGlKit());
    if (!backend) {
        std::fputs("Velmora: no display backend is available.\n", stderr);
        return -1;
    }
    SetKit(backend.get());
    const int code = GameMain();
    SetKit(nullptr);
    return code;
}
