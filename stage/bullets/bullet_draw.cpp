#include "stage/bullets/bullet_draw.h"

// The bullets' looks come with the bullets; until then nothing is drawn.
void DrawBulletLayers(const Scene_Stage&, int, int) {}
