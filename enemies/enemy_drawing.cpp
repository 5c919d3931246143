#include "enemies/enemy_drawing.h"

#include "kit/kit.h"

int32_t enemyImages[EnemyKindCount] = {-1, -1, -1, -1, -1, -1};

void LoadEnemyImages() {
  enemyImages[Gunner] = LoadGraph("img\\enemy_00.png", FALSE);
  enemyImages[Chaser] = LoadGraph("img\\enemy_01.png", FALSE);
  enemyImages[Burster] = LoadGraph("img\\enemy_02.png", FALSE);
  enemyImages[Cruiser] = LoadGraph("img\\enemy_03.png", FALSE);
  enemyImages[Spider] = LoadGraph("img\\spider.png", FALSE);
  enemyImages[Bullet] = LoadGraph("img\\bullet.png", FALSE);
}

namespace {

// The brightness left behind after a tinted drawing: 254, not 255.
constexpr int RestingBright = 254;

// The kind's picture at the enemy's place; the kit's result of the drawing call.
int DrawEnemyPicture(const Enemy& enemy) {
  int x = static_cast<int>(enemy.x);
  int y = static_cast<int>(enemy.y);
  int image = (enemy.kind >= 0 && enemy.kind < EnemyKindCount) ? enemyImages[enemy.kind] : -1;
  switch (enemy.kind) {
    case Gunner:
    case Spider:
      return DrawRotaGraph(x, y, 1.5, enemy.heading, image, TRUE, FALSE);
    case Chaser:
    case Burster: {
      int reach = EnemyHitRadius(enemy) + (enemy.kind == Chaser ? 4 : 8);
      return DrawExtendGraph(x - reach, y - reach, x + reach, y + reach, image, TRUE);
    }
    case Cruiser: {
      // One variable takes both outputs, so it ends up holding the height.
      // It keeps its 1 only when the query fails, and then so does the drawing.
      int height = 1;
      GetGraphSize(image, &height, &height);
      return DrawRotaGraph(x, y, (80 + 4) * 2 / static_cast<double>(height), enemy.heading, image,
                           TRUE, FALSE);
    }
    case Bullet:
      return DrawRotaGraph(x, y, 1.0, 0.0, image, TRUE, FALSE);
    default:
      return 0;
  }
}

bool IsShip(int32_t kind) {
  return kind == Gunner || kind == Chaser || kind == Burster || kind == Cruiser || kind == Spider;
}

// Cyan at full health, yellow at half, red at the last hit point.
void SetHealthTint(const Enemy& enemy) {
  int32_t full = EnemyFullHp(enemy.kind);
  int32_t half = full / 2;
  SetDrawBright(RemapClamped(enemy.hp, full, half, 0, 255), RemapClamped(enemy.hp, half, 1, 255, 0),
                RemapClamped(enemy.hp, full, half, 255, 0));
}

}  // namespace

int32_t RemapClamped(int32_t v, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (a < b) {
    if (v < a) return c;
    if (v > b) return d;
  } else {
    if (v > a) return c;
    if (v < b) return d;
  }
  return c + (v - a) * (d - c) / (b - a);
}

int DrawEnemy(Enemy& enemy) {
  int result = 0;
  SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
  if (IsShip(enemy.kind) && enemy.hitFlash) {
    SetDrawBlendMode(DX_BLENDMODE_INVSRC, 255);
    result = DrawEnemyPicture(enemy);
    SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
    result |= DrawEnemyPicture(enemy);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  } else if (IsShip(enemy.kind)) {
    SetHealthTint(enemy);
    result = DrawEnemyPicture(enemy);
    SetDrawBright(RestingBright, RestingBright, RestingBright);
  } else if (enemy.kind == Bullet) {
    result = DrawEnemyPicture(enemy);
    SetDrawBright(RestingBright, RestingBright, RestingBright);
  }
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  enemy.hitFlash = false;
  enemy.frameTimer += 1;
  return result;
}

void DrawEnemies() {
  for (auto it = enemyList.begin(); it != enemyList.end();) {
    if (!(*it)->alive) {
      it = enemyList.erase(it);
      continue;
    }
    // A picture that did not load ends the pass for this frame: the enemies
    // after it are neither drawn nor advanced.
    if (DrawEnemy(**it) != 0) {
      return;
    }
    ++it;
  }
}
