#pragma once
// The rows the game cannot play without: the ids its code names (the maps, the features the score
// unlocks, the incidents, the sounds, the mini-game levels ...), a row for each place of a map that
// the scenery holds, and the rows one table names in another. The start-up refuses tables that
// break one; the authoring lint reports the same findings beside its own rules.
#include <string>
#include <vector>

namespace game {
class ConfigService;
}

namespace game::config {

struct RowFinding {
  std::string table;   // "MissionConfig"
  std::string file;    // its project path
  int row = 0;         // 1-based over the parsed rows, the row that names a missing one; 0 for none
  std::string column;  // the column that names the row
  std::string what;    // "no row for map 2"
};

// Every finding over a fully loaded registry, table by table in load order; empty when sound.
std::vector<RowFinding> NeededRowFindings(const ConfigService& tables);

// Throws the first finding as ConfigError ("<file>: [row R, ]column C: <what>").
void CheckNeededRows(const ConfigService& tables);

}  // namespace game::config
