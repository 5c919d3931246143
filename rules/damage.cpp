#include "rules/damage.h"

#include "audio/audio_setup.h"
#include "effects/explosions.h"
#include "effects/power_items.h"
#include "kit/kit.h"
#include "world/play_math.h"

int32_t score = 0;

namespace {

constexpr int DropChanceBelow = 20;  // out of GetRand(100): 20 in 101

struct Award {
  int32_t points;
  double explosionScale;
};

// Points and explosion size by kind; bullets are never shot down.
bool AwardFor(int32_t kind, Award& award) {
  switch (kind) {
    case Gunner:
      award = {100, 2.0};
      return true;
    case Chaser:
      award = {200, 1.0};
      return true;
    case Burster:
      award = {400, 3.0};
      return true;
    case Cruiser:
      award = {5024, 5.0};
      return true;
    case Spider:
      award = {800, 4.0};
      return true;
    default:
      return false;
  }
}

}  // namespace

void DamageEnemy(Enemy& enemy) {
  enemy.hp -= 1;
  enemy.hitFlash = true;
  PlaySoundMem(hitSound, DX_PLAYTYPE_BACK, TRUE);
  if (enemy.hp > 0) {
    return;
  }

  PlaySoundMem(breakSound, DX_PLAYTYPE_BACK, TRUE);
  enemy.alive = false;

  if (GetRand(100) < DropChanceBelow) {
    // Two independent angles: one for each velocity component.
    const int a = GetRand(100);
    const int b = GetRand(100);
    SpawnPowerItem(enemy.x, enemy.y, PlayCos(b), PlaySin(a));
  }

  Award award{};
  if (AwardFor(enemy.kind, award)) {
    score += award.points;
    SpawnExplosion(enemy.x, enemy.y, award.explosionScale);
  }
}
