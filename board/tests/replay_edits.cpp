#include "board/tests/replay_edits.h"

#include <functional>
#include <stdexcept>

#include "replay/format/replay_file.h"

namespace boardtest {

namespace {

// Writes a record again as the decoder read it.
void CopyRecord(ReplayEncoder& encoder, const ReplayRecord& record, const ReplayDecoder& decoder) {
  switch (record.kind) {
    case ReplayRecordKind::Joypad:
      AddJoypadRead(encoder, decoder.padResult, decoder.pad);
      break;
    case ReplayRecordKind::Keys:
      AddKeysRead(encoder, decoder.keys);
      break;
    case ReplayRecordKind::AnyKey:
      AddAnyKeyRead(encoder, record.checkType, record.result);
      break;
    case ReplayRecordKind::WindowOpen:
    case ReplayRecordKind::WindowClosed:
      AddClosePoll(encoder, record.kind == ReplayRecordKind::WindowClosed);
      break;
    case ReplayRecordKind::Check:
      AddCheck(encoder, record.check);
      break;
    case ReplayRecordKind::End:
      break;
  }
}

// True when the edit wrote the record its own way, or dropped it.
using RecordEdit = std::function<bool(const ReplayRecord&, const ReplayDecoder&, ReplayEncoder&)>;

// The replay written again under header, record by record: each record the
// edit leaves alone is copied as it was read.
std::string Rewritten(const LoadedReplay& loaded, const ReplayHeader& header,
                      const RecordEdit& edit) {
  ReplayEncoder encoder;
  StartReplay(encoder, header);
  ReplayDecoder decoder;
  StartDecoding(decoder, loaded);
  ReplayRecord record;
  std::string error;
  while (DecodeNextRecord(decoder, record, error) && record.kind != ReplayRecordKind::End) {
    if (!edit(record, decoder, encoder)) CopyRecord(encoder, record, decoder);
  }
  FinishReplay(encoder);
  return encoder.bytes;
}

LoadedReplay Parsed(const std::string& replay) {
  LoadedReplay loaded;
  std::string error;
  if (!ParseReplay(replay, loaded, error)) throw std::runtime_error(error);
  return loaded;
}

}  // namespace

std::string WithOnePadReadChanged(const std::string& replay) {
  const LoadedReplay loaded = Parsed(replay);
  int padReads = 0;
  std::string edited = Rewritten(
      loaded, loaded.header,
      [&](const ReplayRecord& record, const ReplayDecoder& decoder, ReplayEncoder& encoder) {
        if (record.kind != ReplayRecordKind::Joypad || ++padReads != 200) return false;
        PadState pad = decoder.pad;
        pad.X = 1000;
        AddJoypadRead(encoder, 0, pad);
        return true;
      });
  if (padReads < 200) throw std::runtime_error("the run has fewer than 200 pad reads");
  return edited;
}

std::string WithChecksTwiceAsFarApart(const std::string& replay) {
  const LoadedReplay loaded = Parsed(replay);
  ReplayHeader header = loaded.header;
  header.checkInterval *= 2;
  int checks = 0;
  // Every second check is kept, so the rest fall on the doubled interval.
  std::string edited = Rewritten(
      loaded, header, [&](const ReplayRecord& record, const ReplayDecoder&, ReplayEncoder&) {
        return record.kind == ReplayRecordKind::Check && ++checks % 2 != 0;
      });
  if (checks < 2) throw std::runtime_error("the run has fewer than two state checks");
  return edited;
}

std::string HeaderClaimingBillionBytes() {
  // Magic, version 3, seed 0, check interval 60, key.ini present with a
  // length of 1,000,000,000 as a varint, then a few bytes.
  return std::string("FERROWRP") + '\x03' + '\x00' + '\x3c' + '\x01' + "\x80\x94\xeb\xdc\x03" +
         "only a few bytes";
}

std::string ReplayOfIdlePolls(uint64_t polls) {
  ReplayEncoder encoder;
  StartReplay(encoder, ReplayHeader{});
  for (uint64_t i = 0; i < polls; ++i) AddClosePoll(encoder, false);
  FinishReplay(encoder);
  return encoder.bytes;
}

}  // namespace boardtest
