/*
 * Feeds the play state into a running 64-bit hash, one field after another, and only reads that
 * state. The ship and progress come from the caller, the score and the lists from the game's
 * globals. Order and width of the fields are part of the result, so adding, dropping or moving one
 * changes the checks and makes them differ from those in existing recordings.
 */
#include "replay/play_checksum.h"

#include <cstring>

#include "effects/explosions.h"
#include "effects/power_items.h"
#include "enemies/enemy.h"
#include "player/shots.h"
#include "rules/damage.h"

namespace {

struct Fnv1a {
  uint64_t hash = 14695981039346656037ull;
};

// Takes the lowest byte first by shifting, so the host's byte order does not matter: 0x0102 over
// four bytes goes in as 02, 01, 00, 00.
void AddBytes(Fnv1a& fnv, uint64_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) {
    fnv.hash ^= (value >> (8 * i)) & 0xFF;
    fnv.hash *= 1099511628211ull;
  }
}

void Add(Fnv1a& fnv, int32_t value) { AddBytes(fnv, static_cast<uint32_t>(value), 4); }
void Add(Fnv1a& fnv, bool value) { AddBytes(fnv, value ? 1 : 0, 1); }
void Add(Fnv1a& fnv, uint64_t value) { AddBytes(fnv, value, 8); }

void Add(Fnv1a& fnv, float value) {
  // The bit pattern is hashed, not the rounded value, so the smallest drift shows; 0.0 and -0.0
  // also give different hashes.
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  AddBytes(fnv, bits, 4);
}

void Add(Fnv1a& fnv, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  AddBytes(fnv, bits, 8);
}

}  // namespace

uint64_t PlayStateChecksum(const PlayerShip* ship, const Progress* progress) {
  Fnv1a fnv;
  Add(fnv, ship != nullptr);
  if (ship != nullptr) {
    Add(fnv, ship->x);
    Add(fnv, ship->y);
    Add(fnv, ship->aimHeading);
    Add(fnv, ship->moveHeading);
    Add(fnv, ship->frameCount);
    Add(fnv, ship->life);
    Add(fnv, ship->invulnTimer);
    Add(fnv, ship->power);
  }
  Add(fnv, progress != nullptr);
  if (progress != nullptr) {
    Add(fnv, progress->level);
    Add(fnv, progress->timer);
  }
  Add(fnv, score);

  // The length goes in before the elements, which marks where one list stops and the next starts.
  // The cast picks the 8-byte overload whatever type size_t is.
  Add(fnv, static_cast<uint64_t>(enemyList.size()));
  for (const auto& enemy : enemyList) {
    Add(fnv, enemy->x);
    Add(fnv, enemy->y);
    Add(fnv, enemy->vx);
    Add(fnv, enemy->vy);
    Add(fnv, enemy->kind);
    Add(fnv, enemy->alive);
    Add(fnv, enemy->heading);
    Add(fnv, enemy->frameTimer);
    Add(fnv, enemy->hp);
    Add(fnv, enemy->hitFlash);
  }
  Add(fnv, static_cast<uint64_t>(shotList.size()));
  for (const auto& shot : shotList) {
    Add(fnv, shot->x);
    Add(fnv, shot->y);
    Add(fnv, shot->angle);
    Add(fnv, shot->alive);
  }
  Add(fnv, static_cast<uint64_t>(explosionList.size()));
  for (const auto& explosion : explosionList) {
    Add(fnv, explosion->x);
    Add(fnv, explosion->y);
    Add(fnv, explosion->scale);
    Add(fnv, explosion->alive);
    Add(fnv, explosion->frame);
  }
  Add(fnv, static_cast<uint64_t>(powerItemList.size()));
  for (const auto& item : powerItemList) {
    Add(fnv, item->alive);
    Add(fnv, item->x);
    Add(fnv, item->y);
    Add(fnv, item->vx);
    Add(fnv, item->vy);
  }
  return fnv.hash;
}
