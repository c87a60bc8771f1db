/*
 * Pairs a plain row struct with a table class for each configuration CSV. The macro pastes Data
 * onto the class name to find the row type, so the struct must come first and carry exactly that
 * name; the file path is built from the same name, so renaming a class also changes the file it
 * points to. A column has to agree in three places: the CSV, the struct member and the Fields()
 * descriptors. Users may keep pointers into the loaded rows, as AchievementSystem does.
 */
#pragma once
// The row records and table classes of every configuration table. Each row field is named and typed
// exactly as its column; Fields() lists the columns in file order for the shared loader.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/config_table.h"

namespace game::config {

// "Assets/HotUpdate/Tables/" + class name + ".csv"; the literal is the table's own path. MinRows is the
// fewest data rows the game needs: a table whose rows it looks up without a fallback, or whose first
// rows it reads, needs at least one.
#define IDLE_CONFIG_TABLE(Name, MinRows)                                        \
  class Name : public ConfigTable<Name##Data> {                                 \
   public:                                                                      \
    Name() : ConfigTable("Assets/HotUpdate/Tables/" #Name ".csv", MinRows) {}  \
  };

// Rows of one type form a chain in file order: AchievementSystem starts a new player on the first
// row of the type and moves to the next one after a claim, so reordering rows changes what follows
// what.
struct AchievementConfigData {
  // The player's record stores this text as currentID and finds its place in the chain by it, so
  // it must be unique within a type. The first match wins: with ids a, b, c, b the step after the
  // last b would be c again.
  std::string id;
  // Picks the chain, 1 to 4; a row with another value, such as the default 0, joins no chain. In a
  // player's record, 0 marks a chain that is used up.
  int32_t type = 0;
  // Minutes added to the player's offline cap when the step is claimed.
  int32_t rewardTime = 0;
  int32_t targetNum = 0;
  // A span owns nothing, so the descriptor array behind it must have static storage. The same
  // holds for the other rows.
  static std::span<const FieldDesc<AchievementConfigData>> Fields();
};
// The 1 counts rows of the whole table, but new player records need at least one row for each type
// from 1 to 4: CreateOriAchievementData throws for a type that has none.
IDLE_CONFIG_TABLE(AchievementConfig, 1)

struct AdvertisingConfigData {
  std::string id;
  int32_t mapIndex = 0;
  int32_t positionIndex = 0;
  int32_t unlockScore = 0;
  std::string disableBgImage;
  std::string availableBgImage;
  static std::span<const FieldDesc<AdvertisingConfigData>> Fields();
};
IDLE_CONFIG_TABLE(AdvertisingConfig, 1)

struct AdvertisingContractConfigData {
  std::string id;
  int32_t mapIndex = 0;
  int32_t grade = 0;
  std::string name;
  // A list column stays an empty vector until it is filled, so indexing it needs a size check
  // first.
  std::vector<int32_t> minute;
  std::vector<int32_t> income;
  int32_t ad = 0;
  int32_t probability = 0;
  std::string spriteImage;
  std::string sceneSpriteImage;
  static std::span<const FieldDesc<AdvertisingContractConfigData>> Fields();
};
IDLE_CONFIG_TABLE(AdvertisingContractConfig, 1)

struct AmbienceConfigData {
  std::string id;
  std::string name;
  int32_t mapIndex = 0;
  int32_t positionIndex = 0;
  int32_t unlockScore = 0;
  // This list and the two below are independent vectors. The struct does not tie their lengths, so
  // an index that is valid in one must still be checked against the others.
  std::vector<int32_t> unlockNeedBankNoteNum;
  std::vector<int32_t> addCrossSpeed;
  std::vector<int32_t> addFlow;
  std::string spriteImage;
  std::string spriteBigImage;
  static std::span<const FieldDesc<AmbienceConfigData>> Fields();
};
IDLE_CONFIG_TABLE(AmbienceConfig, 1)

struct AudioConfigData {
  // Declared ahead of id, while the other rows here start with id. Code that initialises a row by
  // position has to allow for this.
  std::string comment;
  std::string id;
  int32_t volume = 0;
  std::string path;
  int32_t type = 0;
  int32_t isLoop = 0;
  int32_t MaxNum = 0;
  float Interval = 0;
  static std::span<const FieldDesc<AudioConfigData>> Fields();
};
// A minimum of 0 means the game can do without rows here, so a reader must handle an id that is
// not found and must not take the first row unchecked.
IDLE_CONFIG_TABLE(AudioConfig, 0)

struct AwardConfigData {
  std::string id;
  std::string title;
  int32_t getNum = 0;
  int32_t countDown = 0;
  // The three threshold and reward pairs are fixed members, so a fourth tier needs new columns,
  // members and descriptors. The struct does not enforce that the thresholds rise.
  int32_t firstFullNum = 0;
  int32_t firstRewardNum = 0;
  int32_t secondFullNum = 0;
  int32_t secondRewardNum = 0;
  int32_t thirdFullNum = 0;
  int32_t thirdRewardNum = 0;
  static std::span<const FieldDesc<AwardConfigData>> Fields();
};
IDLE_CONFIG_TABLE(AwardConfig, 1)

struct EmployeeConfigData {
  std::string id;
  std::string name;
  std::string sprite;
  std::string bigSprite;
  int32_t mapIndex = 0;
  int32_t passagewayIndex = 0;
  int32_t unlockNeedScore = 0;
  std::vector<int32_t> crossSpeedGain;
  std::vector<int32_t> upgradePrice;
  static std::span<const FieldDesc<EmployeeConfigData>> Fields();
};
IDLE_CONFIG_TABLE(EmployeeConfig, 1)

struct EntryConfigData {
  std::string id;
  std::string name;
  std::vector<int32_t> EntryProbability;
  std::vector<int32_t> EntryGain;
  static std::span<const FieldDesc<EntryConfigData>> Fields();
};
IDLE_CONFIG_TABLE(EntryConfig, 1)

struct GameEventConfigData {
  std::string id;
  std::string name;
  int32_t eventType = 0;
  int32_t unlockScore = 0;
  static std::span<const FieldDesc<GameEventConfigData>> Fields();
};
IDLE_CONFIG_TABLE(GameEventConfig, 0)

struct GameGainConfigData {
  std::string id;
  std::string name;
  std::string describe;
  int32_t unlockScore = 0;
  // Text entries, while TouristConfigData::type is an integer, so the two need a conversion before
  // they can be compared.
  std::vector<std::string> touristType;
  int32_t touristNum = 0;
  static std::span<const FieldDesc<GameGainConfigData>> Fields();
};
IDLE_CONFIG_TABLE(GameGainConfig, 0)

// Declared with the family; nothing creates or loads it.
struct GateConfigData {
  std::string id;
  // The type does not fix how many floats a position has, so check the size before reading
  // components by index.
  std::vector<float> GateOnePostion;
  std::vector<float> GateTwoPostion;
  std::vector<float> GateThreePostion;
  std::vector<float> GateFourPostion;
  std::vector<float> GateFivePostion;
  std::vector<float> GateSixPostion;
  std::vector<float> GateSevenPostion;
  std::vector<float> GateEightPostion;
  static std::span<const FieldDesc<GateConfigData>> Fields();
};
IDLE_CONFIG_TABLE(GateConfig, 0)

struct GateDeviceConfigData {
  std::string id;
  // One row covers four maps, with the map number in the member name instead of a mapIndex column.
  // Adding a map therefore means new members, not new rows.
  std::string Map1GatePartName;
  std::string Map2GatePartName;
  std::string Map3GatePartName;
  std::string Map4GatePartName;
  std::string Map1GatePartImage;
  std::string Map2GatePartImage;
  std::string Map3GatePartImage;
  std::string Map4GatePartImage;
  static std::span<const FieldDesc<GateDeviceConfigData>> Fields();
};
IDLE_CONFIG_TABLE(GateDeviceConfig, 1)

// Declared with the family; nothing creates or loads it.
struct GateLevelPartConfigData {
  std::string id;
  // These columns run to map 6, while GateDeviceConfigData stops at map 4, so a map number that is
  // valid here may have no column there.
  std::string Map1GatePartImagePath;
  std::string Map2GatePartImagePath;
  std::string Map3GatePartImagePath;
  std::string Map4GatePartImagePath;
  std::string Map5GatePartImagePath;
  std::string Map6GatePartImagePath;
  static std::span<const FieldDesc<GateLevelPartConfigData>> Fields();
};
IDLE_CONFIG_TABLE(GateLevelPartConfig, 0)

// Declared with the family; nothing creates or loads it.
struct GateNameConfigData {
  std::string id;
  // The same four member names as in GateDeviceConfigData, but a separate type and file: a change
  // to one does not reach the other.
  std::string Map1GatePartName;
  std::string Map2GatePartName;
  std::string Map3GatePartName;
  std::string Map4GatePartName;
  static std::span<const FieldDesc<GateNameConfigData>> Fields();
};
IDLE_CONFIG_TABLE(GateNameConfig, 0)

// Declared with the family; nothing creates or loads it.
struct GatePositionConfigData {
  std::string id;
  // The members of this row follow several naming patterns because they mirror the column
  // headings. Copy the exact spelling instead of deriving it from a neighbour.
  std::vector<float> MapOneGatePosition;
  std::vector<float> MapTwoGatePostion;
  std::vector<float> MapThreePostion;
  std::vector<float> MapFourPostion;
  std::vector<float> MapFivePostion;
  std::vector<float> MapSixPostion;
  static std::span<const FieldDesc<GatePositionConfigData>> Fields();
};
IDLE_CONFIG_TABLE(GatePositionConfig, 0)

// Declared with the family; nothing creates or loads it.
struct GateUnlockConfigData {
  std::string id;
  std::vector<int32_t> MapUnlockPrice;
  std::vector<int32_t> MapUnlockAddScore;
  static std::span<const FieldDesc<GateUnlockConfigData>> Fields();
};
IDLE_CONFIG_TABLE(GateUnlockConfig, 0)

struct GateUpLevelConfigData {
  std::string id;
  std::string GataName;
  // The map is chosen by member and the entry by index. Prices are int32_t, so a value above
  // 2147483647 needs a wider element type here and in the descriptors.
  std::vector<int32_t> Map1UpLevelPrice;
  std::vector<int32_t> Map2UpLevelPrice;
  std::vector<int32_t> Map3UpLevelPrice;
  std::vector<int32_t> Map4UpLevelPrice;
  static std::span<const FieldDesc<GateUpLevelConfigData>> Fields();
};
IDLE_CONFIG_TABLE(GateUpLevelConfig, 1)

struct HospitalityConfigData {
  std::string id;
  std::string name;
  int32_t mapIndex = 0;
  int32_t positionIndex = 0;
  int32_t unlockScore = 0;
  int32_t arrangeTimes = 0;
  // Can hold a fraction, unlike adReduceTime below, which is a whole number.
  float accelerate = 0;
  int32_t adReduceTime = 0;
  std::string spriteImage;
  static std::span<const FieldDesc<HospitalityConfigData>> Fields();
};
IDLE_CONFIG_TABLE(HospitalityConfig, 1)

struct ItemConfigData {
  std::string id;
  std::string itemName;
  std::string describe;
  std::string sprite;
  std::string bigSprite;
  static std::span<const FieldDesc<ItemConfigData>> Fields();
};
IDLE_CONFIG_TABLE(ItemConfig, 1)

struct MapConfigData {
  std::string id;
  std::string SceneName;
  int32_t unlockScore = 0;
  std::string SceneImagePath;
  static std::span<const FieldDesc<MapConfigData>> Fields();
};
IDLE_CONFIG_TABLE(MapConfig, 1)

struct MapIncomeConfigData {
  std::string id;
  int32_t touristBaseValue = 0;
  // A double beside an integer touristBaseValue: storing it in an int32_t would drop the fraction.
  double employeeBaseValue = 0;
  static std::span<const FieldDesc<MapIncomeConfigData>> Fields();
};
IDLE_CONFIG_TABLE(MapIncomeConfig, 1)

struct MissionConfigData {
  std::string id;
  std::string name;
  int32_t type = 0;
  std::string rewardID;
  int32_t rewardNum = 0;
  int32_t targetNum = 0;
  int32_t targetMapIndex = 0;
  int32_t targetIndex = 0;
  static std::span<const FieldDesc<MissionConfigData>> Fields();
};
IDLE_CONFIG_TABLE(MissionConfig, 1)

struct OfflineRevenueConfigData {
  std::string id;
  float addNum = 0;
  static std::span<const FieldDesc<OfflineRevenueConfigData>> Fields();
};
IDLE_CONFIG_TABLE(OfflineRevenueConfig, 1)

struct QuickspotConfigData {
  std::string id;
  std::string LevelsName;
  // Ids are text throughout these tables, so they compare as strings: "1" and "01" are different
  // ids.
  std::vector<std::string> PropsIDs;
  std::string sprite;
  int32_t needScore = 0;
  std::string tipSprite;
  static std::span<const FieldDesc<QuickspotConfigData>> Fields();
};
IDLE_CONFIG_TABLE(QuickspotConfig, 1)

struct QuickspotPropConfigData {
  std::string id;
  std::string propName;
  std::string imagePath;
  std::string propTip;
  static std::span<const FieldDesc<QuickspotPropConfigData>> Fields();
};
IDLE_CONFIG_TABLE(QuickspotPropConfig, 1)

struct ScoreUnlockConfigData {
  std::string id;
  int32_t needScore = 0;
  int32_t unlockType = 0;
  static std::span<const FieldDesc<ScoreUnlockConfigData>> Fields();
};
IDLE_CONFIG_TABLE(ScoreUnlockConfig, 0)

struct SponsorConfigData {
  std::string id;
  // Whole numbers only, whereas OfflineRevenueConfigData::addNum is a float, so the two are not
  // interchangeable despite the shared name.
  int32_t addNum = 0;
  static std::span<const FieldDesc<SponsorConfigData>> Fields();
};
IDLE_CONFIG_TABLE(SponsorConfig, 1)

struct StallConfigData {
  std::string id;
  std::string name;
  int32_t mapIndex = 0;
  int32_t positionIndex = 0;
  int32_t unlockScore = 0;
  std::vector<int32_t> unlockDiamond;
  std::vector<int32_t> earnings;
  std::string spriteImage;
  static std::span<const FieldDesc<StallConfigData>> Fields();
};
IDLE_CONFIG_TABLE(StallConfig, 1)

struct SupervisionConfigData {
  std::string id;
  int32_t coolingTime = 0;
  int32_t accelerateTime = 0;
  int32_t accelerateBuff = 0;
  static std::span<const FieldDesc<SupervisionConfigData>> Fields();
};
IDLE_CONFIG_TABLE(SupervisionConfig, 1)

struct TestConfigData {
  std::string id;
  std::string itemId;
  int32_t itemNum = 0;
  static std::span<const FieldDesc<TestConfigData>> Fields();
};
IDLE_CONFIG_TABLE(TestConfig, 0)

struct TouristConfigData {
  std::string id;
  std::string name;
  std::string sprite;
  int32_t type = 0;
  std::string skin;
  int32_t unlockNeedScore = 0;
  std::vector<int32_t> crossTime;
  // A single price, while EmployeeConfigData::upgradePrice is a list, so code written for one does
  // not fit the other.
  int32_t upgradePrice = 0;
  int32_t crossEarning = 0;
  int32_t notShowInList = 0;
  std::string face;
  std::string hair;
  std::string eye;
  static std::span<const FieldDesc<TouristConfigData>> Fields();
};
// The one table here that needs two rows, so cutting it down to a single row, even for a test,
// falls below its minimum.
IDLE_CONFIG_TABLE(TouristConfig, 2)

struct WelfareConfigData {
  std::string id;
  int32_t incomeBuff = 0;
  int32_t accelerateBuff = 0;
  // The same six tier members as in AwardConfigData, in a separate type, so a change to the tiers
  // must be made in both if they are to stay alike.
  int32_t firstFullNum = 0;
  int32_t firstRewardNum = 0;
  int32_t secondFullNum = 0;
  int32_t secondRewardNum = 0;
  int32_t thirdFullNum = 0;
  int32_t thirdRewardNum = 0;
  static std::span<const FieldDesc<WelfareConfigData>> Fields();
};
IDLE_CONFIG_TABLE(WelfareConfig, 1)

#undef IDLE_CONFIG_TABLE

}  // namespace game::config
