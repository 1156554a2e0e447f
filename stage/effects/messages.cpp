#include "stage/effects/messages.h"

#include "stage/stage_scene.h"

int32_t GlobalInfo::Lifetime(int32_t kind) {
    switch (kind) {
    case 1: case 3: case 5: return 120;
    case 2: case 4: case 11: return 100;
    case 10: return 150;
    case 20: return 300;
    case 21: return 180;
    default: return 0;
    }
}

// Captions come with the field messages; until then none is made.
void SpawnInformation(int32_t, int32_t) {}

void SpawnGlobalInfo(int32_t kind, int32_t value) {
    if (!StagePointer) return;
    StagePointer->globalInfoList.Spawn(kind, value);
}
