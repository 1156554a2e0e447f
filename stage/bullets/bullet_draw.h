// The bullet draw pass: enemy bullets, curved-laser nodes and laser heads of a run
// of draw layers, as the stage's field drawing interleaves them with its other
// layers. Within a layer the draws are grouped by blend and sheet so they batch;
// the state looks (erased, absorbed, cancelled, collected) draw in layer 0.
#pragma once

#include <cstdint>

class StageField;
namespace drawbatch {
class Order;
}

// Bullets, laser nodes and generators of layers first..last (0..10), ascending.
// Sorts its draws in `order`, the caller's storage kept from frame to frame.
// Leaves blend mode 0 and a white tint.
void DrawBulletLayers(const StageField& stage, int first, int last, drawbatch::Order& order);
