/*
 * Encodes a recording of input reads and state checks as one compact byte string, and loads it
 * back. The layout is a mark, a header with three settings files, tagged records, an end tag and a
 * checksum. Writing runs from StartReplay through the Add functions to FinishReplay. Pad and key
 * records hold only changes, so encoder and decoder each keep a running copy and must start from
 * the same blank state. Loading decodes the whole recording once to validate it; StartDecoding and
 * DecodeNextRecord then step through it from the first record.
 */
#include "replay/format/replay_file.h"

#include <istream>
#include <limits>
#include <sstream>

namespace {

constexpr char Magic[8] = {'F', 'E', 'R', 'R', 'O', 'W', 'R', 'P'};
constexpr uint64_t MaxCheckInterval = 1 << 20;
constexpr std::streamsize MaxReplayBytes = std::streamsize{1} << 30;
constexpr size_t ChecksumBytes = 4;

// The pad read as one row of numbers: the result, then the record field by field.
constexpr int PadValueCount = 1 + 6 + 2 + 4 + 32;
static_assert(PadValueCount <= 64, "one change mask bit per value");

uint32_t Fnv1a32(const std::string& bytes, size_t length) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < length; ++i) {
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise extend its
    // sign into the upper bits of the hash.
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 16777619u;
  }
  return hash;
}

void PutVarint(std::string& out, uint64_t value) {
  // Seven bits per byte, lowest first, with 0x80 meaning that more follow: 300 becomes AC 02. Zero
  // still takes one byte.
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

uint64_t ZigZag(int64_t value) {
  // Interleaves signs so that small negative numbers stay short as varints: 0, -1, 1, -2 become 0,
  // 1, 2, 3. The left shift is done unsigned because it may push out the top bit.
  return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}

int64_t UnZigZag(uint64_t value) {
  // The low bit carries the sign: 3 gives 1 ^ -1, which is -2.
  return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

// The enum's numeric value goes straight into the file, so renumbering ReplayRecordKind changes
// the format.
void PutTag(std::string& out, ReplayRecordKind kind) { out.push_back(static_cast<char>(kind)); }

void PutFixed(std::string& out, uint64_t value, int byteCount) {
  // Lowest byte first, whatever the byte order of the machine.
  for (int i = 0; i < byteCount; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutSettingsFile(std::string& out, const SettingsFileCopy& file) {
  // The flag keeps a missing file (0) distinct from an empty one (1, then length 0).
  out.push_back(file.present ? 1 : 0);
  if (!file.present) return;
  PutVarint(out, file.bytes.size());
  out += file.bytes;
}

// The position in this row is the value's bit in the change mask and its index in SetPadValue.
// Reordering one without the other would put decoded values into the wrong fields.
void PadValues(int32_t result, const PadState& state, int64_t values[PadValueCount]) {
  int i = 0;
  values[i++] = result;
  for (int32_t axis : {state.X, state.Y, state.Z, state.Rx, state.Ry, state.Rz}) values[i++] = axis;
  for (int32_t slider : state.Slider) values[i++] = slider;
  for (uint32_t pov : state.POV) values[i++] = pov;
  for (unsigned char button : state.Buttons) values[i++] = button;
}

// Puts one value of the row back into the record; false when it cannot be one.
bool SetPadValue(int32_t& result, PadState& state, int index, int64_t value) {
  const auto fitsInt = [](int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
  };
  // Indexes 0 to 8 are the signed values in PadValues order, 9 to 12 the POV entries and 13 to 44
  // the buttons.
  int32_t* const signedFields[] = {&result,   &state.X,         &state.Y,
                                   &state.Z,  &state.Rx,        &state.Ry,
                                   &state.Rz, &state.Slider[0], &state.Slider[1]};
  constexpr int SignedCount = 9;
  if (index < SignedCount) {
    if (!fitsInt(value)) return false;
    *signedFields[index] = static_cast<int32_t>(value);
    return true;
  }
  if (index < SignedCount + 4) {
    // A POV entry is unsigned and may exceed the int32_t range, so it has its own limits.
    if (value < 0 || value > std::numeric_limits<uint32_t>::max()) return false;
    state.POV[index - SignedCount] = static_cast<uint32_t>(value);
    return true;
  }
  if (index < PadValueCount) {
    if (value < 0 || value > 255) return false;
    state.Buttons[index - SignedCount - 4] = static_cast<unsigned char>(value);
    return true;
  }
  return false;
}

// Bounds-checked reading from a byte string.
struct ByteReader {
  // A reference, not a copy: the string must outlive the reader and keep its contents while being
  // read.
  const std::string& bytes;
  size_t position;
  size_t limit;
};

bool GetByte(ByteReader& in, uint8_t& value) {
  if (in.position >= in.limit) return false;
  value = static_cast<uint8_t>(in.bytes[in.position++]);
  return true;
}

bool GetVarint(ByteReader& in, uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    uint8_t byte = 0;
    if (!GetByte(in, byte)) return false;
    // Nine bytes have supplied 63 bits, so the tenth may add just one. A larger byte would
    // overflow, or ask for an eleventh.
    if (shift == 63 && byte > 1) return false;
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

bool GetSigned32(ByteReader& in, int32_t& value) {
  uint64_t raw = 0;
  if (!GetVarint(in, raw)) return false;
  const int64_t wide = UnZigZag(raw);
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  value = static_cast<int32_t>(wide);
  return true;
}

bool GetFixed(ByteReader& in, uint64_t& value, int byteCount) {
  value = 0;
  for (int i = 0; i < byteCount; ++i) {
    uint8_t byte = 0;
    if (!GetByte(in, byte)) return false;
    value |= static_cast<uint64_t>(byte) << (8 * i);
  }
  return true;
}

bool GetSettingsFile(ByteReader& in, SettingsFileCopy& file) {
  uint8_t present = 0;
  if (!GetByte(in, present) || present > 1) return false;
  file.present = present == 1;
  file.bytes.clear();
  if (!file.present) return true;
  uint64_t length = 0;
  if (!GetVarint(in, length) || length > MaxSettingsFileBytes) return false;
  // Compared with what remains rather than by adding length to position, which could wrap. The
  // subtraction cannot, since position does not pass limit.
  if (length > in.limit - in.position) return false;
  file.bytes.assign(in.bytes, in.position, length);
  in.position += length;
  return true;
}

std::string At(const char* what, size_t position) {
  std::ostringstream text;
  text << what << " at byte " << position;
  return text.str();
}

bool DecodeJoypad(ReplayDecoder& decoder, ByteReader& in) {
  uint64_t mask = 0;
  // Bits above the row name no value, so a mask that has them is rejected before anything is
  // applied.
  if (!GetVarint(in, mask) || (mask >> PadValueCount) != 0) return false;
  for (int i = 0; i < PadValueCount; ++i) {
    if ((mask >> i & 1) == 0) continue;
    uint64_t raw = 0;
    if (!GetVarint(in, raw)) return false;
    // Changes land on the pad state left by earlier records; values whose bit is clear keep what
    // they had.
    if (!SetPadValue(decoder.padResult, decoder.pad, i, UnZigZag(raw))) return false;
  }
  return true;
}

bool DecodeKeys(ReplayDecoder& decoder, ByteReader& in) {
  uint64_t count = 0;
  if (!GetVarint(in, count) || count > 256) return false;
  for (uint64_t i = 0; i < count; ++i) {
    uint8_t code = 0;
    uint8_t value = 0;
    if (!GetByte(in, code) || !GetByte(in, value)) return false;
    // A one-byte code cannot exceed 255. If a code comes twice in a record, the later value
    // stands.
    decoder.keys[code] = static_cast<char>(value);
  }
  return true;
}

bool DecodeBody(ReplayDecoder& decoder, ByteReader& in, ReplayRecord& record) {
  // Pad and key records update the decoder's running state and leave record with just its kind;
  // any-key and check records carry their data in record itself.
  switch (record.kind) {
    case ReplayRecordKind::Joypad:
      return DecodeJoypad(decoder, in);
    case ReplayRecordKind::Keys:
      return DecodeKeys(decoder, in);
    case ReplayRecordKind::AnyKey:
      return GetSigned32(in, record.checkType) && GetSigned32(in, record.result);
    case ReplayRecordKind::Check:
      return GetFixed(in, record.check, 8);
    case ReplayRecordKind::WindowOpen:
    case ReplayRecordKind::WindowClosed:
    case ReplayRecordKind::End:
      // These kinds have no body: the tag says everything.
      return true;
  }
  return false;
}

bool ParseHeader(ByteReader& in, ReplayHeader& header, std::string& error) {
  uint64_t version = 0;
  uint64_t interval = 0;
  if (!GetVarint(in, version)) {
    error = "the replay file is truncated";
    return false;
  }
  // Checked before the other fields are read, so an unsupported version gets its own message
  // instead of being reported as damage.
  if (version < 1 || version > ReplayFormatVersion) {
    error = "replay format version " + std::to_string(version) + " is not supported";
    return false;
  }
  // The conditions are evaluated left to right and each read moves the position, so their order
  // must match the order in which StartReplay writes.
  if (!GetSigned32(in, header.seed) || !GetVarint(in, interval) || interval == 0 ||
      interval > MaxCheckInterval || !GetSettingsFile(in, header.keyIni) ||
      !GetSettingsFile(in, header.configIni) || !GetSettingsFile(in, header.scoreIni)) {
    error = "the replay file's header is damaged or truncated";
    return false;
  }
  header.checkInterval = static_cast<uint32_t>(interval);
  header.formatVersion = static_cast<uint32_t>(version);
  return true;
}

}  // namespace

void StartReplay(ReplayEncoder& encoder, const ReplayHeader& header) {
  // assign discards whatever the encoder held, so it can be reused for a new recording.
  encoder.bytes.assign(Magic, sizeof Magic);
  PutVarint(encoder.bytes, header.formatVersion);
  PutVarint(encoder.bytes, ZigZag(header.seed));
  PutVarint(encoder.bytes, header.checkInterval);
  PutSettingsFile(encoder.bytes, header.keyIni);
  PutSettingsFile(encoder.bytes, header.configIni);
  PutSettingsFile(encoder.bytes, header.scoreIni);
  // The baseline for the first pad and key changes. StartDecoding must set exactly the same
  // values, or unchanged fields would decode wrongly.
  encoder.padResult = -1;
  encoder.pad = PadState{};
  for (char& key : encoder.keys) key = 0;
}

void AddJoypadRead(ReplayEncoder& encoder, int32_t result, const PadState& state) {
  int64_t before[PadValueCount];
  int64_t now[PadValueCount];
  PadValues(encoder.padResult, encoder.pad, before);
  PadValues(result, state, now);
  uint64_t mask = 0;
  for (int i = 0; i < PadValueCount; ++i) {
    // If only X changes, to 5, the mask is 2 and the record is the tag, 02 and 0A. A read with no
    // change is just the tag and a zero mask.
    if (now[i] != before[i]) mask |= uint64_t{1} << i;
  }
  PutTag(encoder.bytes, ReplayRecordKind::Joypad);
  PutVarint(encoder.bytes, mask);
  for (int i = 0; i < PadValueCount; ++i) {
    if ((mask >> i & 1) != 0) PutVarint(encoder.bytes, ZigZag(now[i]));
  }
  encoder.padResult = result;
  encoder.pad = state;
}

void AddKeysRead(ReplayEncoder& encoder, const char keys[256]) {
  // The count is written ahead of the pairs but is known only after the scan, so the pairs are
  // gathered here first.
  std::string changes;
  int count = 0;
  for (int code = 0; code < 256; ++code) {
    if (keys[code] == encoder.keys[code]) continue;
    changes.push_back(static_cast<char>(code));
    changes.push_back(keys[code]);
    encoder.keys[code] = keys[code];
    ++count;
  }
  PutTag(encoder.bytes, ReplayRecordKind::Keys);
  PutVarint(encoder.bytes, static_cast<uint64_t>(count));
  encoder.bytes += changes;
}

void AddAnyKeyRead(ReplayEncoder& encoder, int32_t checkType, int32_t result) {
  PutTag(encoder.bytes, ReplayRecordKind::AnyKey);
  PutVarint(encoder.bytes, ZigZag(checkType));
  PutVarint(encoder.bytes, ZigZag(result));
}

void AddClosePoll(ReplayEncoder& encoder, bool closed) {
  PutTag(encoder.bytes, closed ? ReplayRecordKind::WindowClosed : ReplayRecordKind::WindowOpen);
}

void AddCheck(ReplayEncoder& encoder, uint64_t check) {
  PutTag(encoder.bytes, ReplayRecordKind::Check);
  PutFixed(encoder.bytes, check, 8);
}

void FinishReplay(ReplayEncoder& encoder) {
  PutTag(encoder.bytes, ReplayRecordKind::End);
  // The hash is computed before PutFixed appends anything, so it covers the end tag but not
  // itself.
  PutFixed(encoder.bytes, Fnv1a32(encoder.bytes, encoder.bytes.size()), ChecksumBytes);
}

bool ReadReplay(std::istream& in, uint64_t size, const std::string& path, LoadedReplay& replay,
                std::string& error) {
  // The mark and the size before the rest: a wrong or huge file is not read.
  std::string bytes(sizeof Magic, '\0');
  if (!in.read(bytes.data(), sizeof Magic) ||
      bytes.compare(0, sizeof Magic, Magic, sizeof Magic) != 0) {
    error = "not a Ferrow replay file";
    return false;
  }
  if (size > static_cast<uint64_t>(MaxReplayBytes)) {
    error = "the replay file is too large";
    return false;
  }
  char buffer[1 << 16];
  // The last, partly filled block makes read fail but still has a count above zero, so it is
  // appended before the loop ends.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
    // It may have grown since its size was taken.
    if (static_cast<std::streamsize>(bytes.size()) > MaxReplayBytes) {
      error = "the replay file is too large";
      return false;
    }
  }
  // The loop ends in the same way at the end of the file and on a read error; bad() tells them
  // apart.
  if (in.bad()) {
    error = "cannot read the replay file " + path;
    return false;
  }
  return ParseReplay(std::move(bytes), replay, error);
}

bool ParseReplay(std::string bytes, LoadedReplay& replay, std::string& error) {
  // The bytes move in before any check, so after a failure replay may be partly filled and should
  // not be played.
  replay.bytes = std::move(bytes);
  const std::string& data = replay.bytes;
  if (data.size() < sizeof Magic || data.compare(0, sizeof Magic, Magic, sizeof Magic) != 0) {
    error = "not a Ferrow replay file";
    return false;
  }
  ByteReader in{data, sizeof Magic, data.size()};
  if (!ParseHeader(in, replay.header, error)) return false;
  replay.recordsStart = in.position;

  // Walk every record once, so that playback never meets a bad one.
  ReplayDecoder decoder;
  StartDecoding(decoder, replay);
  ReplayRecord record;
  do {
    // Each success uses up at least the tag byte, so the loop ends at an end mark or fails when
    // the data runs out.
    if (!DecodeNextRecord(decoder, record, error)) return false;
  } while (record.kind != ReplayRecordKind::End);

  // The position just after the end tag; exactly the four checksum bytes must follow.
  const size_t endMark = decoder.position;
  if (data.size() - endMark < ChecksumBytes) {
    error = "the replay file is truncated";
    return false;
  }
  if (data.size() - endMark > ChecksumBytes) {
    error = At("the replay file is damaged: unexpected bytes after the end mark", endMark);
    return false;
  }
  ByteReader trailer{data, endMark, data.size()};
  uint64_t stored = 0;
  // The result needs no check, since the two size tests above leave exactly ChecksumBytes to read.
  GetFixed(trailer, stored, ChecksumBytes);
  if (stored != Fnv1a32(data, endMark)) {
    error = "the replay file is damaged: its checksum does not match";
    return false;
  }
  return true;
}

void StartDecoding(ReplayDecoder& decoder, const LoadedReplay& replay) {
  // The decoder borrows the replay's string, so the replay must outlive it and stay where it is.
  decoder.bytes = &replay.bytes;
  decoder.position = replay.recordsStart;
  decoder.padResult = -1;
  decoder.pad = PadState{};
  for (char& key : decoder.keys) key = 0;
}

bool DecodeNextRecord(ReplayDecoder& decoder, ReplayRecord& record, std::string& error) {
  ByteReader in{*decoder.bytes, decoder.position, decoder.bytes->size()};
  uint8_t tag = 0;
  if (!GetByte(in, tag)) {
    error = "the replay file is truncated: it ends before its end mark";
    return false;
  }
  // The range test relies on Joypad having the lowest value and End the highest.
  if (tag < static_cast<uint8_t>(ReplayRecordKind::Joypad) ||
      tag > static_cast<uint8_t>(ReplayRecordKind::End)) {
    error = At("the replay file is damaged: unknown record", decoder.position);
    return false;
  }
  // Clears what an earlier record left, since a body fills only the fields of its own kind.
  record = ReplayRecord{};
  record.kind = static_cast<ReplayRecordKind>(tag);
  if (!DecodeBody(decoder, in, record)) {
    error = in.position >= in.limit
                ? std::string("the replay file is truncated: it ends inside a record")
                : At("the replay file is damaged: bad record", decoder.position);
    return false;
  }
  // The position moves on only after a whole record has been decoded. The pad or key state may
  // already be partly changed when a body fails.
  decoder.position = in.position;
  return true;
}

const char* ReplayRecordName(ReplayRecordKind kind) {
  switch (kind) {
    case ReplayRecordKind::Joypad:
      return "a pad read";
    case ReplayRecordKind::Keys:
      return "a key table";
    case ReplayRecordKind::AnyKey:
      return "an any-key poll";
    case ReplayRecordKind::WindowOpen:
    case ReplayRecordKind::WindowClosed:
      // Both answers share one name, so a message built from it does not tell whether the window
      // was open.
      return "a window poll";
    case ReplayRecordKind::Check:
      return "a state check";
    case ReplayRecordKind::End:
      return "the end of the recording";
  }
  return "an unknown record";
}

bool CheckBoardPlaysVersion(const ReplayHeader& header, std::string& reason) {
  // Stricter than ParseHeader, which accepts versions from 1 up to the current one: an older
  // replay can be loaded and still be refused here. reason is written only on refusal.
  if (header.formatVersion == ReplayFormatVersion) return true;
  reason = "the replay is in version " + std::to_string(header.formatVersion) +
           " of the rules; the board plays version " + std::to_string(ReplayFormatVersion);
  return false;
}
