/*
 * Plays explosions as sequences of images, all held in one shared list. Spawning appends a record
 * at image 0; each drawing pass shows a record's current image and then advances it, so the pace
 * of the animation is set by how often the pass runs. The image handles stay -1 until the pictures
 * are loaded.
 */
#include "effects/explosions.h"

#include <memory>

#include "kit/kit.h"

EntityList<Explosion> explosionList;

int32_t explosionFrames[ExplosionFrameCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1};

void LoadExplosionFrames() {
  LoadDivGraph("img\\explode.png", ExplosionFrameCount, 8, 4, 80, 80, explosionFrames, FALSE);
}

void SpawnExplosion(double x, double y, double scale) {
  auto explosion = std::make_unique<Explosion>();
  explosion->x = x;
  explosion->y = y;
  explosion->scale = scale;
  explosion->alive = true;
  explosion->frame = 0;
  explosionList.push_back(std::move(explosion));
}

// Shows each record's next image and frees it once its last image is shown.
void DrawExplosions() {
  for (auto it = explosionList.begin(); it != explosionList.end();) {
    Explosion& explosion = **it;
    if (!explosion.alive) {
      ++it;
      continue;
    }
    // Additive blending lets overlapping explosions brighten each other. The mode is global to the
    // kit, so it is reset after the drawing.
    SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
    DrawRotaGraph(static_cast<int>(explosion.x), static_cast<int>(explosion.y), explosion.scale,
                  0.0, explosionFrames[explosion.frame], TRUE, FALSE);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    explosion.frame += 1;
    // Tested right after the step, so 29 is never used as an index: the pass that shows image 28
    // also frees the record.
    if (explosion.frame == ExplosionFrameCount) {
      explosion.alive = false;
      it = explosionList.erase(it);
    } else {
      ++it;
    }
  }
}
