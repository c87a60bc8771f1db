#pragma once
// The records of the player's settings, ranking and tutorial states.
#include <cstdint>
#include <memory>
#include <string>

namespace game {

struct SettingData {
  int32_t musicStatus = 0;  // 1 on, 2 off, 0 read as on
  int32_t soundStatus = 0;
};

struct RankingData {
  int32_t status = 0;
  int32_t rank = 0;
  int32_t score = 0;
  int32_t likeNum = 0;
};

// One row of the ranking screen, built from the server's list.
struct RankingItemData {
  int32_t sid = 0;
  int32_t rankIndex = 0;  // the place, from 1, in the server's order
  std::string headImage;  // avatar address
  std::string nickName;
  int32_t paperNum = 0;   // banknotes
  int32_t likeNum = 0;
  int32_t likeStatus = 0;  // 0 the like button is offered; 1 liked today or the player's own row
};

// One state per guide: 1 not unlocked, 2 pending, 3 finished.
struct GuideData {
  int32_t firstEnterGameGuide = 0;
  int32_t employeeSystemGuide = 0;
  int32_t advertisingSystemGuide = 0;
  int32_t welfareSystemGuide = 0;
  int32_t ambienceSystemGuide = 0;
  int32_t quickSpotSystemGuide = 0;
  int32_t stallSystemGuide = 0;
  int32_t cultivateSystemGuide = 0;
  int32_t mapSystemGuide = 0;
  int32_t hospitalitySystemGuide = 0;
};

// The new player's record: every tutorial not unlocked (1).
inline std::shared_ptr<GuideData> NewGuideData() {
  auto g = std::make_shared<GuideData>();
  for (int32_t* state : {&g->firstEnterGameGuide, &g->employeeSystemGuide, &g->advertisingSystemGuide,
                         &g->welfareSystemGuide, &g->ambienceSystemGuide, &g->quickSpotSystemGuide,
                         &g->stallSystemGuide, &g->cultivateSystemGuide, &g->mapSystemGuide,
                         &g->hospitalitySystemGuide})
    *state = 1;
  return g;
}

}  // namespace game
