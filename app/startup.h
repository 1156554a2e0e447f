// The program's whole life: start-up (records, settings, data packs, window,
// caution picture, every resource), the scene dispatcher and shut-down.
#pragma once

#include <cstdint>

class Scene_Base;

// Runs the game on the kit selected with SetKit; returns the process exit code
// (0 when the player quit or closed the window, -1 otherwise).
int GameMain();

// Creates the scene for an id, or null for an id that names no scene (or whose
// scene is not built). Tests may replace the factory.
using SceneFactory = Scene_Base* (*)(int32_t id);
Scene_Base* CreateScene(int32_t id);
void SetSceneFactory(SceneFactory factory);   // null restores the game's own
