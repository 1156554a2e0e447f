// Messages: Information captions inside the field (they freeze with play) and
// GlobalInfo banners on the screen (they age every frame, menus and freezes too).
#pragma once

#include <cstdint>

#include "framework/task_list.h"

class Information : public Task {
public:
    Information(int32_t kind, int32_t value) : kind(kind), value(value) {}
    // One play frame; false when the message is over.
    bool Update() { return false; }

    int32_t kind = 0;
    int32_t value = 0;
    int32_t age = 0;
};

class GlobalInfo : public Task {
public:
    GlobalInfo(int32_t kind, int32_t value) : kind(kind), value(value) {}
    // Frames the banner of a kind lives.
    static int32_t Lifetime(int32_t kind);
    int32_t Lifetime() const { return Lifetime(kind); }

    int32_t kind = 0;
    int32_t value = 0;
    int32_t age = 0;
};

// A caption in the field; nothing when the pool refuses.
void SpawnInformation(int32_t kind, int32_t value);
// A banner on the screen; nothing when the pool refuses.
void SpawnGlobalInfo(int32_t kind, int32_t value);
