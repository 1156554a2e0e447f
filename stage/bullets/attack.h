// What hurts the ship: enemy bullets (EShot) and the nodes of curved lasers (PLaser)
// share the Attack base with its states, flags, polarity, draw layers and gauge
// value. A bullet flies by its movement type while Normal; bombs erase or cancel it,
// the ship's aura absorbs it, and a cancelled bullet is collected as a cancel point.
//
// Bullets are created from an EShotParam record (eshot_param.h; or FireEShot /
// FireAccelEShot) into the field's eshotList and are silently not made when the
// pool is full.
#pragma once

#include <cstdint>

#include "framework/task_list.h"
#include "framework/vmath.h"
#include "stage/bullets/eshot_param.h"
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
    // Age + 1, position + velocity, then StepLifetime.
    bool Step() override;
    // Whether the attack stays, by its state: a query that changes nothing.
    bool IsAlive() const override;
    // The alive test of the frame's step: as IsAlive, but while Normal some movement
    // types act in it (replacements, sounds, random draws).
    bool StepLifetime();

    // Parts of the look, drawn by the bullet pass in their layers with alpha factor f.
    virtual void DrawPart1(float /*f*/) const {}
    virtual void DrawPart2(float /*f*/) const {}
    virtual void DrawPart1Alt(float /*f*/) const {}
    virtual void DrawPart2Alt(float /*f*/) const {}
    virtual void UpdateNormal() {}
    // Whether the attack stays while Normal: a query.
    virtual bool IsAliveNormal() const { return IsInField(); }
    // The alive test of the step while Normal, which may act as it decides.
    virtual bool StepLifetimeNormal() { return IsAliveNormal(); }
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
    static bool AliveByState(const T& a);
    // Attack::Step with the alive test of T's step called directly.
    template <class T>
    static bool StepAs(T& a);
    // The Cancelled and Collected flights and the standstill of the other states.
    void UpdateNotNormal();
    // Whether the attack stays in a state other than Normal.
    bool IsAliveNotNormal() const;
};

class EShot : public Attack {
public:
    // Builds the bullet from the record; with autoLayers 1 the draw layers come from
    // the graphic type, with 0 from the four given bytes.
    EShot(const EShotParam& param, uint8_t autoLayers, const uint8_t* layers);

    bool Step() override { return StepAs(*this); }
    void Update() override { UpdateStates(*this); }
    bool IsAlive() const override { return AliveByState(*this); }
    void DrawPart1(float f) const override;
    void DrawPart2(float f) const override;
    void DrawPart1Alt(float f) const override;
    void DrawPart2Alt(float f) const override;
    void UpdateNormal() override;
    bool IsAliveNormal() const override;
    bool StepLifetimeNormal() override;
    void SetCancelMode1() override;
    void SetCancelMode2() override;
    void SetCancelMode3() override;
    bool IsGroup500() const override {
        return graphic >= BulletFamily::kStar && graphic <= BulletGraphic::FromNumber(600);
    }
    float HitRadius() const override;
    uint16_t GaugeValue() const override;

    // The four draw layers of a graphic type (0, 0, 0, 0 for numbers without an entry).
    void SetupGraphic();

    int32_t movement = 0;
    int32_t valueClass = 0;
    BulletGraphic graphic{};
    float param1 = 0;
    float param2 = 0;
    float param3 = 0;
    int32_t iparam1 = 0;
    int32_t iparam2 = 0;
    CharacterRef target;
    CharacterRef rideOn;
};

// A bullet at (x, y) whose velocity is speed x (sin angle, cos angle).
EShotParam EShotAlong(float x, float y, float angle, double speed, BulletGraphic graphic, int32_t movement,
                      int32_t valueClass);

// A slot of the bullet pool: null when the pool's free count is 1 or less.
bool EShotSlotFree();
// Builds a bullet in the pool; null (nothing made) when the pool is full.
EShot* SpawnEShot(const EShotParam& param, uint8_t autoLayers = 1, const uint8_t* layers = nullptr);

// One straight bullet from a unit: at its position + (dx, dy), speed along angle.
void FireEShot(const Character& unit, float speed, float angle, BulletGraphic graphic, int32_t valueClass,
               float dx, float dy, uint8_t group);
// One bullet whose speed runs from startSpeed to endSpeed over the given frames.
void FireAccelEShot(const Character& unit, int32_t valueClass, float startSpeed, float endSpeed,
                    int32_t frames, float angle, BulletGraphic graphic, float dx, float dy);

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
const EShotGraphic& EShotGraphicOf(BulletGraphic graphic);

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
    return a.state == AttackState::Normal ? a.T::StepLifetimeNormal() : a.IsAliveNotNormal();
}

template <class T>
bool Attack::AliveByState(const T& a) {
    return a.state == AttackState::Normal ? a.T::IsAliveNormal() : a.IsAliveNotNormal();
}
