// Vessane, the boss of stage 1: she arrives between two talks, turns the stage's
// music into her theme, fights two normal attacks and three spells (a rest before
// the last), and falls with the stage boss's explosions before a closing talk. Her
// attacks mix bullets, curved lasers and barrier rings.
#pragma once

#include <cstdint>
#include <span>

#include "enemies/boss.h"

class Boss_Vessane1 : public Boss {
public:
    explicit Boss_Vessane1(int32_t practiceSpell);

    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 60.0f; }
    std::span<const int32_t> PhaseTable() const override;
    bool AttackRecord(int32_t n, int32_t difficulty, BossAttackParams& out) const override;
    bool IsStageBoss() const override { return true; }
    void InitPhase() override;
    bool IsPhaseOver() override;
    void PhaseExtras() override;
    void UpdatePattern() override;
    void StartPractice(int32_t spell) override;
    void DrawSpellBackground() const override { DrawRippleBackground(); }

    // Straight to attack n (0..4): its introduction or declaration, at (210, 120).
    void JumpToAttack(int32_t n);

    // The sprite frame (0..11) shown this frame, -1 for none, and whether it is mirrored.
    int32_t SpriteFrame(bool& mirrored) const;

    uint8_t side = 0;    // side of the spell-1 dashes
    float angleA = 0;    // aims kept between frames; spell 3's turning bases
    float angleB = 0;
    float anchorX = 0;   // where spell 2's lasers were launched from
    float anchorY = 0;

private:
    void MoveAttack1();
    void MoveAttack2();
    void MoveAttack4();
    // One step of a waypoint walk over the first `count` waypoints: a wait of
    // waitFrames, then a step of stepFrames toward the ship's side, in turn.
    void WalkWaypoints(int32_t count, int32_t stepFrames, int32_t waitFrames);

    void Pattern0();
    void Pattern1();
    void Pattern2();
    void Pattern3();
    void Pattern3Hard();
    void Pattern4();
    // Parts of the patterns.
    void Spell1RowsAndRings(int32_t t, bool narrowed);
    void Spell1Flowers(int32_t t);
    void Spell3Family(int32_t family);
    void Spell3BossRings();
    // The spell-2 ring around the boss (colour 0 red, 1 blue), refreshed each frame.
    void KeepRing(int32_t colour);
};
