// Sprelle's four spells. A spell whose pattern is not here yet ends the moment it
// starts, and the fight goes on to her next phase.
#include "enemies/boss_sprelle1.h"

#include "stage/stage_scene.h"

void Boss_Sprelle1::SkipSpell() {
    if (StagePointer) StagePointer->spellActive = 0;
    attack.dropClass = 0;
    EndAttack(SpellResult::TimedOut);
    InitPhase();
}

void Boss_Sprelle1::MoveAttack1() {}
void Boss_Sprelle1::Pattern1() { SkipSpell(); }
void Boss_Sprelle1::Pattern3() { SkipSpell(); }
void Boss_Sprelle1::Pattern4() { SkipSpell(); }
void Boss_Sprelle1::Pattern5() { SkipSpell(); }
