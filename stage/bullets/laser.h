// Curved lasers and the reflecting laser.
//
// A curved laser is a chain of PLaser nodes laid down by a PLaserGenerator (the
// head). While attached, a node is held on the ray that leaves the head along the
// generator's heading, so the whole beam swings when the head turns; when the
// generator ends, its nodes detach and fly on straight or vanish, by node mode.
// Nodes are bullets to the ship and the bombs like any other.
//
// A reflecting laser (Laser) is a straight beam between two invisible anchor
// bullets; the reflecting kinds spawn a mirrored successor when the leading anchor
// crosses the left, right or top edge.
#pragma once

#include <cstdint>

#include "framework/task_list.h"
#include "stage/bullets/attack.h"

class PLaser;

// The head of a curved laser. Creators take a slot of the field's generatorList
// (while HasFreeSlot) and fill the fields; every creator uses the layers (4, 3, 1, 1).
class PLaserGenerator : public Task {
public:
    PLaserGenerator() = default;

    // One frame: cooldown, age, the ending, the head's path and the emission.
    // False when the ending is over (the stage then deletes the generator).
    bool Update();
    // Starts the ending (the owner is gone).
    void BeginEnd();
    // The head's glow and core, normal and see-through.
    void DrawGlow(float f) const;
    void DrawCore(float f) const;
    void DrawGlowAlt(float f) const;
    void DrawCoreAlt(float f) const;

    float x = 0;
    float y = 0;
    int32_t age = 0;
    int32_t duration = 0;     // emission time: the ending starts once age exceeds it
    uint16_t cooldown = 0;    // warning countdown of the straight beams
    uint16_t endCounter = 0;  // 0 while emitting, then counts the ending
    uint16_t endLength = 1;   // frames of the ending
    uint8_t pathMode = 0;     // how the head moves (0, or above 5: it stays)
    int32_t nodeMode = 0;     // node motion 0-5
    int32_t kind = 0;         // laser kind 0-19
    int32_t count = 0;        // emission attempts
    Handle<PLaser> newest;    // the node emitted last
    Handle<Character> owner;  // what the head is tied to (path modes 1, 3, 4)
    float heading = 0;
    float speed = 0;
    int32_t timeParam = 0;    // path mode 4: the age at which turning stops
    float step = 0;           // orbit radius, turn per frame or y step, by path mode
    uint8_t polarityA = 0;
    uint8_t polarityB = 0;
    uint8_t layers[4] = {4, 3, 1, 1};   // glow, glow see-through, core, core see-through
    int32_t cut = 0;          // bomb cut counter

    // The ending length as the drawing and the nodes use it (at least 1).
    int32_t EndLength() const { return endLength < 1 ? 1 : endLength; }

private:
    void MoveHead();
    // The emission loop of one frame.
    void Emit();
    // True when the owner is alive (a gone owner starts the ending).
    bool OwnerPosition(float& ox, float& oy);
};

// What a laser head differs in, as the enemies and bosses fill it; every other
// field stays as made (layers 4, 3, 1, 1, no owner).
struct LaserHead {
    float x = 0;
    float y = 0;
    float heading = 0;
    float speed = 0;
    uint8_t pathMode = 0;   // 0 straight on; 2 turning by `step` a frame
    float step = 0;
    int32_t kind = 0;
    int32_t nodeMode = 0;
    int32_t duration = 0;
    uint16_t cooldown = 0;
    uint8_t polarityA = 0;
    uint8_t polarityB = 0;
};

// A laser head from the stage's generator pool (ending over 30 frames); null when
// the pool refuses.
PLaserGenerator* SpawnGenerator(const LaserHead& head);

// One node of a curved laser.
class PLaser final : public Attack {
public:
    PLaser(int32_t kind, PLaserGenerator* generator, int32_t nodeMode, float x, float y, float speed,
           float heading, uint8_t grazed, const uint8_t layers[4]);

    bool Step() override { return StepAs(*this); }
    void Update() override { UpdateStates(*this); }
    bool IsAlive() const override { return AliveByState(*this); }
    void DrawPart1(float f) const override;
    void DrawPart2(float f) const override;
    void DrawPart1Alt(float f) const override;
    void DrawPart2Alt(float f) const override;
    void UpdateNormal() override;
    bool IsAliveNormal() const override;
    void SetCancelMode1() override { cancelMode = 1; }
    void SetCancelMode2() override { cancelMode = 2; }
    void SetCancelMode3() override { cancelMode = 3; }
    bool IsGroup500() const override { return false; }
    float HitRadius() const override;
    uint16_t GaugeValue() const override;

    int32_t nodeMode = 0;
    int32_t kind = 0;
    float heading = 0;
    float speed = 0;
    float widthScale = 1;
    float alphaScale = 1;
    float baseSpeed = 0;
    int32_t rampStart = 0;
    Handle<PLaserGenerator> generator;   // the emitter while attached
    uint8_t cancelMode = 0;

private:
    // The generator while attached: set, and not on the last frame of its ending.
    PLaserGenerator* Attached() const;
};

// Emission spacing of a laser kind (0 for kinds without an entry).
float PLaserSpacing(int32_t kind);

// The reflecting laser.
class Laser : public Task {
public:
    Laser(EShot* anchorA, EShot* anchorB, int32_t kind, int32_t trailFrames);

    // One frame; false when the laser ends (its anchors then vanish).
    bool Update();
    void SetKindParams();
    void UpdateCorners();

    Handle<EShot> anchorA;   // the leading anchor
    Handle<EShot> anchorB;   // the trailing anchor
    int32_t kind = 0;
    int32_t age = 0;
    float cornerX[4] = {0, 0, 0, 0};
    float cornerY[4] = {0, 0, 0, 0};
    float halfWidth = 0;
    int32_t endCounter = 0;
    int32_t trailFrames = 0;

private:
    // Hands every anchor that still exists movement 67 (it vanishes at its next alive test).
    void DropAnchors();
};

// A slot of the laser pool: null when its free count is 1 or less.
Laser* SpawnLaser(EShot* anchorA, EShot* anchorB, int32_t kind, int32_t trailFrames);
