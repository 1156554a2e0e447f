// A stage with its pools and a ship at (210, 450), for the enemy tests: enemies are
// made from their stage events, as the time line makes them.
#pragma once

#include "../stage/play_fixture.h"
#include "enemies/enemy.h"
#include "enemies/stage_script.h"

class EnemyFixture : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        NewShip(0, 210, 450);
    }
    // The enemy an event of the id makes (the newest of the pool), or null when
    // it made none.
    Enemy* Create(uint16_t id, int32_t x, int32_t arg2, int32_t arg3 = 0, uint8_t flag = 0) {
        StageEvent e;
        e.kind = StageEventKind::Enemy;
        e.id = id;
        e.arg1 = x;
        e.arg2 = arg2;
        e.arg3 = arg3;
        e.flag = flag;
        const int32_t before = stage->enemyList.Count();
        CreateEnemyById(e);
        if (stage->enemyList.Count() == before) return nullptr;
        Enemy* last = nullptr;
        for (Enemy* en = stage->enemyList.First(); en; en = stage->enemyList.After(en)) last = en;
        return last;
    }
};
