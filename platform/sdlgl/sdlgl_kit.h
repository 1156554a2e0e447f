// The kit on Linux: SDL2 window, input and audio, OpenGL 3.3 core drawing,
// FreeType text.
#pragma once

#include "platform/kit.h"

// Creates the SDL/GL backend (nothing is opened until InitSystem).
Kit* CreateSdlGlKit();
