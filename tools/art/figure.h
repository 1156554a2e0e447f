// The cast drawn as one parametric figure: a look (colours, hair, hat, extras)
// and a pose (arms, lean, motion) painted at any size, from 40 px sprites to
// full-page illustrations, so every picture of a character agrees.
#pragma once

#include "tools/art/art.h"

namespace art {

struct Look {
    Rgba skin, hair, dress, trim, eyes, accent, edge;
    enum class Hair { Long, Bob, Twin, Wild } hair_ = Hair::Long;
    enum class Hat { None, Witch, LeafCrown, Antlers, Ribbon, Kasa, FoxEars, Hood } hat = Hat::None;
    enum class Extra { None, FairyWings, FeatherWings, SpiderLegs, Cape, FoxTail } extra = Extra::None;
    float flare = 1.0f;   // skirt width
    float length = 1.0f;  // skirt length
    bool sleeves = true;  // long sleeves in the dress colour (else bare arms)
    bool topWhite = false;  // a white top over the skirt (shrine style)
    // Painted as an illustration: every part with its own shadow side and lit
    // edge (light from the upper left), a line where it meets what lies under
    // it and the shadow it casts there, glossy eyes and hair. Sizes below about
    // a hundred pixels keep the plain look, where these would only blur.
    bool shaded = false;
};

struct Pose {
    // Arm angles from hanging straight down, radians; positive swings the arm
    // outward (away from the body); elbows bend the forearm further.
    float leftArm = 0.25f, rightArm = 0.25f;
    float leftElbow = 0.3f, rightElbow = 0.3f;
    float lean = 0;       // whole figure turned about the waist, radians
    float flow = 0;       // hair and skirt swept sideways by motion (-1..1, + to the right)
    float face = 0.35f;   // where the face looks: -1 left, 0 front, 1 right
    float wing = 0;       // wing or leg beat phase 0..1
    float bob = 0;        // small vertical offset in figure units
    bool eyesClosed = false;
    bool mouthOpen = false;
};

// Paints the figure with its feet at (cx, feetY), `height` px tall from the top
// of the head (without hat) to the feet. `detail` adds face and cloth details
// for large pictures. `mirror` paints it facing the other way.
void DrawFigure(Canvas& c, const Look& look, const Pose& pose, float cx, float feetY, float height, bool detail,
                bool mirror = false);
// The same, but only from the waist up (busts and close-ups): the head's top
// sits at `headTop` and the figure is `height` px tall as if whole.
void DrawBust(Canvas& c, const Look& look, const Pose& pose, float cx, float headTop, float height, bool mirror = false);

// Where one hand of the figure painted by DrawFigure (same place, size and
// mirroring) lands on the canvas: `right` is the figure's right as painted
// unmirrored. For things held in the hand or cast from it.
void HandPoint(const Pose& pose, bool right, float cx, float feetY, float height, bool mirror, float& x, float& y);

// A point given in figure units (100 from the top of the head to the feet,
// x 0 on the body's axis, + toward the figure's right) where DrawFigure paints
// it, lean and bob included: for ornaments painted over the figure.
void FigurePoint(const Pose& pose, float cx, float feetY, float height, bool mirror, float& x, float& y);

// The looks of the cast, from the palette.
Look LookOf(const Context& ctx, const char* who);

}  // namespace art
