/*
 * Fills the ranking screen and handles the likes given in it. A showing takes a freshness stamp,
 * refreshes the server's list over HTTP unless the login is local, turns it into
 * PlayerData.rankingDatas, spawns one pooled row per record and draws the player's own standing
 * last. Art and avatars load in detached coroutines that carry a stamp and give up after a wait
 * once a later showing or SetData has outdated it. A like goes into RankingSystem's likedSidList,
 * which both the reward check and the next fill consult.
 */
#include "net/ranking_popup.h"

#include <algorithm>

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/events.h"
#include "app/game_setting.h"
#include "app/pool_service.h"
#include "economy/ad_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/prop_item_system.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "net/http_service.h"
#include "net/net_system.h"
#include "net/ranking_system.h"

namespace game {

namespace {
// Places count from 1. PlaceArt is asked only for places that pass this test; the others get the
// common background and a number.
bool TopThree(int32_t place) { return place >= 1 && place <= 3; }
std::string Art(const std::string& file) { return RankingSystem::ArtPath(file); }
// Place 2 with "Icon.png" gives the art file "No2Icon.png".
std::string PlaceArt(int32_t place, const char* part) { return Art("No" + std::to_string(place) + part); }
// Falls back to the plain digits when the conversion yields no value.
std::string Paper(int32_t n) { return DataManager::ConvertPaperData(n).value_or(std::to_string(n)); }
bool Liked(int32_t sid) {
  const auto& list = RankingSystem::Instance().likedSidList;
  return std::find(list.begin(), list.end(), sid) != list.end();
}
// A sprite of the whole downloaded texture (the pivot at its centre).
std::shared_ptr<eng::Sprite> SpriteOf(const eng::Texture2D& t) {
  auto s = std::make_shared<eng::Sprite>();
  s->path = t.path;
  s->width = static_cast<float>(t.width);
  s->height = static_cast<float>(t.height);
  return s;
}
}  // namespace

// ------------------------------------------------------------------ row

void RankingItem::Awake() {
  // The paths are child names of the row template, so renaming a child there loses its lookup
  // here.
  background = Lookup<eng::Image>("Background");
  rankImage = Lookup<eng::Image>("RankImage");
  rankText = Lookup<eng::Text>("RankText");
  headContent = Lookup<eng::RectTransform>("HeadObject");
  headFrame = Lookup<eng::Image>("HeadObject/HeadFrame");
  headImage = Lookup<eng::Image>("HeadObject/HeadImage");
  nickName = Lookup<eng::Text>("NickName");
  paperContent = Lookup<eng::RectTransform>("PaperObject");
  paperText = Lookup<eng::Text>("PaperObject/PaperText");
  likeContent = Lookup<eng::RectTransform>("LikeObject");
  enableAnimation = Lookup<eng::SkeletonGraphic>("LikeObject/EnableAnimation");
  disableAnimation = Lookup<eng::SkeletonGraphic>("LikeObject/DisableAnimation");
  playAnimation = Lookup<eng::SkeletonGraphic>("LikeObject/PlayAnimation");
  likeText = Lookup<eng::Text>("LikeObject/LikeText");
  likeButton = Lookup<eng::Button>("LikeObject/EnableAnimation");
  // Medal and frame stay hidden until LoadInto has their art, so a row outside the first three
  // does not show an empty image.
  eng::Activate(rankImage, false);
  eng::Activate(headFrame, false);
  eng::Activate(enableAnimation, true);
  eng::Activate(disableAnimation, false);
  eng::Activate(playAnimation, false);
  // Added in Awake, not in SetData: a pooled row is filled many times, and a listener per fill
  // would make one click count repeatedly.
  if (likeButton) likeButton->onClick.AddListener(eng::WhileAlive(this, &RankingItem::OnLikeButtonBeClick));
}

// The slot is a member pointer, not an image pointer, so the image is read from the row only after
// the wait, once the stamp has shown that the row still exists and still wants this art.
eng::Task<void> RankingItem::LoadInto(eng::Fresh<RankingItem> self, eng::Image* RankingItem::*slot, std::string path,
                                      bool showAfter) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  if (!self) co_return;
  eng::Image* image = (*self).*slot;
  if (!image) co_return;
  if (sprite) image->SetSprite(sprite);
  else eng::Log::Warning("ranking row art not found: " + path);
  if (showAfter) eng::Activate(image, true);
}

// Puts up the default head before the download, so a reused row does not show the previous
// player's face while the request runs or after it fails.
eng::Task<void> RankingItem::DownloadImage(eng::Fresh<RankingItem> self, std::string address) {
  co_await LoadInto(self, &RankingItem::headImage, Art("DefaultHead.png"), false);
  if (!self) co_return;
  eng::TextureReply r = co_await HttpService::Instance().GetTexture(address);
  // A row redrawn for another player meanwhile keeps what its new data brings.
  if (!self || !self->headImage) co_return;
  if (!r.ok) {
    eng::Log::Error(r.error);
    co_return;
  }
  self->headImage->SetSprite(SpriteOf(*r.texture));
}

void RankingItem::SetData(const RankingItemData& data) {
  // Must come before the Set calls: it outdates the loads and the like animation of the previous
  // data, while the calls below take stamps of the new one.
  redraws_.Bump();
  // The click handler has no record to look at, so the row keeps the id and the count itself.
  likeNum = data.likeNum;
  sid = data.sid;
  SetBackground(data);
  SetRankImage(data);
  SetHeadFrame(data);
  SetHeadImage(data);
  SetNickName(data);
  SetPaperData(data);
  SetLikeButtonData(data);
  SetLikeData(likeNum);
}

// Place 2 loads "No2BG.png"; place 7, like every place outside the first three, loads the shared
// "NormaFrame.png".
void RankingItem::SetBackground(const RankingItemData& data) {
  const int32_t place = data.rankIndex;
  eng::FireAndForget(LoadInto(redraws_.Stamp(this), &RankingItem::background,
                              TopThree(place) ? PlaceArt(place, "BG.png") : Art("NormaFrame.png"), false),
                     "RankingItem.SetBackground");
}

void RankingItem::SetRankImage(const RankingItemData& data) {
  const int32_t place = data.rankIndex;
  if (TopThree(place)) {
    eng::FireAndForget(LoadInto(redraws_.Stamp(this), &RankingItem::rankImage, PlaceArt(place, "Icon.png"), true),
                       "RankingItem.SetRankImage");
    eng::Activate(rankText, false);
  } else {
    // A reused row may still show the medal of an earlier top-three player, so it is hidden
    // explicitly.
    eng::Activate(rankImage, false);
    if (rankText) rankText->text = std::to_string(place);
    eng::Activate(rankText, true);
  }
}

void RankingItem::SetHeadFrame(const RankingItemData& data) {
  const int32_t place = data.rankIndex;
  if (TopThree(place))
    eng::FireAndForget(LoadInto(redraws_.Stamp(this), &RankingItem::headFrame, PlaceArt(place, "Frame.png"), true),
                       "RankingItem.SetHeadFrame");
  else
    eng::Activate(headFrame, false);
}

// An empty address goes straight to the default head without a request.
void RankingItem::SetHeadImage(const RankingItemData& data) {
  const eng::Fresh<RankingItem> self = redraws_.Stamp(this);
  if (!data.headImage.empty())
    eng::FireAndForget(DownloadImage(self, data.headImage), "RankingItem.DownloadImage");
  else
    eng::FireAndForget(LoadInto(self, &RankingItem::headImage, Art("DefaultHead.png"), false),
                       "RankingItem.SetHeadImage");
}

void RankingItem::SetNickName(const RankingItemData& data) {
  // A player without a name is shown by id.
  if (nickName) nickName->text = data.nickName.empty() ? std::to_string(data.sid) : data.nickName;
}

void RankingItem::SetPaperData(const RankingItemData& data) {
  if (paperText) paperText->text = Paper(data.paperNum);
}

// Shows either the clickable or the spent like. The play animation is switched off too, because a
// redraw in the middle of it outdates its completion handler, which would otherwise have hidden
// it.
void RankingItem::SetLikeButtonData(const RankingItemData& data) {
  eng::Activate(playAnimation, false);
  eng::Activate(enableAnimation, data.likeStatus == 0);
  eng::Activate(disableAnimation, data.likeStatus != 0);
}

void RankingItem::SetLikeData(int32_t n) {
  if (likeText) likeText->text = RankingPopup::LikeText(n);
}

// Swaps the like button for its animation, sends the like, and then pays the reward only if this
// player is not yet in the liked list. The new count is drawn locally at once, without waiting for
// an answer from the server.
void RankingItem::OnLikeButtonBeClick() {
  eng::Activate(enableAnimation, false);
  if (playAnimation) {
    eng::Activate(playAnimation, true);
    // Played once without looping; its completion swaps in the spent like.
    auto entry = playAnimation->animationState().SetAnimation(0, "animation", false);
    if (entry)
      entry->Complete.Add([self = redraws_.Stamp(this)](eng::TrackEntry&) {
        // If the row was redrawn for another player during the animation, that player's like state
        // must stay as SetData drew it.
        if (!self) return;
        eng::Activate(self->playAnimation, false);
        eng::Activate(self->disableAnimation, true);
      });
  } else {
    eng::Activate(disableAnimation, true);
  }
  NetSystem::Instance().SendReqUpdateLikeInfo(sid);
  // Has to be tested before the id is added below, or no like would ever be paid.
  if (Liked(sid)) return;
  AudioService::Instance().PlayDetached("UIButtonClick");
  RankingSystem::Instance().likedSidList.push_back(sid);
  // Stops at the largest int32_t, since a signed overflow would be undefined.
  if (likeNum < INT32_MAX) ++likeNum;
  SetLikeData(likeNum);
  MainManager::Instance().AddBankNoteNum(RankingSystem::kRewardPerLike);
  if (enableAnimation)
    PropItemSystem::Instance().PlayFlyAnimation(enableAnimation->transform()->position(), PropItemType::Paper);
  EventService::Instance().CallEvent(Events::CallRankingRedDotUpdate);
}

// ------------------------------------------------------------------ popup

std::string RankingPopup::LikeText(int32_t n) { return n > 9999 ? "9999+" : std::to_string(n); }

// 999 is shown as "999" and 1000 as "1000+". A player without a rank, for whom OwnRank gives 9999,
// reads "9999+".
std::string RankingPopup::OwnRankText(int32_t rank) {
  return rank >= 1000 ? std::to_string(rank) + "+" : std::to_string(rank);
}

// The place is the position in the list, so the server's order decides it: the first entry gets 1.
// A missing list keeps the earlier rows, while an empty one clears them. Each row starts as not
// liked; SetData marks the liked ones afterwards.
void RankingPopup::ConvertRankingData(const std::optional<std::vector<RankingList>>& list) {
  PlayerData* pd = Player();
  if (!list || !pd) return;
  pd->rankingDatas.clear();
  int32_t place = 0;
  for (const RankingList& e : *list) {
    auto row = std::make_shared<RankingItemData>();
    row->rankIndex = ++place;
    row->sid = e.sid;
    row->headImage = e.avatarLink;
    row->nickName = e.userName;
    row->paperNum = e.bankNoteNum;
    row->likeNum = e.likeNumber;
    row->likeStatus = 0;
    pd->rankingDatas.push_back(std::move(row));
  }
}

void RankingPopup::OnInit() {
  BasePanel::OnInit();
  dataContent = Lookup<eng::Transform>("ScrollView/Viewport/Content");
  closeBtn = Lookup<eng::Button>("CloseButton");
  selfObject = Lookup<eng::RectTransform>("SelfObject");
  rankImage = Lookup<eng::Image>("SelfObject/RankImage");
  rankText = Lookup<eng::Text>("SelfObject/RankText");
  nameText = Lookup<eng::Text>("SelfObject/NickName");
  headObject = Lookup<eng::RectTransform>("SelfObject/HeadObject");
  headFrame = Lookup<eng::Image>("SelfObject/HeadObject/HeadFrame");
  headImage = Lookup<eng::RawImage>("SelfObject/HeadObject/HeadImage");
  paperObject = Lookup<eng::RectTransform>("PaperObject");
  paperText = Lookup<eng::Text>("PaperObject/PaperText");
  likeObject = Lookup<eng::RectTransform>("LikeObject");
  likeText = Lookup<eng::Text>("LikeObject/LikeText");
  eng::Activate(rankImage, false);
  eng::Activate(headFrame, false);
  if (closeBtn) closeBtn->onClick.AddListener(eng::WhileAlive(this, &RankingPopup::OnCloseButtonBeClick));
}

void RankingPopup::ShowPanel(const PanelParameterPtr& param) {
  // Stays raised while the panel is open; OnCloseButtonBeClick lowers it again.
  AdSystem::Instance().adFlag = true;
  BasePanel::ShowPanel(param);
  // Renew outdates the fill of an earlier showing that may still be waiting, so two fills never
  // add rows to the same content.
  eng::FireAndForget(SetData(redraws_.Renew(this)), "RankingPopup.SetData");
  EventService::Instance().CallEvent(Events::CallRankingRedDotUpdate);
}

void RankingPopup::ClearPageData() {
  if (!dataContent) return;
  // Runs from the last child down, so a child leaving the content does not shift the indexes still
  // to be visited.
  for (int i = dataContent->childCount() - 1; i >= 0; --i)
    PoolService::Instance().Despawn(dataContent->GetChild(i)->gameObject());
}

// The stamp is fresh on entry, as ShowPanel has just renewed it, but it must be tested again after
// every wait before self is touched.
eng::Task<void> RankingPopup::SetData(eng::Fresh<RankingPopup> self) {
  self->ClearPageData();
  if (GameSetting::loginType != LoginType::local) {
    co_await RankingSystem::Instance().HttpRankingListData();
    // A later showing has taken over.
    if (!self) co_return;
  }
  ConvertRankingData(RankingSystem::Instance().rankingUserList);
  PlayerData* pd = Player();
  if (!pd) co_return;
  // A copy, because the loop waits for the template and a later showing can clear and refill
  // rankingDatas in the meantime.
  const auto rows = pd->rankingDatas;
  for (const auto& row : rows) {
    if (!row) continue;
    // The player's own row counts as liked, so its like button is not offered.
    if (Liked(row->sid) || row->sid == pd->userId) row->likeStatus = 1;
    auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(RankingSystem::kItemPrefab);
    if (!self || !self->dataContent) co_return;
    if (!prefab) {
      eng::Log::Error(std::string("ranking row template not found: ") + RankingSystem::kItemPrefab);
      break;
    }
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->dataContent);
    RankingItem* item = go ? go->GetComponent<RankingItem>() : nullptr;
    // An object without the row component goes back to the pool and ends the loop, since further
    // rows would come from the same template. The player's own standing is still drawn.
    if (!item) {
      PoolService::Instance().Despawn(go);
      break;
    }
    item->SetData(*row);
  }
  self->SetRankImage();
  self->SetHeadFrame();
  self->SetHeadImage();
  self->SetNickName();
  self->SetPaperData();
  self->SetLikeData();
  ++self->fills;
}

// Serves both images of the own row. Only the medal replaces the rank number, so only that case
// hides the text.
eng::Task<void> RankingPopup::LoadOwnArt(eng::Fresh<RankingPopup> self, std::string path, bool frame) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  if (!self) co_return;
  eng::Image* image = frame ? self->headFrame : self->rankImage;
  if (!image) co_return;
  if (sprite) image->SetSprite(sprite);
  eng::Activate(image, true);
  if (!frame) eng::Activate(self->rankText, false);
}

// A failed download is logged and leaves the picture as it was.
eng::Task<void> RankingPopup::DownloadImage(eng::Fresh<RankingPopup> self, std::string address) {
  eng::TextureReply r = co_await HttpService::Instance().GetTexture(address);
  if (!self || !self->headImage) co_return;
  if (!r.ok) {
    eng::Log::Error(r.error);
    co_return;
  }
  self->headImage->texture = r.texture;
  self->headImage->texturePath = r.texture->path;
}

// The own head is a RawImage, which takes a texture directly, so the asset is requested as a
// texture and not as a sprite.
eng::Task<void> RankingPopup::LoadDefaultHead(eng::Fresh<RankingPopup> self) {
  const std::string path = Art("DefaultHead.png");
  auto texture = co_await AssetService::Instance().GetAsset<eng::Texture2D>(path);
  if (!self || !self->headImage) co_return;
  self->headImage->texture = texture;
  self->headImage->texturePath = path;
}

int32_t RankingPopup::OwnRank() {
  const PlayerData* pd = Player();
  return pd && pd->rankingData ? pd->rankingData->rank : 9999;
}

// The first three places get a medal, which arrives later through LoadOwnArt; other places hide
// the medal and write the number at once.
void RankingPopup::SetRankImage() {
  const int32_t rank = OwnRank();
  if (TopThree(rank)) {
    eng::FireAndForget(LoadOwnArt(redraws_.Stamp(this), PlaceArt(rank, "Icon.png"), false),
                       "RankingPopup.SetRankImage");
    return;
  }
  eng::Activate(rankImage, false);
  eng::Activate(rankText, true);
  if (rankText) rankText->text = OwnRankText(rank);
}

void RankingPopup::SetHeadFrame() {
  const int32_t rank = OwnRank();
  if (TopThree(rank))
    eng::FireAndForget(LoadOwnArt(redraws_.Stamp(this), PlaceArt(rank, "Frame.png"), true),
                       "RankingPopup.SetHeadFrame");
  else
    eng::Activate(headFrame, false);
}

void RankingPopup::SetHeadImage() {
  const PlayerData* pd = Player();
  if (!pd) return;
  const eng::Fresh<RankingPopup> self = redraws_.Stamp(this);
  if (!pd->avatarUrl.empty())
    eng::FireAndForget(DownloadImage(self, pd->avatarUrl), "RankingPopup.DownloadImage");
  else
    eng::FireAndForget(LoadDefaultHead(self), "RankingPopup.SetHeadImage");
}

void RankingPopup::SetNickName() {
  const PlayerData* pd = Player();
  if (pd && nameText) nameText->text = pd->userName.empty() ? std::to_string(pd->userId) : pd->userName;
}

// A player without a resource record is shown with 0 banknotes.
void RankingPopup::SetPaperData() {
  const PlayerData* pd = Player();
  if (pd && paperText) paperText->text = Paper(pd->ResouceData ? pd->ResouceData->bankNoteNum : 0);
}

void RankingPopup::SetLikeData() {
  const PlayerData* pd = Player();
  if (pd && likeText) likeText->text = LikeText(pd->rankingData ? pd->rankingData->likeNum : 0);
}

void RankingPopup::OnCloseButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
  AdSystem::Instance().adFlag = false;
}

}  // namespace game
