/*
 * Keeps one global pointer to the open field. Field() returns that field, or a function-local
 * static empty field, so callers never get null. Open sets the pointer; CloseAll and the open
 * field's destructor clear it. The other methods move the boss handle, the release counters and
 * the talk state, and scan the homing pool.
 */
#include "stage/field.h"

#include "stage/effects/leaf.h"
#include "stage/player/homing.h"
#include "stage/player/ship.h"

namespace {

StageField* g_openField = nullptr;

}  // namespace

StageField& Field() {
    static StageField empty;
    return g_openField ? *g_openField : empty;
}

StageField::~StageField() {
    // Only the open field clears the pointer, so destroying another field leaves the open one in
    // place.
    if (g_openField == this) g_openField = nullptr;
}

void StageField::Open() { g_openField = this; }

void StageField::CloseAll() { g_openField = nullptr; }

bool StageField::IsOpen() const { return g_openField == this; }

void StageField::SetTalkState(int32_t state) {
    // EndRelease runs with its default award before the state changes.
    if (state != 2) EndRelease();
    talk.state = state;
}

void StageField::BreakRelease() {
    FadeLeaves();
    releaseFrames = 0;
    flashCountdown = 30;
    releaseTimer = 0;
}

void StageField::FadeLeaves() {
    leafList.Pass([](OmbrelParticle& leaf) { leaf.fadeOut = 1; });
}

void StageField::BossArrives(const Unit& b) {
    boss = Handle<Unit>::Of(&b);
    bossPresent = 1;
}

void StageField::BossLeaves() {
    boss.Reset();
    bossPresent = 0;
}

MyShip* StageField::Ship() const { return ship.Get(); }

Unit* StageField::CurrentBossUnit() const { return boss.Get(); }

Unit* StageField::PresentBossUnit() const { return bossPresent ? boss.Get() : nullptr; }

bool StageField::HaveHomingAttacksLanded() const {
    // Starts true, so an empty homing pool counts as landed; hitIndex -1 marks an attack still in
    // flight.
    bool landed = true;
    homingList.ForEach([&](const HomingAttack& h) {
        if (h.hitIndex == -1) landed = false;
    });
    return landed;
}
