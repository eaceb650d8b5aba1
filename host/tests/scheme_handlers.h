#pragma once

namespace stowly::testing {

// The launchers' schemes that have a registered handler in this test program; uplay and
// itch, among others, have none.
inline constexpr const char* REGISTERED_SCHEMES[] = {"steam", "com.epicgames.launcher", "goggalaxy", "origin2",
                                                     "battlenet"};

}  // namespace stowly::testing
