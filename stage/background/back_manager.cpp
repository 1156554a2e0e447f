#include "stage/background/back_manager.h"

// The landscapes come with the 3D background; until then the field has none.
bool BackManager::LoadStage(int32_t) { return true; }
bool BackManager::Update() { return false; }
bool BackManager::ScrollObjects() { return false; }
bool BackManager::UpdateDrawList() { return false; }
void BackManager::FreeCamera() {}
void BackManager::ReleaseStage() {}
void BackManager::Release() { extraTrigger = 0; }
