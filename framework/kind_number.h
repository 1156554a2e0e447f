// Kinds of their own: the game's kinds of bombs, particles, menu results and the
// like are enum classes, so a bare number never passes for one. KindNumber gives
// the number behind a kind, for tables indexed by kind, state hashes and logs
// (replays store the play these numbers make, so they never change).
#pragma once

#include <type_traits>

template <class Kind>
    requires std::is_enum_v<Kind>
constexpr std::underlying_type_t<Kind> KindNumber(Kind kind) {
    return static_cast<std::underlying_type_t<Kind>>(kind);
}
