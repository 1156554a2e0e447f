#include "enemies/enemy.h"

#include "enemies/stage_script.h"

void Enemy::Explode(bool) {}

// The enemy classes come with the stages' waves; until then no id names one.
void CreateEnemyById(const StageEvent&) {}
