// What the boss painters share: a frame in three layers (behind the figure, the
// figure, in front of it) with the figure's place and scale, the finished frame
// with its aura, a ball of magic, and the painting of a boss's frames at the one
// scale that keeps every frame clear of its cell.
#pragma once

#include <functional>

#include "framework/cells.h"
#include "tools/art/art.h"
#include "tools/art/draw.h"
#include "tools/art/figure.h"

namespace art {

// Figure units from the chest (where the boss's body is) to the feet.
constexpr float kChestToFeet = 0.62f;

// One frame being painted: the figure's place and size, and the layers that
// make it (behind the figure, the figure, in front of it).
struct FrameArt {
    Canvas back, figure, front;
    float cx, chestY, height, k;  // k: the frame's scale (1 at the boss's full size)
    Pose pose;
    bool mirror;

    FrameArt(int w, int h, float cx_, float chestY_, float height_, float k_, const Pose& p, bool m)
        : back(w, h), figure(w, h), front(w, h), cx(cx_), chestY(chestY_), height(height_ * k_), k(k_), pose(p),
          mirror(m) {}
    float Feet() const { return chestY + height * kChestToFeet; }
    // A point given in cell pixels of the full-size frame, relative to the chest,
    // scaled with the frame about the chest (and mirrored with the figure).
    float X(float dx) const { return cx + (mirror ? -dx : dx) * k; }
    float Y(float dy) const { return chestY + dy * k; }
    void Hand(bool right, float& x, float& y) const { HandPoint(pose, right, cx, Feet(), height, mirror, x, y); }
    // A point of the figure, in figure units, on the canvas; and a size in figure units in pixels.
    void At(float fx, float fy, float& x, float& y) const {
        x = fx;
        y = fy;
        FigurePoint(pose, cx, Feet(), height, mirror, x, y);
    }
    float Units(float u) const { return u * height / 100; }
    // Everything but the aura, for fitting: nothing of it may reach the cell's edge.
    Canvas Flat() const {
        Canvas c = back;
        c.Draw(figure, 0, 0);
        c.Draw(front, 0, 0);
        return c;
    }
};

// The finished frame: a soft aura of the figure's own shape in the boss's colour
// under everything (faded before the cell's edges), then the layers.
Canvas Finish(const FrameArt& a, Rgba aura, float auraRadius);

// A glowing ball of magic: a coloured halo, a bright core and a few sparks.
void MagicOrb(Canvas& c, float x, float y, float r, Rgba col, float turn);

// Paints every frame of a boss at one scale, the largest that keeps all of them
// clear of their cell's edges, and puts them in the cell's rectangles.
void PaintFrames(Sheet& s, Cell cell, int frames, float cx, float chestY,
                 const std::function<FrameArt(int frame, float k)>& paint, Rgba aura, float auraRadius);

}  // namespace art
