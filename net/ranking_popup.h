#pragma once
// The ranking screen: one pooled row per player of the server's list, by place, and the player's
// own standing in a fixed row at the top. A row's like sends the like to the game server and, for
// a player not liked today, pays 10 banknotes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base_panel.h"
#include "economy/account_records.h"
#include "engine/skeleton.h"
#include "engine/staleness.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "net/ranking_records.h"

namespace game {

class RankingItem : public eng::Component {
 public:
  ENG_COMPONENT(RankingItem)
  void Awake() override;
  // Draws the row; art and the avatar arrive later, each on its own, and a later SetData wins.
  void SetData(const RankingItemData& data);
  // The parts of the row; those that load art finish later, each on its own.
  void SetBackground(const RankingItemData& data);
  void SetRankImage(const RankingItemData& data);
  void SetHeadFrame(const RankingItemData& data);
  void SetHeadImage(const RankingItemData& data);
  void SetNickName(const RankingItemData& data);
  void SetPaperData(const RankingItemData& data);
  void SetLikeButtonData(const RankingItemData& data);
  void SetLikeData(int32_t n);
  void OnLikeButtonBeClick();

  eng::Image* background = nullptr;       // "Background"
  eng::Image* rankImage = nullptr;        // "RankImage"
  eng::Text* rankText = nullptr;          // "RankText"
  eng::RectTransform* headContent = nullptr;  // "HeadObject"
  eng::Image* headFrame = nullptr;        // "HeadObject/HeadFrame"
  eng::Image* headImage = nullptr;        // "HeadObject/HeadImage"
  eng::Text* nickName = nullptr;          // "NickName"
  eng::RectTransform* paperContent = nullptr;  // "PaperObject"
  eng::Text* paperText = nullptr;         // "PaperObject/PaperText"
  eng::RectTransform* likeContent = nullptr;   // "LikeObject"
  eng::SkeletonGraphic* enableAnimation = nullptr;   // "LikeObject/EnableAnimation" (its button likes)
  eng::SkeletonGraphic* disableAnimation = nullptr;  // "LikeObject/DisableAnimation"
  eng::SkeletonGraphic* playAnimation = nullptr;     // "LikeObject/PlayAnimation"
  eng::Text* likeText = nullptr;          // "LikeObject/LikeText"
  eng::Button* likeButton = nullptr;      // the button on EnableAnimation
  int32_t likeNum = 0;
  int32_t sid = 0;

 private:
  static eng::Task<void> LoadInto(eng::Fresh<RankingItem> self, eng::Image* RankingItem::*slot, std::string path,
                                  bool showAfter);
  static eng::Task<void> DownloadImage(eng::Fresh<RankingItem> self, std::string address);
  eng::Staleness redraws_;  // a later showing or SetData takes over
};

class RankingPopup : public BasePanel {
 public:
  ENG_COMPONENT(RankingPopup)
  static std::string LikeText(int32_t n);
  static std::string OwnRankText(int32_t rank);
  // The rows of PlayerData.rankingDatas from the list, by position; nothing for a missing list.
  static void ConvertRankingData(const std::optional<std::vector<RankingList>>& list);

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void ClearPageData();
  void OnCloseButtonBeClick();
  // The player's own row; the first three load art and finish later, each on its own.
  void SetRankImage();
  void SetHeadFrame();
  void SetHeadImage();
  void SetNickName();
  void SetPaperData();
  void SetLikeData();

  eng::Transform* dataContent = nullptr;       // "ScrollView/Viewport/Content"
  eng::Button* closeBtn = nullptr;             // "CloseButton"
  eng::RectTransform* selfObject = nullptr;    // "SelfObject"
  eng::Image* rankImage = nullptr;             // "SelfObject/RankImage"
  eng::Text* rankText = nullptr;               // "SelfObject/RankText"
  eng::Text* nameText = nullptr;               // "SelfObject/NickName"
  eng::RectTransform* headObject = nullptr;    // "SelfObject/HeadObject"
  eng::Image* headFrame = nullptr;             // "SelfObject/HeadObject/HeadFrame"
  eng::RawImage* headImage = nullptr;          // "SelfObject/HeadObject/HeadImage"
  eng::RectTransform* paperObject = nullptr;   // "PaperObject"
  eng::Text* paperText = nullptr;              // "PaperObject/PaperText"
  eng::RectTransform* likeObject = nullptr;    // "LikeObject"
  eng::Text* likeText = nullptr;               // "LikeObject/LikeText"

  // Fills finished so far (a fill overtaken by a later showing does not count).
  int32_t fills = 0;

 private:
  static eng::Task<void> SetData(eng::Fresh<RankingPopup> self);
  static int32_t OwnRank();  // 9999 until the server has sent one
  static eng::Task<void> LoadOwnArt(eng::Fresh<RankingPopup> self, std::string path, bool frame);
  static eng::Task<void> DownloadImage(eng::Fresh<RankingPopup> self, std::string address);
  static eng::Task<void> LoadDefaultHead(eng::Fresh<RankingPopup> self);
  eng::Staleness redraws_;  // a later showing or SetData takes over
};

}  // namespace game
