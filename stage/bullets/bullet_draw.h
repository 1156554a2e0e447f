// Drawing enemy bullets, laser nodes and laser generators layer by layer; bullets of
// the ship's own polarity draw see-through.
#pragma once

class Scene_Stage;

// Draws the bullets, nodes and generators of layers first..last, ascending.
void DrawBulletLayers(const Scene_Stage& stage, int first, int last);
