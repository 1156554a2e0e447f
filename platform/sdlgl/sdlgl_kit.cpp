/*
 * Defines a CreateSdlGlKit that makes no kit and always returns a null pointer.
 */
#include "platform/sdlgl/sdlgl_kit.h"

Kit* CreateSdlGlKit() { return nullptr; }
