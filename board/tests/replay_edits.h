// Replays made for the board's tests: changed runs and hostile files.
#pragma once

#include <cstdint>
#include <string>

namespace boardtest {

// The same file with one pad read changed (the ship pushed hard right at the
// 200th pad read) and every other record, the state checks included, as they
// were; the file checksum is made good, so only playing it shows the change.
std::string WithOnePadReadChanged(const std::string& replay);
// The same run recorded again with its state checks twice as far apart: other
// bytes, the same inputs, so the same run.
std::string WithChecksTwiceAsFarApart(const std::string& replay);
// A header whose key.ini claims a billion bytes, followed by a few.
std::string HeaderClaimingBillionBytes();
// A whole, well-formed replay of that many window polls and nothing else.
std::string ReplayOfIdlePolls(uint64_t polls);

}  // namespace boardtest
