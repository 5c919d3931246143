#include "rules/damage.h"

#include "audio/audio_setup.h"
#include "effects/explosions.h"
#include "effects/power_items.h"
#include "enemies/enemy_kinds.h"
#include "kit/kit.h"
#include "world/play_math.h"

int32_t score = 0;

namespace {

constexpr int DropChanceBelow = 20;  // out of GetRand(100): 20 in 101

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

  // Only ships score; bullets are never shot down.
  const EnemyKindRecord* kind = EnemyKindOf(enemy.kind);
  if (kind != nullptr && kind->ship) {
    score += kind->points;
    SpawnExplosion(enemy.x, enemy.y, kind->explosionScale);
  }
}
