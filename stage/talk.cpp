#include "stage/talk.h"

// The dialogue's windows and commands come with the story; until then an entry is
// accepted and a talk that starts ends at once.
bool Talk::Load(const uint8_t*, size_t) { return true; }

void Talk::Update() { state = 0; }
