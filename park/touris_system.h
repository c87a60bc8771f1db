#pragma once
// Tourist types: the records of the types the player owns, built from the tourist table, and the
// lookups the park, the screens, the missions and the main screen make of them.
//
// A type's level runs from 0 to its row's crossTime entries - 1, and its crossTime is always the
// row's entry at its level; every writer of a level goes through SetTourisLevel or the builders.
#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "config/tables.h"
#include "economy/map_records.h"
#include "engine/asset.h"
#include "engine/task.h"

namespace game {

class TourisSystem : public Singleton<TourisSystem> {
 public:
  static constexpr const char* kNormalTouristPath =
      "Assets/HotUpdate/Prefabs/Tourist/NormalTourist/NormalTourist.prefab";
  static constexpr const char* kSpecialTouristPath =
      "Assets/HotUpdate/Prefabs/Tourist/SpecialTourist/SpecialTourist.prefab";
  static constexpr const char* kTouristDetailPath =
      "Assets/HotUpdate/Prefabs/Popup/TouristChartPopup/TouristDetail.prefab";

  // Keeps the table, splits its rows into list and level types, then starts the preloads.
  void InitSystem();
  // Starts, without waiting, the load of every row's picture and of the collection detail template.
  void PreloadAssetsData();
  bool initialised = false;

  const config::TouristConfig* touristConfig = nullptr;
  std::vector<const config::TouristConfigData*> normalTouristConfigDatas;  // notShowInList 0, file order
  std::vector<const config::TouristConfigData*> levelTouristConfigDatas;   // the others, file order
  const config::TouristConfigData* touristConfigData = nullptr;            // the row looked up last

  // ---- records

  // The first two table rows at level 0: a new player's tourist types.
  std::vector<std::shared_ptr<TourisData>> CreateOriTourisData();
  // The server's tourist types, checked, become the player's. Raises nothing.
  void ApplyRecords(std::vector<std::shared_ptr<TourisData>> list);
  // A new player's tourist types become the player's, then onTouristDataChange.
  void ApplyDefaultRecords();
  // A level-0 record of the row; null when there is no such row. Not added anywhere.
  std::shared_ptr<TourisData> UnlockTourisData(const std::string& id);
  // A record from a stored (id, level) pair, as the server sends them: null with a warning for
  // an unknown id; a level outside the row's crossTime entries is clamped with a warning.
  std::shared_ptr<TourisData> CreateTourisData(const std::string& id, int32_t level);
  // Level, then CrossTime = the row's entry at it, each through its setter; a level outside the
  // row's entries is clamped with a warning. False (record untouched) for an unknown id.
  bool SetTourisLevel(TourisData& touris, int32_t level);
  // Makes an owned list from outside safe to use: drops empty records, unknown ids and repeated
  // ids, clamps levels and sets each crossTime and the row's fields. Changes are logged as warnings.
  void CheckTourisList(std::vector<std::shared_ptr<TourisData>>& list);
  // The highest level of a row (its crossTime entries - 1); -1 for an unknown id.
  int32_t GetMaxLevel(const std::string& id) const;

  // ---- lookups by table row

  // The row's crossing time at level lv (clamped to the row's levels); 0 with "没有这个id" for an
  // unknown id.
  int32_t GetCrossSpeed(const std::string& id, int32_t lv);
  // The row's earning per crossing, the same at every level; 0 with "没有这个id" for an unknown id.
  int32_t GetCrossEarning(const std::string& id, int32_t lv);
  // The row's unlockNeedScore; 0 for an unknown id.
  int32_t GetNextUnlockTourisScoreByID(const std::string& id);
  // The score needed for the next list type: the unlockNeedScore of list row n, n being the
  // number of list types owned. Once every list type is owned: the last list row's score (the
  // score that was needed for the last one), or 0 for a table without list rows.
  int32_t GetNextUnlockTourisScoreByIndex();
  // 0: the normal tourist template, 1: the special one; any other kind yields null at once.
  static eng::Task<std::shared_ptr<eng::Template>> GetTouristGoByType(int32_t tourisObjCreaterType);

  // ---- lookups in the owned list

  bool GetTourisIsUnlockByID(const std::string& targetID) const;
  bool IsTourisExist(const std::string& targetID) const { return GetTourisIsUnlockByID(targetID); }
  // The first owned record with the id, or null.
  std::shared_ptr<TourisData> GetTourisDataByID(const std::string& targetID) const;
  // The sum of the records' levels.
  static int32_t GetTourisTotalLv(const std::vector<std::shared_ptr<TourisData>>& tourisDatas);

 private:
  const config::TouristConfig& Table() const;
  const config::TouristConfigData* Row(const std::string& id) const;
  // Splits the rows when InitSystem has not (tools, tests).
  void EnsureSplit();
  // The level clamped to the row's entries, with a warning when it had to be.
  static int32_t ClampLevel(const config::TouristConfigData& row, int32_t level);
  static int32_t CrossTimeAt(const config::TouristConfigData& row, int32_t level);
};

}  // namespace game
