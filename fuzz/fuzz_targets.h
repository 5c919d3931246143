// The property each fuzz target checks, also replayed over the seed corpora
// and the saved crash inputs by an ordinary test. Each returns false when the
// reader broke its promise; a crash is a failure of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

bool KeyConfigHolds(const uint8_t* data, size_t size);
bool AudioConfigHolds(const uint8_t* data, size_t size);
bool ScoreTableHolds(const uint8_t* data, size_t size);
bool MqoModelHolds(const uint8_t* data, size_t size);
bool XModelHolds(const uint8_t* data, size_t size);
bool ReplayFileHolds(const uint8_t* data, size_t size);

}  // namespace fuzz
