/*
 * Holds the constant table of enemy kinds and finds a record by its kind number. The number serves
 * directly as the index, so the build itself checks that the records stand in EnemyKind order.
 * Code that spawns, updates, measures or draws an enemy goes through the lookup, and each record's
 * function pointer leads on to that kind's behaviour.
 */
#include "enemies/enemy_kinds.h"

#include "enemies/enemy_behaviours.h"

// A Chaser swells as it weakens, from 8 to 92. The Cruiser is worth 5024, not
// 5000: the score players know.
constexpr std::array<EnemyKindRecord, EnemyKindCount> enemyKinds = {{
    {.kind = Gunner,
     .fullHp = 10,
     .hitRadius = 20,
     .wornHitRadius = 20,
     .ship = true,
     .points = 100,
     .explosionScale = 2.0,
     .imageFile = "img\\enemy_00.png",
     .fit = PictureFit::Turned,
     .pictureScale = 1.5,
     .pictureMargin = 0,
     .behave = UpdateGunner},
    {.kind = Chaser,
     .fullHp = 20,
     .hitRadius = 8,
     .wornHitRadius = 92,
     .ship = true,
     .points = 200,
     .explosionScale = 1.0,
     .imageFile = "img\\enemy_01.png",
     .fit = PictureFit::BodySquare,
     .pictureScale = 1.0,
     .pictureMargin = 4,
     .behave = UpdateChaser},
    {.kind = Burster,
     .fullHp = 30,
     .hitRadius = 32,
     .wornHitRadius = 32,
     .ship = true,
     .points = 400,
     .explosionScale = 3.0,
     .imageFile = "img\\enemy_02.png",
     .fit = PictureFit::BodySquare,
     .pictureScale = 1.0,
     .pictureMargin = 8,
     .behave = UpdateBurster},
    {.kind = Cruiser,
     .fullHp = 80,
     .hitRadius = 80,
     .wornHitRadius = 80,
     .ship = true,
     .points = 5024,
     .explosionScale = 5.0,
     .imageFile = "img\\enemy_03.png",
     .fit = PictureFit::BodyHeight,
     .pictureScale = 1.0,
     .pictureMargin = 4,
     .behave = UpdateCruiser},
    {.kind = Bullet,
     .fullHp = 1,
     .hitRadius = 4,
     .wornHitRadius = 4,
     .ship = false,
     .points = 0,
     .explosionScale = 0.0,
     .imageFile = "img\\bullet.png",
     .fit = PictureFit::Upright,
     .pictureScale = 1.0,
     .pictureMargin = 0,
     .behave = UpdateBullet},
    {.kind = Spider,
     .fullHp = 40,
     .hitRadius = 40,
     .wornHitRadius = 40,
     .ship = true,
     .points = 800,
     .explosionScale = 4.0,
     .imageFile = "img\\spider.png",
     .fit = PictureFit::Turned,
     .pictureScale = 1.5,
     .pictureMargin = 0,
     .behave = UpdateSpider},
}};

namespace {

// Without this check, two swapped records would silently give one kind the health, picture and
// movement of another. A record left out is caught as well: the last slot would be zero-filled and
// hold kind 0 instead of 5.
constexpr bool EachRecordAtItsKind() {
  for (size_t i = 0; i < enemyKinds.size(); ++i) {
    if (enemyKinds[i].kind != static_cast<int32_t>(i)) return false;
  }
  return true;
}
static_assert(EachRecordAtItsKind(), "enemyKinds is indexed by EnemyKind");

}  // namespace

const EnemyKindRecord* EnemyKindOf(int32_t kind) {
  // Both ends are tested before the cast, because a negative number turned into size_t would
  // become a huge index. The returned pointer leads into the static table, so it stays valid for
  // the whole run and is not the caller's to free.
  if (kind < 0 || kind >= EnemyKindCount) return nullptr;
  return &enemyKinds[static_cast<size_t>(kind)];
}
