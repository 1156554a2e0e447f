// What hurts the ship: enemy bullets (EShot) and the nodes of curved lasers (PLaser)
// share the Attack base with its states, flags, polarity, draw layers and gauge
// value. A bullet flies by its movement type while Normal; bombs erase or cancel it,
// the ship's aura absorbs it, and a cancelled bullet is collected as a cancel point.
//
// Bullets are created from an EShotParam record (or FireEShot / FireAccelEShot) into
// the field's eshotList and are silently not made when the pool is full.
#pragma once

#include <cstdint>

#include "framework/task_list.h"
#include "framework/vmath.h"
#include "stage/object.h"

namespace AttackState {
constexpr int32_t Normal = 1;      // the bullet's own behaviour runs
constexpr int32_t Erased = 2;      // a bomb erased it: a fading flash for 20 frames
constexpr int32_t Absorbed = 3;    // the ship's aura took it: a flash for 16 frames
constexpr int32_t Cancelled = 4;   // a bomb made it a cancel point: it rises and stops
constexpr int32_t Collected = 5;   // the cancel point flies to the ship
constexpr int32_t Dead = 6;        // removed at the next alive test
}  // namespace AttackState

// Bits of Attack.flags.
namespace AttackFlag {
constexpr uint8_t Harmless = 0x01;        // the ship's hit test ignores it
constexpr uint8_t Indestructible = 0x04;  // not removed when it hits the ship; bombs leave it alone
constexpr uint8_t BombKinds6And10 = 0x08; // only bombs of kinds 6 and 10 touch it
}  // namespace AttackFlag

// A reference to another pooled object that remembers where it last saw it: a
// target that is gone keeps its last seen position.
struct CharacterRef {
    Handle<Character> handle;
    float lastX = 0;
    float lastY = 0;

    static CharacterRef Of(const Character* c);
    // False only when no object was ever given; otherwise the object's position,
    // or its last seen one when it is gone.
    bool Position(float& x, float& y);
    bool IsEmpty() const { return handle.IsEmpty(); }
};

class Attack : public Character {
public:
    using Character::Character;

    // The state machine: the subclass's own behaviour while Normal, the cancel
    // point's rise and flight, and a standstill in the other states.
    void Update() override;
    bool IsAlive() const override;

    // Parts of the look, drawn by the bullet pass in their layers with alpha factor f.
    virtual void DrawPart1(float /*f*/) const {}
    virtual void DrawPart2(float /*f*/) const {}
    virtual void DrawPart1Alt(float /*f*/) const {}
    virtual void DrawPart2Alt(float /*f*/) const {}
    virtual void UpdateNormal() {}
    // The alive test while Normal (some movement types act in it).
    virtual bool IsAliveNormal() { return IsInField(); }
    // Called by a bomb just before it cancels the bullet.
    virtual void SetCancelMode1() {}
    virtual void SetCancelMode2() {}
    virtual void SetCancelMode3() {}
    // Graphic types 501..600: absorbed during a release they feed the boss's gauge.
    virtual bool IsGroup500() const { return false; }
    // Collision radius against the ship.
    virtual float HitRadius() const { return 0; }
    // Gauge points the bullet is worth when absorbed or collected.
    virtual uint16_t GaugeValue() const { return 0; }

    // Looks of the states Absorbed and Cancelled (drawn in layer 0).
    static void DrawAbsorbed(const Attack& attack);
    static void DrawCancelled(const Attack& attack);

    uint8_t flags = 0;
    uint16_t group = 0;
    uint8_t polarityA = 0;
    uint8_t polarityB = 0;
    uint8_t grazed = 0;
    uint8_t delay = 0;
    uint8_t layerPart1 = 0;
    uint8_t layerPart1SeeThrough = 0;
    uint8_t layerPart2 = 0;
    uint8_t layerPart2SeeThrough = 0;
    int32_t state = AttackState::Normal;

protected:
    // The state machine with the subclass's own operations called directly (no
    // virtual call per bullet): T is the final class.
    template <class T>
    static void UpdateStates(T& a);
    template <class T>
    static bool AliveByState(T& a);
    // Character::Step with the alive test of T called directly.
    template <class T>
    static bool StepAs(T& a);
    // The Cancelled and Collected flights and the standstill of the other states.
    void UpdateNotNormal();
};

// What every shooter fills before creating a bullet; the constructor sets the defaults.
struct EShotParam {
    float x = 0;
    float y = 0;
    float vx = 0;
    float vy = 0;
    uint16_t graphic = 0;
    int32_t movement = 69;   // 69 does nothing: a straight bullet
    int32_t valueClass = 1;
    float param1 = 0;
    float param2 = 0;
    float param3 = 0;
    int32_t iparam1 = 0;
    int32_t iparam2 = 0;
    uint8_t delay = 0;
    Handle<Character> target;   // object for the movement type or the draw
    // Where the target was last seen: a successor's target may be gone already.
    float targetLastX = 0;
    float targetLastY = 0;
    uint8_t group = 0;
    // Movement 66 rides on this object (the object its i1 refers to).
    Handle<Character> rideOn;

    EShotParam() = default;
    // The target of the bullet this one succeeds, with where it was last seen.
    void TakeTarget(const CharacterRef& r) {
        target = r.handle;
        targetLastX = r.lastX;
        targetLastY = r.lastY;
    }
};

class EShot : public Attack {
public:
    // Builds the bullet from the record; with autoLayers 1 the draw layers come from
    // the graphic type, with 0 from the four given bytes.
    EShot(const EShotParam& param, uint8_t autoLayers, const uint8_t* layers);

    bool Step() override { return StepAs(*this); }
    void Update() override { UpdateStates(*this); }
    bool IsAlive() const override;
    void DrawPart1(float f) const override;
    void DrawPart2(float f) const override;
    void DrawPart1Alt(float f) const override;
    void DrawPart2Alt(float f) const override;
    void UpdateNormal() override;
    bool IsAliveNormal() override;
    void SetCancelMode1() override;
    void SetCancelMode2() override;
    void SetCancelMode3() override;
    bool IsGroup500() const override { return graphic >= 501 && graphic <= 600; }
    float HitRadius() const override;
    uint16_t GaugeValue() const override;

    // The four draw layers of a graphic type (0, 0, 0, 0 for numbers without an entry).
    void SetupGraphic();

    int32_t movement = 0;
    int32_t valueClass = 0;
    uint16_t graphic = 0;
    float param1 = 0;
    float param2 = 0;
    float param3 = 0;
    int32_t iparam1 = 0;
    int32_t iparam2 = 0;
    CharacterRef target;
    CharacterRef rideOn;

private:
    // A bullet at this one's position taking its place (movement types 20, 21).
    void Replace(int32_t newMovement, bool keepLayers);
    // Both decelerations share this: (k - 1) / k with k = n - age.
    void Decelerate(int32_t n, bool vyOnly = false);
    void FireLike32(float aim);
    void FireRamp(float b, uint16_t shotGraphic);
    void FireScatter(bool accelerating);
};

// A bullet at (x, y) whose velocity is speed x (sin angle, cos angle).
EShotParam EShotAlong(float x, float y, float angle, double speed, uint16_t graphic, int32_t movement,
                      int32_t valueClass);

// A slot of the bullet pool: null when the pool's free count is 1 or less.
bool EShotSlotFree();
// Builds a bullet in the pool; null (nothing made) when the pool is full.
EShot* SpawnEShot(const EShotParam& param, uint8_t autoLayers = 1, const uint8_t* layers = nullptr);

// One straight bullet from a unit: at its position + (dx, dy), speed along angle.
void FireEShot(const Character& unit, float speed, float angle, uint16_t graphic, int32_t valueClass,
               float dx, float dy, uint8_t group);
// One bullet whose speed runs from startSpeed to endSpeed over the given frames.
void FireAccelEShot(const Character& unit, int32_t valueClass, float startSpeed, float endSpeed,
                    int32_t frames, float angle, uint16_t graphic, float dx, float dy);

// Draw families of the graphic types: which cells and placements a bullet's parts use.
namespace EShotFamily {
enum : uint8_t {
    None, Small, Medium, Large, Huge, Halo, Rice, LongGrain, Needle, NeedleAdd, Drop, Orb, OrbBig,
    Spin, Fire, Dagger, Arrow, BigOrb, HugeOrb, Aster, FadeSmall, FadeMedium, FadeLarge, FadeRice,
    FadeRiceByParam, Beam, BeamGlow, Star,
};
}  // namespace EShotFamily

// The graphic table: polarity (0 none, 1 A, 2 B), hit radius and layers by number.
struct EShotGraphic {
    float radius;
    uint8_t layers[4];
    uint8_t polarity;
    uint8_t family;   // draw family (bullet_draw.cpp)
    uint8_t member;   // index in its group (graphic - first of the group)
};
const EShotGraphic& EShotGraphicOf(uint16_t graphic);

template <class T>
void Attack::UpdateStates(T& a) {
    if (a.state == AttackState::Normal) {
        a.T::UpdateNormal();
    } else {
        a.UpdateNotNormal();
    }
}

template <class T>
bool Attack::StepAs(T& a) {
    ++a.age;
    a.x = vmath::Add(a.x, a.vx);
    a.y = vmath::Add(a.y, a.vy);
    return AliveByState(a);
}

template <class T>
bool Attack::AliveByState(T& a) {
    switch (a.state) {
    case AttackState::Normal: return a.T::IsAliveNormal();
    case AttackState::Erased: return a.age < 20;
    case AttackState::Absorbed: return a.age < 16;
    case AttackState::Cancelled:
    case AttackState::Collected: return true;   // a cancel point stays until collected
    default: return false;
    }
}
