// The six sound effects, synthesised: each is a short mono clip, -1 .. 1.
#pragma once

#include <filesystem>
#include <vector>

namespace assetgen {

// A soft, short blip: it plays up to twenty times a second while firing.
std::vector<float> ShotSound();
// A dull knock when a shot strikes an enemy.
std::vector<float> HitSound();
// A crunching burst when an enemy breaks apart.
std::vector<float> BreakSound();
// A harsh falling buzz when the ship is struck.
std::vector<float> DamageSound();
// A long, low blast when the ship is lost.
std::vector<float> DeathSound();
// A bright rising chime when a power item is collected.
std::vector<float> ItemSound();

void MakeSoundEffects(const std::filesystem::path& gameDir);

}  // namespace assetgen
