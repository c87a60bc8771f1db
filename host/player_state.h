#pragma once
// A stored player state for the console's local play: the player records a download brings, in
// the server's own message form, written as text. Each record is handed to the game's incoming
// handlers exactly as a downloaded one, so it is checked against the tables the same way.
//
// The text is a sequence of records, each a command number and the fields of its message in
// protobuf text form, with '#' comments:
//
//   # score 120, a few diamonds
//   1401 { BankNoteNum: 5000 DiamondNum: 40 ScoreNum: 120 }
//   800 { TaskId: "1011" }
//
// The records are applied in the order written; a download's order is the safe one (1402, the
// maps, before the per-map 1505 and 1520 to 1523). An empty record ("1401 { }") is what an empty
// body is on the wire: the local default of that record.
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct PlayerRecord {
  int32_t command = 0;
  std::string body;  // the serialised message
  int line = 0;      // where the record starts in the text
};

// The commands a state may hold: every incoming record command (104, the end of a download, is
// no record).
bool IsPlayerRecordCommand(int32_t command);

// Parses a state text; false with a one-line error naming the line for anything unknown or
// malformed (no record is kept then).
bool ParsePlayerState(const std::string& text, std::vector<PlayerRecord>& out, std::string& error);
// Reads and parses a state file.
bool LoadPlayerState(const std::string& path, std::vector<PlayerRecord>& out, std::string& error);

// Hands the records, in order, to the game's incoming handlers (the player record must exist).
void ApplyPlayerState(const std::vector<PlayerRecord>& records);

}  // namespace host
