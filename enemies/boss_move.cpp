// Boss movement: moves between waypoints (linear, decelerating, standing), the
// mid-bosses' wander toward the player's side and the waypoint walk of some spells.
#include "enemies/boss.h"
#include "framework/game_state.h"
#include "framework/random.h"
#include "framework/vmath.h"
#include "stage/field.h"
#include "stage/player/ship.h"


using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

namespace {

// Keeps an index inside the waypoint array: -1 becomes 0 and kWaypoints becomes kWaypoints - 1, so
// every lookup below stays in bounds whatever a caller passes.
int32_t ClampWaypoint(int32_t i) { return i < 0 ? 0 : i >= Boss::kWaypoints ? Boss::kWaypoints - 1 : i; }

}  // namespace

// Starts a move from the current target to waypoint toIndex over `frames` frames; UpdateMove reads
// mode 0 as linear, 1 as decelerating and any other value as standing still.
void Boss::MoveToWaypoint(int32_t frames, int32_t toIndex, int32_t mode) {
    // The previous move ends exactly on its target.
    const Waypoint& at = waypoints[ClampWaypoint(moveTo)];
    x = at.x;
    y = at.y;
    moveFrom = ClampWaypoint(moveTo);
    moveTo = ClampWaypoint(toIndex);
    moveDuration = frames;
    moveFrame = 0;
    moveMode = mode;
    moving = 1;
}

// Overwrites waypoints 0 and 1 with the current position and the target and always uses the
// decelerating mode; unlike MoveToWaypoint it does not snap the position first.
void Boss::MoveTo(int32_t frames, float tx, float ty) {
    waypoints[0] = Waypoint{x, y};
    waypoints[1] = Waypoint{tx, ty};
    moveFrom = 0;
    moveTo = 1;
    moveDuration = frames;
    moveFrame = 0;
    moveMode = 1;
    moving = 1;
}

// Sets only the velocity; each call advances moveFrame by one, and a duration of zero or less ends
// the move on the first call with zero velocity.
void Boss::UpdateMove() {
    if (!moving) return;
    const int32_t total = moveDuration;
    // Every frame of the move carries its velocity; the move ends after the last.
    if (moveFrame >= total) {
        vx = 0;
        vy = 0;
        moving = 0;
        return;
    }
    const Waypoint& from = waypoints[ClampWaypoint(moveFrom)];
    const Waypoint& to = waypoints[ClampWaypoint(moveTo)];
    const float dx = Sub(to.x, from.x);
    const float dy = Sub(to.y, from.y);
    const float frames = static_cast<float>(total);
    if (moveMode == 0) {
        vx = Div(dx, frames);
        vy = Div(dy, frames);
    } else if (moveMode == 1) {
        // Fastest at the start, falling linearly to nothing.
        const float left = static_cast<float>(total - moveFrame);
        const float square = static_cast<float>(total * total);
        vx = Div(Mul(Mul(2.0f, dx), left), square);
        vy = Div(Mul(Mul(2.0f, dy), left), square);
    } else {
        vx = 0;
        vy = 0;
    }
    ++moveFrame;
}

void Boss::Wander() {
    // How far toward the ship's side (a base and a random part) and in how many frames.
    struct Row {
        int32_t reach, reachRange, frames;
    };
    // Row 0: 30 pixels plus up to 15 more at random, covered in 90 frames; harder rows reach
    // further and move faster.
    static constexpr Row kRows[6] = {{30, 15, 90}, {35, 25, 77}, {40, 40, 65}, {50, 55, 55}, {60, 70, 47}, {70, 80, 40}};
    const Row& t = kRows[GetDifficultyIndex()];
    const MyShip* s = Field().Ship();
    // With no ship, or the ship level or to the left, the boss heads left.
    const float side = s && s->x > x ? 1.0f : -1.0f;
    // Drawn before the moving check, so each call uses one random value even while a move is
    // running.
    const int32_t r1 = GetRandomUpTo(100);
    const float reach = Add(static_cast<float>(t.reach), Div(static_cast<float>(t.reachRange * r1), 100.0f));
    float tx = Add(x, Mul(side, reach));
    if (tx < 20) tx = 20;
    if (tx > 400) tx = 400;
    if (moving) return;
    const int32_t r2 = GetRandomUpTo(100);
    // A draw of 50 gives a height of 70 and a draw of 0 gives 40.
    const float ty = Add(70.0f, Div(static_cast<float>(30 * (r2 - 50)), 50.0f));
    MoveTo(t.frames, tx, ty);
}

void Boss::MoveAttackWaypoints() {
    // Lays five waypoints across the field, x = 50 + 80k within 30 pixels and y = 70 within 10,
    // and the walk restarts from waypoint 2.
    if (phaseFrame == 0 || phaseFrame == 1) {
        for (int32_t k = 0; k < 5; ++k) {
            const int32_t ra = GetRandomUpTo(100);
            const int32_t rb = GetRandomUpTo(100);
            const float wx = Add(static_cast<float>(50 + 80 * k), Div(static_cast<float>(30 * (ra - 50)), 50.0f));
            const float wy = Add(70.0f, Div(static_cast<float>(10 * (rb - 50)), 50.0f));
            waypoints[k] = Waypoint{wx, wy};
        }
        // Waypoint 2 becomes the current position, so the first MoveToWaypoint below snaps the
        // boss to where it already is, with no jump.
        waypoints[2] = Waypoint{x, y};
        moveTo = 2;
        sideToggle = 0;
    }
    if (moving) return;
    // Waits of 90 frames alternate with 60-frame decelerating steps to a neighbour; when the boss
    // is left of the ship it steps up (past 4 back to 3), otherwise down (below 0 back to 1).
    if (sideToggle) {
        const MyShip* s = Field().Ship();
        int32_t next;
        if (s && x < s->x) next = moveTo + 1 > 4 ? 3 : moveTo + 1;
        else next = moveTo - 1 < 0 ? 1 : moveTo - 1;
        MoveToWaypoint(60, next, 1);
    } else {
        MoveToWaypoint(90, moveTo, 2);
    }
    sideToggle = sideToggle ? 0 : 1;
}
