// Curved lasers (generator and nodes) and the reflecting laser: their simulation.
// The drawing of nodes and heads is in bullet_draw.cpp.
#include "stage/bullets/laser.h"

#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/vmath.h"
#include "stage/field.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

namespace {

// Every new node starts with these flags. A node loses them once a newer node follows it or it
// detaches, so the newest node of an attached chain stays harmless and indestructible.
constexpr uint8_t kHarmlessAndIndestructible = AttackFlag::Harmless | AttackFlag::Indestructible;

// (x, y) + r (sin a, cos a).
void Offset(float x, float y, float r, float a, float& ox, float& oy) {
    // An angle of 0 points along +y: r 10 at a 0 gives (x, y + 10).
    ox = Add(x, Mul(r, vmath::Sin(a)));
    oy = Add(y, Mul(r, vmath::Cos(a)));
}

}  // namespace

float PLaserSpacing(int32_t kind) {
    static const float kSpacing[5] = {12, 18, 36, 6, 10};
    // kind / 4 picks the entry, so kinds 0-3 share 12, 4-7 share 18, up to 16-19 at 10.
    return kind >= 0 && kind <= 19 ? kSpacing[kind / 4] : 0.0f;
}

// ---- the generator ------------------------------------------------------------------

void PLaserGenerator::BeginEnd() {
    // Only a zero counter is raised, so calling this during an ending does not restart it.
    if (endCounter < 1) endCounter = 1;
}

// On false, ox and oy are left unset, and every caller uses them only on true.
bool PLaserGenerator::OwnerPosition(float& ox, float& oy) {
    const Character* o = owner.Get();
    if (!o) {
        BeginEnd();
        return false;
    }
    ox = o->x;
    oy = o->y;
    return true;
}

void PLaserGenerator::MoveHead() {
    float ox, oy;
    switch (pathMode) {
    case 1:
        // The head sits at radius step around the owner, at the angle given by heading.
        if (OwnerPosition(ox, oy)) Offset(ox, oy, step, heading, x, y);
        break;
    case 2: heading = Add(heading, step); break;
    case 3:
        // Turning starts once age exceeds the cooldown that remains; Update has already counted it
        // down this frame.
        if (age > cooldown) heading = Add(heading, step);
        if (OwnerPosition(ox, oy)) Offset(ox, oy, 40, heading, x, y);
        break;
    case 4:
        // The full turn of step per frame lasts until 60 frames before timeParam.
        if (age < timeParam - 60) {
            heading = Add(heading, step);
        } else if (age < timeParam) {
            // The turn fades out over the last 60 frames.
            const float t = Mul(timeParam - age, step);
            // Example: step 0.01 at age timeParam - 30 gives 30 * 0.01 / 60 = 0.005, half a full
            // step.
            heading = Add(heading, Div(t, 60));
        }
        if (OwnerPosition(ox, oy)) Offset(ox, oy, 50, heading, x, y);
        break;
    case 5: y = Add(y, step); break;
    default: break;
    }
}

// Each pass lays a node on the head's ray, 12 pixels closer to the head than the newest node. This
// repeats until the newest node lies within the kind's spacing. Example: spacing 12 and gap 30
// place nodes at 18 and then 6, and the loop stops with gap 6.
void PLaserGenerator::Emit() {
    StageField& stage = Field();
    if (!stage.IsOpen()) return;
    const float spacing = PLaserSpacing(kind);
    for (;;) {
        PLaser* last = newest.Get();   // a gone node starts a fresh chain
        // With no newest node, this pass places one node and the loop ends after it.
        const bool finalPass = last == nullptr;
        float gap = 0;
        if (last) {
            // With a previous node, a kind outside 0-19 emits nothing.
            if (kind < 0 || kind > 19) return;
            gap = GetDistance(x, y, last->x, last->y);
            if (gap <= spacing) return;
        }
        // A curved beam's first node (and any node of a kind outside 0-19) is placed at the head
        // itself.
        float s = 0;
        if (kind >= 0 && kind <= 19) {
            if (last) {
                s = Sub(gap, 12);
            } else if (nodeMode >= 3 && nodeMode <= 5) {
                // A straight beam's first node lies 40 pixels beyond the field edge.
                s = Add(CountFramesToFieldEdge(x, y, heading), 40);
            }
        }
        float px, py;
        Offset(x, y, s, heading, px, py);
        // A node becomes harmful and destructible only once a successor exists.
        if (last) last->flags &= static_cast<uint8_t>(~kHarmlessAndIndestructible);
        // grazed is 1 only on every third attempt (mode 0), every fourth (mode 2) or every sixth
        // (modes 1, 3-5), and always 1 in any other mode.
        uint8_t grazedByte = 1;
        switch (nodeMode) {
        case 0: grazedByte = count % 3 == 0; break;
        case 2: grazedByte = count % 4 == 0; break;
        case 1:
        case 3:
        case 4:
        case 5: grazedByte = count % 6 == 0; break;
        default: break;
        }
        PLaser* made = stage.plaserList.Spawn<PLaser>(kind, this, nodeMode, px, py, speed, heading,
                                                         grazedByte, layers);
        newest = Handle<PLaser>::Of(made);
        // During the ending at most one node a frame, and the count stands.
        if (endCounter != 0) return;
        // The node records the generator's age, capped at 60, so later nodes start further along
        // their speed ramp in UpdateNormal.
        if (nodeMode == 2 && made) made->rampStart = age < 60 ? age : 60;
        // Nodes emitted during the ending are not counted.
        ++count;
        if (finalPass) return;
    }
}

// The order matters: the cooldown and counters tick first, then the ending check, then the head
// moves, and only after that does it emit.
bool PLaserGenerator::Update() {
    if (cooldown > 0) --cooldown;
    ++age;
    // With endLength 30 the counter is 1 on the frame the ending starts. Update returns false when
    // it reaches 31; on the frame it equals 30, the nodes already see no attached generator.
    if (endCounter != 0) ++endCounter;
    if (endCounter == 0 && age > duration) {
        endCounter = 1;
    } else if (endCounter > EndLength()) {
        return false;
    }
    MoveHead();
    // While a bomb cut runs, the head still moves but lays no nodes. A cut of 9999 or more also
    // sets age to duration, so the ending starts on the next frame.
    if (cut > 0) {
        if (cut >= 9999) age = duration;
        --cut;
        return true;
    }
    Emit();
    return true;
}

// Owner, timeParam and layers keep their defaults, and the ending is always 30 frames.
PLaserGenerator* SpawnGenerator(const LaserHead& head) {
    PLaserGenerator* g = Field().generatorList.Spawn();
    if (!g) return nullptr;
    g->x = head.x;
    g->y = head.y;
    g->heading = head.heading;
    g->speed = head.speed;
    g->kind = head.kind;
    g->nodeMode = head.nodeMode;
    g->pathMode = head.pathMode;
    g->step = head.step;
    g->duration = head.duration;
    g->cooldown = head.cooldown;
    g->endLength = 30;
    g->polarityA = head.polarityA;
    g->polarityB = head.polarityB;
    return g;
}


// ---- the nodes ----------------------------------------------------------------------

PLaser::PLaser(int32_t k, PLaserGenerator* g, int32_t mode, float px, float py, float s, float h,
               uint8_t grazedByte, const uint8_t layerBytes[4])
    : nodeMode(mode), kind(k), heading(h), speed(s) {
    x = px;
    y = py;
    age = 0;
    generator = Handle<PLaserGenerator>::Of(g);
    // Mode 2 starts at a tenth of the given speed, and baseSpeed keeps the full value for the
    // ramp.
    if (mode == 2) {
        baseSpeed = s;
        speed = Mul(0.1, s);
    }
    vx = Mul(speed, vmath::Sin(h));
    vy = Mul(speed, vmath::Cos(h));
    // The new node starts harmless and indestructible; Emit clears this once it emits the next
    // node.
    flags = kHarmlessAndIndestructible;
    group = 0;
    // Only kinds 0-19 with kind % 4 of 0 (A) or 1 (B) get a polarity: kind 5 gets B, kind 6 gets
    // none.
    const bool polar = k >= 0 && k <= 19 && k % 4 < 2;
    polarityA = polar && k % 4 == 0;
    polarityB = polar && k % 4 == 1;
    grazed = grazedByte;
    delay = 0;
    layerPart1 = layerBytes[0];
    layerPart1SeeThrough = layerBytes[1];
    layerPart2 = layerBytes[2];
    layerPart2SeeThrough = layerBytes[3];
    state = AttackState::Normal;
}

// This returns null on the exact frame the ending reaches its length, so nodes detach one frame
// before the generator is deleted.
PLaserGenerator* PLaser::Attached() const {
    PLaserGenerator* g = generator.Get();
    if (!g || g->endCounter == g->EndLength()) return nullptr;
    return g;
}

void PLaser::UpdateNormal() {
    PLaserGenerator* g = Attached();
    if (!g) {
        // Detached: the node flies on (or vanishes) by its mode.
        flags &= static_cast<uint8_t>(~kHarmlessAndIndestructible);
        // The reset keeps the node detached from then on.
        generator.Reset();
    }
    if (g) heading = g->heading;
    const float d = g ? GetDistance(x, y, g->x, g->y) : 0.0f;
    if (nodeMode == 2) {
        if (age == 0) {
            // On the first frame speed is (0.1 + 0.015 * rampStart) * baseSpeed: rampStart 60
            // gives full speed at once, rampStart 20 gives 0.4.
            const float t = Add(0.1, Mul(0.015, rampStart));
            speed = Mul(t, baseSpeed);
        }
        // Example: rampStart 0 gains 0.015 per frame over ages 0 to 58, ending at 0.985 of
        // baseSpeed.
        if (rampStart + age < 59) speed = Add(speed, Mul(0.015, baseSpeed));
    }
    const bool knownMode = nodeMode >= 0 && nodeMode <= 5;
    if (g && knownMode) {
        // Back onto the head's ray, speed pixels farther out.
        const float r = Add(d, speed);
        float px, py;
        Offset(g->x, g->y, r, heading, px, py);
        // The velocity is chosen so the node lands on the head's current ray at d + speed. The
        // chain therefore swings rigidly with the head and follows it as it moves.
        vx = Sub(px, x);
        vy = Sub(py, y);
    } else if (!g && (nodeMode == 0 || nodeMode == 1 || nodeMode == 2 || nodeMode == 5)) {
        vx = Mul(speed, vmath::Sin(heading));
        vy = Mul(speed, vmath::Cos(heading));
    } else {
        vx = 0;
        vy = 0;
    }
    if (nodeMode == 4) {
        // Mode 4 widens with distance: d 0 gives 0.8, d 125 gives 1.0 and d 750 gives 2.0. Alpha
        // is capped at 1.
        const float t = Add(0.8, Div(Mul(1.2, d), 750));
        widthScale = t;
        alphaScale = t < 1 ? t : 1.0f;
    } else if (knownMode) {
        widthScale = 1;
        alphaScale = 1;
    } else {
        widthScale = 1;
    }
    // Every mode outside 3-5 is made harmful here each frame, whatever the cooldown.
    if (nodeMode < 3 || nodeMode > 5) {
        flags &= static_cast<uint8_t>(~AttackFlag::Harmless);
        return;
    }
    if (!g) return;
    const int32_t c = g->cooldown;
    // Straight beams pass through phases: a warning line while the cooldown is above 30, then
    // widening, then firing, then the ending.
    if (c > 30) {
        // The warning line: thin and harmless.
        flags |= AttackFlag::Harmless;
        widthScale = Mul(widthScale, 0.1);
    } else if (c >= 1) {
        if (c < 6) flags &= static_cast<uint8_t>(~AttackFlag::Harmless);
        // Example: c 15 gives half the width. The width never drops below 0.1, and the beam turns
        // harmful once c falls below 6.
        const float w = Div(Mul(widthScale, 30 - c), 30);
        widthScale = w > 0.1 ? w : vmath::F(0.1);
    } else if (g->endCounter == 0) {
        flags &= static_cast<uint8_t>(~AttackFlag::Harmless);
    } else {
        // Width and alpha shrink linearly: endLength 30 at counter 6 gives e 0.2, so both are 0.8
        // of their value.
        const float e = Div(g->endCounter, g->EndLength());
        const float rest = Sub(1, e);
        widthScale = Mul(widthScale, rest);
        alphaScale = Mul(alphaScale, rest);
        if (e > 0.2) flags |= AttackFlag::Harmless;   // fl(0.2) is past a fifth
    }
}

// Modes 3 and 4 die on detaching as well as on leaving the field. An unknown mode dies at once.
bool PLaser::IsAliveNormal() const {
    switch (nodeMode) {
    case 0:
    case 1:
    case 2:
    case 5: return IsInField();
    case 3:
    case 4: return IsInField() && Attached() != nullptr;
    default: return false;
    }
}

float PLaser::HitRadius() const {
    static const float kRadius[5] = {6, 12, 6, 3.5f, 7};
    if (kind < 0 || kind > 19) return 0;
    // Example: kind 13 is in group 3, so its radius is 3.5 times the width; at the warning line's
    // width 0.1 that is 0.35.
    return Mul(kRadius[kind / 4], widthScale);
}

uint16_t PLaser::GaugeValue() const {
    int32_t v = 1;
    if (!(flags & AttackFlag::Harmless)) {
        // Example: difficulty 3 gives 12.5, which is truncated to 12.
        const float t = Add(11, Mul(0.5, g_gameState.difficulty));
        v = vmath::TruncToInt(t);
    }
    // Cancel mode 1 pays 60 percent, truncated: 12 becomes 7, and a harmless node's 1 becomes 0.
    if (cancelMode == 1) v = vmath::TruncToInt(Mul(v, 0.6));
    return static_cast<uint16_t>(v);
}

// ---- the reflecting laser -----------------------------------------------------------------

namespace {

bool Reflects(int32_t kind) { return kind == 9 || kind == 11 || kind == 13 || kind == 14; }

// A reflecting beam can bounce again only as kind 14 (13 → 14 → 15); kinds 10, 12 and 15 end the
// series.
int32_t SuccessorKind(int32_t kind) {
    switch (kind) {
    case 9: return 10;
    case 11: return 12;
    case 13: return 14;
    default: return 15;
    }
}

EShot* AnchorBullet(float x, float y, float vx, float vy) {
    if (!EShotSlotFree()) return nullptr;
    return SpawnEShot(
        {.x = x, .y = y, .vx = vx, .vy = vy, .graphic = BulletFamily::kAnchor, .movement = MoveType::kStraight});
}

}  // namespace

Laser::Laser(EShot* a, EShot* b, int32_t k, int32_t trail)
    : anchorA(Handle<EShot>::Of(a)), anchorB(Handle<EShot>::Of(b)), kind(k), trailFrames(trail) {
    // The kind's half width must be set before the corners are computed.
    SetKindParams();
    UpdateCorners();
    // With one anchor missing the other vanishes; the laser ends at its first update.
    if (!a && b) b->movement = MoveType::kVanish;
    if (a && !b) a->movement = MoveType::kVanish;
}

Laser* SpawnLaser(EShot* anchorA, EShot* anchorB, int32_t kind, int32_t trailFrames) {
    return Field().laserList.Spawn<Laser>(anchorA, anchorB, kind, trailFrames);
}

// Kind 19 starts its counter at 1, so it widens and ends once the counter passes 30. Kind 0 ends
// at its first update whatever its counter.
void Laser::SetKindParams() {
    endCounter = 0;
    switch (kind) {
    case 0:
        halfWidth = 5;
        endCounter = 29;
        break;
    case 1: case 2: case 3: case 4: halfWidth = 8; break;
    case 7: halfWidth = 6; break;
    case 8: halfWidth = 2; break;
    case 5: case 6: case 16: case 17: case 18: halfWidth = 12; break;
    case 9: case 10: case 11: case 12: case 13: case 14: case 15: halfWidth = 8; break;
    case 19:
        halfWidth = 1.5f;
        endCounter = 1;
        break;
    default: halfWidth = 5; break;
    }
}

void Laser::UpdateCorners() {
    const EShot* a = anchorA.Get();
    const EShot* b = anchorB.Get();
    if (!a || !b || kind == 0) return;
    float dx = Sub(a->x, b->x);
    float dy = Sub(a->y, b->y);
    NormalizeVector2D(dx, dy);
    // A quarter turn makes the normal (-dy, dx), up to rounding. Corners 0 and 1 flank anchor A,
    // and corners 2 and 3 flank anchor B.
    const double c = vmath::Cos(vmath::kHalfPi);
    const double s = vmath::Sin(vmath::kHalfPi);
    const float nx = Sub(Mul(dx, c), Mul(dy, s));
    const float ny = Add(Mul(dx, s), Mul(dy, c));
    const float wx = Mul(halfWidth, nx);
    const float wy = Mul(halfWidth, ny);
    cornerX[0] = Sub(a->x, wx);
    cornerY[0] = Sub(a->y, wy);
    cornerX[1] = Add(a->x, wx);
    cornerY[1] = Add(a->y, wy);
    cornerX[2] = Sub(b->x, wx);
    cornerY[2] = Sub(b->y, wy);
    cornerX[3] = Add(b->x, wx);
    cornerY[3] = Add(b->y, wy);
}

void Laser::DropAnchors() {
    if (EShot* a = anchorA.Get()) a->movement = MoveType::kVanish;
    if (EShot* b = anchorB.Get()) b->movement = MoveType::kVanish;
}

bool Laser::Update() {
    EShot* a = anchorA.Get();
    EShot* b = anchorB.Get();
    // If either anchor is gone, or the kind is 0, the laser ends and makes any anchor that is left
    // vanish.
    if (!a || !b || kind == 0) {
        DropAnchors();
        return false;
    }
    if (endCounter > 0) ++endCounter;
    ++age;
    UpdateCorners();
    bool end = false;
    // Kind 19 widens faster as its counter climbs: 0.1 on the second frame, 1.5 on the thirtieth.
    if (kind == 19) halfWidth = Add(halfWidth, Mul(0.05, endCounter));
    if (kind == 20) end = true;
    // Only the leading anchor is tested, against the left, right and top edges, and only the first
    // edge it has crossed counts. Its position is mirrored across that edge and the matching
    // velocity component is flipped; on the right the mirror line is x 420.
    if (Reflects(kind) && trailFrames > 0 && endCounter == 0) {
        float px, py, nvx, nvy;
        bool crossed = true;
        if (a->x < 0) {
            px = -a->x, py = a->y, nvx = -a->vx, nvy = a->vy;
        } else if (a->x > kFieldWidth) {
            px = Sub(840, a->x), py = a->y, nvx = -a->vx, nvy = a->vy;
        } else if (a->y < 0) {
            px = a->x, py = -a->y, nvx = a->vx, nvy = -a->vy;
        } else {
            crossed = false;
        }
        if (crossed) {
            if (Field().laserList.HasFreeSlot()) {
                const float r = static_cast<float>(trailFrames);
                // The trailing anchor is placed trailFrames frames back along the new velocity: 20
                // frames at nvx 3 puts it 60 pixels behind. If either anchor cannot be made, the
                // successor's constructor makes the other vanish.
                const float tx = Sub(px, Mul(r, nvx));
                const float ty = Sub(py, Mul(r, nvy));
                EShot* trailing = AnchorBullet(tx, ty, nvx, nvy);
                EShot* leading = AnchorBullet(px, py, nvx, nvy);
                SpawnLaser(leading, trailing, SuccessorKind(kind), trailFrames);
            }
            // The laser gets only one chance to reflect, even when the pool had no slot.
            trailFrames = -1;
        }
    }
    if (!end) {
        switch (kind) {
        case 1: case 2: case 3: case 4: case 7: case 8:
            // This group ends only when both anchors fail the field test at margin -20. Kinds 5, 6
            // and 16-18 use margin -300. Reflecting kinds end only when neither anchor is heading
            // into the field at margin -50.
            end = !IsInsideField(a->x, a->y, -20) && !IsInsideField(b->x, b->y, -20);
            break;
        case 5: case 6: case 16: case 17: case 18:
            end = !IsInsideField(a->x, a->y, -300) && !IsInsideField(b->x, b->y, -300);
            break;
        case 9: case 10: case 11: case 12: case 13: case 14: case 15:
            end = !IsHeadingIntoField(a->x, a->y, a->vx, a->vy, -50) &&
                  !IsHeadingIntoField(b->x, b->y, b->vx, b->vy, -50);
            break;
        default: break;
        }
    }
    if (end || endCounter > 30) {
        DropAnchors();
        return false;
    }
    return true;
}
