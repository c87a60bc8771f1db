// The hospitality screen: the rows' texts and panels by post state, the countdown that follows
// the post every frame, set-up, completion, the lock button's way to the devices, and the
// hospitality tutorial's hand-off.
#include <gtest/gtest.h>

#include "facilities/hospitality_popup.h"
#include "facilities/hospitality_system.h"
#include "park/device_popup.h"
#include "park/popup_fixture.h"
#include "tutorial/guide_system.h"

using game::HospitalityItem;
using game::HospitalityPopup;
using game::PanelType;

namespace {

// These tests open the real hospitality popup on map 1 and read its rows against the post records.
// Posts are counted from 1 and Rows() from 0, so post 2 is Rows().at(1). Each test puts a post
// into a state with Set before it calls OpenOn.
class HospitalityScreenTest : public popup_test::PopupTest {
 protected:
  // The root parameter lets a test run on its own copy of the assets. Posts are created only when
  // the map has none, so a list that start-up already filled is kept.
  void StartWithPosts(const std::string& root = IDLEPARK_ASSET_DIR) {
    Start(root);
    if (Map(1)->hospitalityDatas.empty()) game::HospitalitySystem::Instance().HandleMapHospitalityData(*Map(1));
  }
  static HospitalityPopup* OpenOn(int32_t map, float settle = 1.0f) {
    return OpenOnMap<HospitalityPopup>(PanelType::HospitalityPopup, map, settle);
  }
  // The position counts from 1. Position 0 turns into a huge index, and at() throws for it just as
  // it does past the end of the list.
  static std::shared_ptr<game::HospitalityData> Post(int32_t position) {
    return Map(1)->hospitalityDatas.at(static_cast<size_t>(position - 1));
  }
  // The unlock mark and the countdown are written before SetStatus, so whatever reacts to the
  // status change already finds values that match it. Status 1 leaves the post locked; 2 and above
  // count as unlocked.
  static void Set(int32_t position, int32_t status, int32_t countdown = 0) {
    auto p = Post(position);
    p->isUnlock = status >= 2;
    p->countdown = countdown;
    p->SetStatus(status);
  }
};

}  // namespace

TEST_F(HospitalityScreenTest, TextsUseTheShortestNumbersAndTheCountdownDropsWholeDays) {
  struct Count {
    int32_t seconds;
    const char* text;
  };
  // 3725 is 1 h, 2 min and 5 s. 90000 is one day (86400) plus 3600, so only the remaining hour
  // shows, while 86399 is the last value before a whole day drops out.
  for (const Count c : {Count{3725, "剩余01:02:05"}, Count{90000, "剩余01:00:00"}, Count{0, "剩余00:00:00"},
                        Count{86399, "剩余23:59:59"}})
    EXPECT_EQ(HospitalityItem::CountdownText(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(HospitalityItem::Number(5), "5");
  EXPECT_EQ(HospitalityItem::Number(2.5f), "2.5");
  EXPECT_EQ(HospitalityItem::Number(120), "120");

  StartWithPosts();
  Set(2, 1);
  HospitalityItem* row = OpenOn(1)->Rows().at(1);
  EXPECT_EQ(row->itemTipsText->text, "布置完成所有游客过闸速度+2.5%");
  EXPECT_EQ(row->hourTipsText->text, "4小时完成");
  EXPECT_EQ(row->expediteText->text, "加速1小时");
  EXPECT_EQ(row->scoreText->text,
            "<color=#9C8686><size=26>需</size></color><color=#B93434><size=26>180</size></color>"
            "<color=#9C8686><size=26>评分</size></color>");
}

TEST_F(HospitalityScreenTest, EachStateShowsItsOnePanel) {
  StartWithPosts();
  struct Case {
    const char* what;
    int32_t status, score;
    bool lock, setup, ad, completed;
  };
  // 119 and 120 sit on either side of the first post's required score. From status 2 on the score
  // is 0, which shows that it no longer matters once the post is set up. A completed post shows
  // none of the four parts.
  const Case cases[] = {
      {"offered, score short", 1, 119, true, false, false, false},
      {"offered, score reached", 1, 120, false, true, false, false},
      {"arranging", 2, 0, false, false, true, false},
      {"ready", 3, 0, false, false, false, true},
      {"completed", 4, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The countdown of 100 outlasts the settling time, so the arranging row cannot turn ready
    // before it is checked. The other states do not depend on it.
    Set(1, c.status, 100);
    Res().scoreNum = c.score;
    HospitalityPopup* popup = OpenOn(1);
    HospitalityItem* row = popup->Rows().at(0);
    EXPECT_EQ(Active(row->lockPanel), c.lock);
    EXPECT_EQ(Active(row->setupPanel), c.setup);
    EXPECT_EQ(Active(row->adPanel), c.ad);
    EXPECT_EQ(Active(row->completedButton), c.completed);
    popup->HidePanel();
  }
}

TEST_F(HospitalityScreenTest, ACountdownReachingZeroSwapsTheAdPanelForCompletionWithoutARebuild) {
  StartWithPosts();
  Set(1, 2, 3);
  // The short settling time leaves most of the 3 seconds on the clock, so the ad panel can still
  // be seen.
  HospitalityPopup* popup = OpenOn(1, 0.1f);
  HospitalityItem* row = popup->Rows().at(0);
  EXPECT_TRUE(Active(row->adPanel));
  // Only the start of the text is compared, because one second may or may not have passed by now.
  EXPECT_EQ(row->countDownText->text.rfind("剩余00:00:0", 0), 0u) << row->countDownText->text;
  Seconds(4);
  EXPECT_EQ(Post(1)->status, 3);
  // The same row pointer after the change proves that the row was updated in place and not
  // replaced by a new one.
  EXPECT_EQ(popup->Rows().at(0), row);
  EXPECT_FALSE(Active(row->adPanel));
  EXPECT_TRUE(Active(row->completedButton));

  ASSERT_TRUE(row->completedButton->Press());
  EXPECT_EQ(Post(1)->status, 4);
  EXPECT_FALSE(Shown(PanelType::HospitalityPopup));
}

TEST_F(HospitalityScreenTest, SettingUpKeepsTheScreenOpenAndOffersTheNextPost) {
  StartWithPosts();
  Set(1, 1);
  Res().scoreNum = 120;
  HospitalityPopup* popup = OpenOn(1);
  ASSERT_EQ(popup->Rows().size(), 1u);
  ASSERT_TRUE(popup->Rows()[0]->setupButton->Press());
  Seconds(1);
  EXPECT_EQ(Post(1)->status, 2);
  // Set-up starts a two-hour countdown. After the one-second wait it reads 7200 or 7199, depending
  // on where the tick fell.
  EXPECT_LE(Post(1)->countdown, 2 * 3600);
  EXPECT_GE(Post(1)->countdown, 2 * 3600 - 1);
  EXPECT_TRUE(Shown(PanelType::HospitalityPopup));
  // Rows() is fetched again after the press because set-up has added the second post's row.
  ASSERT_EQ(popup->Rows().size(), 2u);
  EXPECT_TRUE(Active(popup->Rows()[0]->adPanel));
  EXPECT_EQ(popup->Rows()[0]->countDownText->text, HospitalityItem::CountdownText(Post(1)->countdown));
  EXPECT_TRUE(Active(popup->Rows()[1]->lockPanel)) << "the next post needs 180";
}

TEST_F(HospitalityScreenTest, TheLockButtonClosesTheScreenAndOpensTheDevicesOfTheMapTheScorePointsTo) {
  StartWithPosts();
  for (auto& m : Player().mapDatas) m->isUnlock = true;
  struct Case {
    int32_t score;
    int32_t map;
  };
  // The pairs test the borders between maps: 314 still leads to map 1 and 315 to map 2, 954 to map
  // 3 and 955 to map 4.
  for (const Case c : {Case{0, 1}, Case{314, 1}, Case{315, 2}, Case{954, 3}, Case{955, 4}}) {
    SCOPED_TRACE(c.score);
    Set(1, 1);
    // The screen opens with score 0 so that the lock panel shows in every case. The real score is
    // set just before the press, which shows that the target map is worked out at the press and
    // not at opening.
    Res().scoreNum = 0;
    HospitalityItem* row = OpenOn(1)->Rows().at(0);
    ASSERT_TRUE(Active(row->lockPanel));
    Res().scoreNum = c.score;
    ASSERT_TRUE(row->lockButton->Press());
    ASSERT_TRUE(RunUntil([] { return Shown(PanelType::DevicePopup); }));
    Seconds(1);
    EXPECT_FALSE(Shown(PanelType::HospitalityPopup));
    // mapIndex counts from 0, the table's map from 1.
    EXPECT_EQ(Panel<game::DevicePopup>(PanelType::DevicePopup)->mapIndex, c.map - 1);
    game::UISystem::Instance().ClosePanel(PanelType::DevicePopup);
    Seconds(0.3f);
  }
}

TEST_F(HospitalityScreenTest, TheHospitalityTutorialHandsOverOnlyWithItsFlag) {
  std::string root = CopyAssets();
  WriteTemplate(root, "Assets/HotUpdate/Prefabs/Popup/GuidPopups/HospitalityGuide/HospitalityGuide2.prefab", "Step2");
  StartWithPosts(root);
  auto& guide = game::GuideSystem::Instance();
  eng::Transform* canvas = eng::GameObject::Find("Canvas")->transform();
  Player().guideData->hospitalitySystemGuide = 2;
  // This first opening has the tutorial at the right stage but the hand-off flag not raised, so no
  // next step may appear under the canvas.
  OpenOn(1)->HidePanel();
  EXPECT_EQ(canvas->Find("Step2"), nullptr);
  // With both flags raised the same stage hands over: the next step appears under the canvas and
  // opening the screen clears both flags, so the hand-off is used up.
  guide.hospitalityGuideFlag = guide.guideMaskFlag = true;
  OpenOn(1);
  EXPECT_NE(canvas->Find("Step2"), nullptr);
  EXPECT_FALSE(guide.hospitalityGuideFlag);
  EXPECT_FALSE(guide.guideMaskFlag);
}
