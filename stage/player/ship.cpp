#include "stage/player/ship.h"

// The ship's rules come with the player's ship; until then it stays where it was
// made and nothing touches it.
void MyShip::TrackTarget(Unit&) {}
bool MyShip::CollectItem(Item&) { return false; }
int32_t MyShip::TestBullet(Attack&) { return 0; }
bool MyShip::TestBarrier(const Barrier&) { return false; }
void MyShip::OnHit() {}
void MyShip::Respawn() {}
