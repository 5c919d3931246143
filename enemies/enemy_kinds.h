// Everything fixed about each kind of enemy, one record per kind: what the
// behaviours, the drawing and the rules of a hit read about a kind.
#pragma once

#include <array>
#include <cstdint>

#include "enemies/enemy.h"

// How a kind's picture is put on the screen, centred on the enemy.
enum class PictureFit : int8_t {
  // At the record's scale, turned to the heading.
  Turned,
  // Stretched, upright, over a square reaching the margin beyond the hit radius.
  BodySquare,
  // Turned to the heading, scaled so that its height spans the hit radius and
  // the margin on both sides.
  BodyHeight,
  // At the record's scale, never turned.
  Upright,
};

struct EnemyKindRecord {
  EnemyKind kind;
  // Hit points at creation; the health tint runs from them to half of them.
  int32_t fullHp;
  // The body's radius at full health, and at the last hit point: a kind that
  // swells as it weakens has the second larger, and grows between the two.
  int hitRadius;
  int wornHitRadius;
  // A ship flashes when hit, shows its health and scores when shot down; a
  // bullet does none of these.
  bool ship;
  int32_t points;
  double explosionScale;
  const char* imageFile;
  PictureFit fit;
  double pictureScale;
  int pictureMargin;
  // One frame of the kind's own movement and fire.
  void (*behave)(Enemy& enemy);
};

// Indexed by EnemyKind.
extern const std::array<EnemyKindRecord, EnemyKindCount> enemyKinds;

// The kind's record, or null for a code that no kind has.
const EnemyKindRecord* EnemyKindOf(int32_t kind);
