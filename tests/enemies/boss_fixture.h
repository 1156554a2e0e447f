// A stage with a boss on it: a fresh boss of a number, the play step's object passes
// that matter to a boss fight, and counts of what is on the field.
#pragma once

#include "enemies/boss.h"
#include "stage/bullet_fixture.h"
#include "stage/play_fixture.h"

class BossFightTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        g_spellResults.Clear();
        ResetRandomForTests();
        SeedRandom(777);
    }
    // A fresh boss of a number on the field (the old one and every object go).
    Boss& NewBoss(int32_t number, int32_t practiceSpell = 0) {
        stage->bossList.Clear();
        stage->eshotList.Clear();
        stage->enemyList.Clear();
        stage->generatorList.Clear();
        stage->plaserList.Clear();
        stage->barrierList.Clear();
        stage->myBombList.Clear();
        stage->boss.Reset();
        stage->bossPresent = 0;
        CreateBossById(number, practiceSpell);
        EXPECT_NE(stage->CurrentBoss(), nullptr);
        return *stage->CurrentBoss();
    }
    // The play step's object passes that matter to a boss fight, in their order.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            stage->UpdateGenerators();
            UpdateTaskList(stage->enemyList);
            UpdateTaskList(stage->bossList);
            UpdateTaskList(stage->eshotList);
            UpdateTaskList(stage->plaserList);
            stage->UpdateBombs();
            stage->UpdateBarriers();
        }
    }
    // Frames until the boss's phase changes (at most limit); the frames it took.
    int UntilPhaseChanges(int limit = 3000) {
        Boss* b = stage->CurrentBoss();
        const int32_t from = b->phase;
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            b = stage->CurrentBoss();
            if (!b || b->phase != from) return i;
        }
        return -1;
    }
    // Bullets of a graphic (by its number) now on the field.
    int Bullets(uint16_t graphic) const {
        int n = 0;
        stage->eshotList.ForEach([&](const EShot& e) { n += e.graphic.Number() == graphic; });
        return n;
    }
    // Enemies of a class code now on the field.
    int EnemiesOfKind(int32_t kind) const {
        int n = 0;
        stage->enemyList.ForEach([&](const Enemy& e) { n += e.kind == kind; });
        return n;
    }
    static void SetDifficulty(int d) { g_gameState.difficulty = static_cast<uint16_t>(d); }
};
