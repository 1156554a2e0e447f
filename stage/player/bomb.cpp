#include "stage/player/bomb.h"

#include "stage/stage_scene.h"

bool MyBomb::Update() {
    ++age;
    return age < duration;
}

int32_t MyBomb::HitBullet(const Attack&) const { return 0; }
bool MyBomb::CutGenerator(PLaserGenerator&) { return false; }

void SpawnStageBomb(int32_t kind, float x, float y, int32_t duration) {
    if (!StagePointer) return;
    StagePointer->myBombList.Spawn(kind, x, y, duration);
}

// The bombs' own behaviour (following their owner, their shots and looks) comes with
// the bombs; until then a bomb only keeps its time.
void SpawnBomb(int32_t kind, float x, float y, int32_t duration, const Character*) {
    if (!StagePointer) return;
    StagePointer->myBombList.Spawn(kind, x, y, duration);
}
