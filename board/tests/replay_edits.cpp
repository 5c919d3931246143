#include "board/tests/replay_edits.h"

#include <stdexcept>

#include "replay/format/replay_file.h"

namespace boardtest {

std::string WithOnePadReadChanged(const std::string& replay) {
  LoadedReplay loaded;
  std::string error;
  if (!ParseReplay(replay, loaded, error)) throw std::runtime_error(error);
  ReplayEncoder encoder;
  StartReplay(encoder, loaded.header);
  ReplayDecoder decoder;
  StartDecoding(decoder, loaded);
  ReplayRecord record;
  int padReads = 0;
  while (DecodeNextRecord(decoder, record, error) && record.kind != ReplayRecordKind::End) {
    switch (record.kind) {
      case ReplayRecordKind::Joypad: {
        PadState pad = decoder.pad;
        int32_t result = decoder.padResult;
        if (++padReads == 200) {
          result = 0;
          pad.X = 1000;
        }
        AddJoypadRead(encoder, result, pad);
        break;
      }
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
  if (padReads < 200) throw std::runtime_error("the run has fewer than 200 pad reads");
  FinishReplay(encoder);
  return encoder.bytes;
}

std::string WithChecksTwiceAsFarApart(const std::string& replay) {
  LoadedReplay loaded;
  std::string error;
  if (!ParseReplay(replay, loaded, error)) throw std::runtime_error(error);
  ReplayEncoder encoder;
  ReplayHeader header = loaded.header;
  header.checkInterval *= 2;
  StartReplay(encoder, header);
  ReplayDecoder decoder;
  StartDecoding(decoder, loaded);
  ReplayRecord record;
  int checks = 0;
  while (DecodeNextRecord(decoder, record, error) && record.kind != ReplayRecordKind::End) {
    switch (record.kind) {
      case ReplayRecordKind::Joypad: {
        AddJoypadRead(encoder, decoder.padResult, decoder.pad);
        break;
      }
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
        if (++checks % 2 == 0) AddCheck(encoder, record.check);
        break;
      case ReplayRecordKind::End:
        break;
    }
  }
  if (checks < 2) throw std::runtime_error("the run has fewer than two state checks");
  FinishReplay(encoder);
  return encoder.bytes;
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
