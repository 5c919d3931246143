#include "enemies/enemy_drawing.h"

#include "enemies/enemy_kinds.h"
#include "kit/kit.h"

int32_t enemyImages[EnemyKindCount] = {-1, -1, -1, -1, -1, -1};

void LoadEnemyImages() {
  // The order they have always been loaded in, the bullet's last.
  for (EnemyKind kind : {Gunner, Chaser, Burster, Cruiser, Spider, Bullet}) {
    enemyImages[kind] = LoadGraph(enemyKinds[kind].imageFile, FALSE);
  }
}

namespace {

// The brightness left behind after a tinted drawing: 254, not 255.
constexpr int RestingBright = 254;

// The kind's picture at the enemy's place; the kit's result of the drawing call.
int DrawEnemyPicture(const Enemy& enemy, const EnemyKindRecord& kind) {
  int x = static_cast<int>(enemy.x);
  int y = static_cast<int>(enemy.y);
  int image = enemyImages[kind.kind];
  switch (kind.fit) {
    case PictureFit::Turned:
      return DrawRotaGraph(x, y, kind.pictureScale, enemy.heading, image, TRUE, FALSE);
    case PictureFit::BodySquare: {
      int reach = EnemyHitRadius(enemy) + kind.pictureMargin;
      return DrawExtendGraph(x - reach, y - reach, x + reach, y + reach, image, TRUE);
    }
    case PictureFit::BodyHeight: {
      // One variable takes both outputs, so it ends up holding the height.
      // It keeps its 1 only when the query fails, and then so does the drawing.
      int height = 1;
      GetGraphSize(image, &height, &height);
      return DrawRotaGraph(
          x, y, (EnemyHitRadius(enemy) + kind.pictureMargin) * 2 / static_cast<double>(height),
          enemy.heading, image, TRUE, FALSE);
    }
    case PictureFit::Upright:
      return DrawRotaGraph(x, y, kind.pictureScale, 0.0, image, TRUE, FALSE);
  }
  return 0;
}

// Cyan at full health, yellow at half, red at the last hit point.
void SetHealthTint(const Enemy& enemy, const EnemyKindRecord& kind) {
  int32_t full = kind.fullHp;
  int32_t half = full / 2;
  SetDrawBright(RemapClamped(enemy.hp, full, half, 0, 255), RemapClamped(enemy.hp, half, 1, 255, 0),
                RemapClamped(enemy.hp, full, half, 255, 0));
}

// A hit ship flashes, inverted and then additive, untinted; any other ship
// shows its health. A bullet is drawn untinted, yet it leaves the brightness
// at 254 as a tinted ship does.
int DrawAsItsKind(const Enemy& enemy, const EnemyKindRecord& kind) {
  if (kind.ship && enemy.hitFlash) {
    SetDrawBlendMode(DX_BLENDMODE_INVSRC, 255);
    int result = DrawEnemyPicture(enemy, kind);
    SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
    result |= DrawEnemyPicture(enemy, kind);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    return result;
  }
  if (kind.ship) SetHealthTint(enemy, kind);
  int result = DrawEnemyPicture(enemy, kind);
  SetDrawBright(RestingBright, RestingBright, RestingBright);
  return result;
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
  // A code no kind has draws nothing, but its clock still runs.
  if (const EnemyKindRecord* kind = EnemyKindOf(enemy.kind)) {
    result = DrawAsItsKind(enemy, *kind);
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
