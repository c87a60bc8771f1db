// The training screens: which employees are listed and in what order, training for diamonds and
// all S for an ad with their redraws and refusals, the entry labels and the entry tip.
#include <gtest/gtest.h>

#include "app/common_manager.h"
#include "app/event_service.h"
#include "config/config_service.h"
#include "economy/ad_system.h"
#include "economy/main_manager.h"
#include "facilities/cultivate_popup.h"
#include "facilities/employee_system.h"
#include "park/popup_fixture.h"
#include "park/scene_tab.h"

using game::CultivateDetail;
using game::CultivatePopup;
using game::CultivateSubPopup;
using game::EntryTipPopup;
using game::PanelType;

namespace {

// Reports failure from inside PlayAd itself and drops the reward callback, so the refusal has
// already run its course when the button's Press() returns and the test can check the result
// without waiting.
class FailingAd : public game::IAdInterface {
 public:
  void Init() override {}
  void PlayAd(game::AdType, std::function<void()>, std::function<void()> failed) override { failed(); }
};

class TrainingScreenTest : public popup_test::PopupTest {
 protected:
  // Typed shortcut around the fixture's OpenOnMap. The rows reflect the records as they stand at
  // opening, so tests prepare employees with Set first and open afterwards.
  static CultivatePopup* OpenOn(int32_t map) {
    return OpenOnMap<CultivatePopup>(PanelType::CultivatePopup, map);
  }
  // Gates count from 1 while the list counts from 0, so gate 4 reads index 3, whose employee has
  // the id 1004.
  static std::shared_ptr<game::EmployeeData> Employee(int32_t gate) {
    return Map(1)->employeeDatas.at(static_cast<size_t>(gate - 1));
  }
  // Hired at a level; status 1 gets one entry of each grade and an A, status 2 four S.
  static void Set(int32_t gate, int32_t level, int32_t status) {
    // Writes the record directly instead of going through a hire or a training, so no diamonds are
    // spent and no ad is played. An open popup does not gain a row from this.
    auto e = Employee(gate);
    e->isUnlock = true;
    e->SetLevel(level);
    e->cultivateStatus = status;
    // Clearing first is what makes status 0 mean "no entries". It also lets a test reset an
    // employee that an earlier round has already trained.
    e->entryList.clear();
    // The second number is the grade: 0 is B, 1 is A and 2 is S. The position in the list is the
    // slot that the screens' texts and buttons use.
    if (status == 1) e->entryList = {{"1001", 0}, {"1002", 1}, {"1003", 2}, {"1004", 1}};
    if (status == 2) e->entryList = {{"1001", 2}, {"1002", 2}, {"1003", 2}, {"1004", 2}};
  }
  static std::vector<std::string> RowIds(CultivatePopup* p) {
    std::vector<std::string> out;
    for (CultivateDetail* r : p->Rows()) out.push_back(r->EmployeeDetailData->id);
    return out;
  }
  // Opens the training popup through the row's own button and returns it; nothing is trained yet.
  // The checks are EXPECT because gtest's ASSERT macros return without a value and cannot be used
  // in a function that returns a pointer. The half second lets the popup settle before a test
  // reads or presses it.
  static CultivateSubPopup* Train(CultivateDetail* row) {
    EXPECT_TRUE(row->cultivateBtn->Press());
    EXPECT_TRUE(RunUntil([] { return Shown(PanelType::CultivateSubPopup); }));
    Seconds(0.5f);
    return Panel<CultivateSubPopup>(PanelType::CultivateSubPopup);
  }
};

}  // namespace

// Gates are set up out of order so that the result must come from sorting. Gates 1 and 3 are not
// all S and give 1001, 1003; gates 2 and 4 have status 2 and follow as 1002, 1004; gate 5 is left
// out at level 5.
TEST_F(TrainingScreenTest, OnlyTopLevelHiredEmployeesAreListedTheAllSOnesLastEachByAscendingId) {
  Start();
  Set(4, 6, 2);
  Set(1, 6, 0);
  Set(3, 6, 1);
  Set(2, 6, 2);
  Set(5, 5, 0);  // one level below the top
  CultivatePopup* popup = OpenOn(1);
  EXPECT_EQ(RowIds(popup), (std::vector<std::string>{"1001", "1003", "1002", "1004"}));
  // The map tabs are built along with the rows, one for each map, whatever number of employees is
  // listed.
  EXPECT_EQ(popup->mapContent->transform()->childCount(), 4);

  // After its last upgrade gate 5's employee is listed at the next rebuild.
  Set(5, 6, 0);
  EXPECT_EQ(RowIds(popup).size(), 4u) << "no rebuild while open";
  // SetData is asynchronous, so it is started without waiting and the next line lets time pass
  // until the new rows exist.
  eng::FireAndForget(popup->SetData(1), "test rebuild");
  Seconds(1);
  // 1005 has the highest id of all but still comes before 1002, because the all S group is split
  // off before the ids are compared.
  EXPECT_EQ(RowIds(popup), (std::vector<std::string>{"1001", "1003", "1005", "1002", "1004"}));
}

TEST_F(TrainingScreenTest, ARowShowsItsPostInDigitsAndItsEntriesInTheirGradesColours) {
  // This screen writes the post in digits, where the employee screen uses Chinese numerals for the
  // same posts. 12 checks that more than one digit works.
  EXPECT_EQ(CultivateDetail::PostText(3), "3号通道");
  EXPECT_EQ(CultivateDetail::PostText(12), "12号通道");
  Start();
  Set(1, 6, 0);
  Set(3, 6, 1);
  Set(2, 6, 2);
  CultivatePopup* popup = OpenOn(1);
  auto rows = popup->Rows();
  ASSERT_EQ(rows.size(), 3u);
  // The expected state of a row's three parts. An all S row swaps its training button for the ssss
  // image but goes on showing its entries.
  struct Case {
    CultivateDetail* row;
    bool entries, button, ssss;
  };
  // Rows are sorted, so rows[1] is gate 3's employee with mixed grades and rows[2] is gate 2's
  // with all S, although gate 2 has the lower id.
  for (const Case c : {Case{rows[0], false, true, false}, Case{rows[1], true, true, false}, Case{rows[2], true, false, true}}) {
    SCOPED_TRACE(c.row->EmployeeDetailData->id);
    EXPECT_EQ(Active(c.row->entryArea), c.entries);
    EXPECT_EQ(Active(c.row->cultivateBtn), c.button);
    EXPECT_EQ(Active(c.row->ssssImage), c.ssss);
  }
  EXPECT_EQ(rows[1]->postText->text, "3号通道");
  EXPECT_EQ(rows[1]->nameText->text, "小张");
  // Texts run parallel to the entry list that Set wrote: slot 0 has grade 0 and reads B, slots 1
  // and 3 have grade 1 and read A, slot 2 has grade 2 and reads S. The two A slots must share one
  // colour.
  const auto& t = rows[1]->entries.texts;
  EXPECT_EQ(t[0]->text, "<color=#876F6F>热情[B级]</color>");
  EXPECT_EQ(t[1]->text, "<color=#2F8BD2>专注[A级]</color>");
  EXPECT_EQ(t[2]->text, "<color=#B93434>敏捷[S级]</color>");
  EXPECT_EQ(t[3]->text, "<color=#2F8BD2>亲和[A级]</color>");
}

TEST_F(TrainingScreenTest, TrainingCostsTwoDiamondsDrawsEveryEntryAndRedrawsThePopupAndItsRow) {
  Start();
  Set(1, 6, 0);
  CultivatePopup* popup = OpenOn(1);
  // This pointer is used again after the training. That works because training redraws the
  // existing row instead of rebuilding the list.
  CultivateDetail* row = popup->Rows().at(0);
  // One diamond is one less than the price, which drives the refusal: the diamond offer opens, and
  // neither the balance nor the record may change.
  SetDiamonds(1);
  CultivateSubPopup* sub = Train(row);
  EXPECT_EQ(sub->needDiamondText->text, "2");
  EXPECT_EQ(sub->needDiamondText->color, (eng::Color{1, 0, 0, 1})) << "red while short";
  EXPECT_FALSE(Active(sub->entryArea));
  EXPECT_TRUE(Active(sub->cultivateBtnArea));
  EXPECT_TRUE(Active(sub->cultivateFullLevelBtn));
  ASSERT_TRUE(sub->cultivateBtn->Press());
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::DiamondGainPopup); }));
  EXPECT_EQ(Res().diamondNum, 1);
  EXPECT_EQ(Employee(1)->cultivateStatus, 0);
  EXPECT_TRUE(Employee(1)->entryList.empty());
  EXPECT_FALSE(Active(sub->entryArea));
  // The offer is closed so that the second attempt starts from the training popup again.
  game::UISystem::Instance().ClosePanel(PanelType::DiamondGainPopup);

  SetDiamonds(2);
  // Redraws the popup from the same record with the new balance. Having exactly the price is
  // enough: 2 against 2 turns the text black.
  sub->UpdateShow(sub->EmployeeDetailData);
  EXPECT_EQ(sub->needDiamondText->color, (eng::Color{0, 0, 0, 1}));
  ASSERT_TRUE(sub->cultivateBtn->Press());
  Seconds(0.5f);
  EXPECT_EQ(Res().diamondNum, 0);
  ASSERT_EQ(Employee(1)->entryList.size(), 4u);
  // Which grades are drawn is not fixed here, so the status may be mixed or all S and the test
  // asks just that it has left 0.
  EXPECT_NE(Employee(1)->cultivateStatus, 0);
  EXPECT_TRUE(Active(sub->entryArea));
  EXPECT_TRUE(Shown(PanelType::CultivateSubPopup)) << "the popup stays open";
  EXPECT_TRUE(Active(row->entryArea)) << "the row shows the new grades";
  // Since the grades are not known in advance, the popup's text is compared with the row's and
  // then searched for the grade letter held in the record. A screen showing old grades would fail
  // one of the two.
  for (size_t i = 0; i < 4; ++i) {
    const auto& entry = Employee(1)->entryList[i];
    EXPECT_EQ(sub->entries.texts[i]->text, row->entries.texts[i]->text);
    EXPECT_NE(sub->entries.texts[i]->text.find(game::EmployeeSystem::GetEntryLevel(entry.entryLevel)), std::string::npos);
  }
  // The training spent both diamonds, so 0 against a price of 2 is red again, this time without a
  // call to UpdateShow from the test.
  EXPECT_EQ(sub->needDiamondText->color, (eng::Color{1, 0, 0, 1}));
}

TEST_F(TrainingScreenTest, AllSForAnAdSwitchesThePopupAtOnceAndTheRowKeepsItsPlace) {
  Start();
  Set(1, 6, 0);
  Set(2, 6, 1);
  CultivatePopup* popup = OpenOn(1);
  ASSERT_EQ(RowIds(popup), (std::vector<std::string>{"1001", "1002"}));
  CultivateDetail* row = popup->Rows().at(0);
  CultivateSubPopup* sub = Train(row);
  // Checked before the ad so that the later check for a hidden tip proves a change.
  ASSERT_TRUE(Active(sub->tip));
  // The built-in provider rewards at once.
  ASSERT_TRUE(sub->cultivateFullLevelBtn->Press());
  EXPECT_EQ(Employee(1)->cultivateStatus, 2);
  ASSERT_EQ(Employee(1)->entryList.size(), 4u);
  for (const auto& e : Employee(1)->entryList) EXPECT_EQ(e.entryLevel, 2);
  // Read straight after the press with no time passed, so the popup must switch within the reward
  // callback itself.
  EXPECT_TRUE(Active(sub->ssssImage));
  EXPECT_FALSE(Active(sub->cultivateBtnArea));
  EXPECT_FALSE(Active(sub->cultivateFullLevelBtn));
  EXPECT_FALSE(Active(sub->tip));
  Seconds(0.3f);
  EXPECT_FALSE(Active(row->cultivateBtn));
  EXPECT_TRUE(Active(row->ssssImage));
  // A fresh list would put 1001, now all S, behind 1002. The open list keeps the old order so that
  // the row does not jump away from the player.
  EXPECT_EQ(RowIds(popup), (std::vector<std::string>{"1001", "1002"})) << "no reordering while open";
}

TEST_F(TrainingScreenTest, AFailedAdTipsAboveTheButtonAndLeavesTheRecord) {
  Start();
  Set(1, 6, 1);
  // A copy, not a reference: the comparison at the end would otherwise read the same list twice
  // and could not fail.
  const auto before = Employee(1)->entryList;
  CultivateSubPopup* sub = Train(OpenOn(1)->Rows().at(0));
  // Takes the place of the provider that rewards at once. It has to be in place before the press,
  // as the ad is requested from inside it.
  game::AdSystem::Instance()._ad = std::make_unique<FailingAd>();
  // Without this the message read below could be left over from an earlier tip.
  ClearTip();
  ASSERT_TRUE(sub->cultivateFullLevelBtn->Press());
  EXPECT_EQ(LastTip(), "未看完广告");
  // The tip's position is derived from the button's: the same x, and y two units higher.
  const eng::Vec3 at = sub->cultivateFullLevelBtn->transform()->position();
  const eng::Vec3 tip = game::CommonManager::Instance().tipsParam->position;
  EXPECT_FLOAT_EQ(tip.x, at.x);
  EXPECT_FLOAT_EQ(tip.y, at.y + 2);
  EXPECT_EQ(Employee(1)->cultivateStatus, 1);
  ASSERT_EQ(Employee(1)->entryList.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Employee(1)->entryList[i].entryLevel, before[i].entryLevel);
}

TEST_F(TrainingScreenTest, AnEntryTapShowsItsGainOneUnitAboveAndAnEntryWithoutAGradeRepeatsTheLastTip) {
  Start();
  Set(1, 6, 1);
  CultivateDetail* row = OpenOn(1)->Rows().at(0);
  struct Case {
    size_t slot;
    const char* message;
  };
  // B 1 %, A 2 %, S 4 %.
  for (const Case c : {Case{0, "过闸速度+1%"}, Case{1, "过闸速度+2%"}, Case{2, "过闸速度+4%"}}) {
    SCOPED_TRACE(c.message);
    ASSERT_TRUE(row->entries.buttons[c.slot]->Press());
    ASSERT_TRUE(RunUntil([] { return Shown(PanelType::EntryTipPopup); }));
    Seconds(0.3f);  // the tip's pop-in scales it around its centre
    auto* tip = Panel<EntryTipPopup>(PanelType::EntryTipPopup);
    EXPECT_EQ(tip->text->text, c.message);
    // The employee service's own parameter, not the settings bubble's.
    EXPECT_EQ(game::EmployeeSystem::Instance().tipsPanelParam->message, c.message);
    EXPECT_NE(game::CommonManager::Instance().tipsPanelParam->message, c.message);
    const eng::Vec3 at = row->entries.buttons[c.slot]->transform()->position();
    EXPECT_FLOAT_EQ(tip->bg->position().x, at.x);
    EXPECT_FLOAT_EQ(tip->bg->position().y, at.y + 1);
  }
  // A record without that entry shows the previous message again.
  Employee(1)->entryList.pop_back();
  ASSERT_TRUE(row->entries.buttons[3]->Press());
  Frames(2);
  EXPECT_EQ(Panel<EntryTipPopup>(PanelType::EntryTipPopup)->text->text, "过闸速度+4%");
  ASSERT_TRUE(Panel<EntryTipPopup>(PanelType::EntryTipPopup)->closeBtn->Press());
  EXPECT_FALSE(Shown(PanelType::EntryTipPopup));
}

TEST_F(TrainingScreenTest, BothWaysOfTrainingRedrawBetweenTheUploadEventAndTheMissionEvent) {
  Start();
  struct Case {
    const char* what;
    bool byAd;
  };
  // Both ways start from an untrained employee with two diamonds. Set wipes what the previous
  // round drew, so the entries are hidden again when the popup opens.
  for (const Case c : {Case{"diamonds", false}, Case{"ad", true}}) {
    SCOPED_TRACE(c.what);
    Set(1, 6, 0);
    SetDiamonds(2);
    CultivatePopup* popup = OpenOn(1);
    CultivateDetail* row = popup->Rows().at(0);
    CultivateSubPopup* sub = Train(row);
    ASSERT_FALSE(Active(sub->entryArea));
    // What the popup shows when each event arrives.
    std::vector<std::string> seen;
    auto& bus = game::EventService::Instance();
    // The handler looks at the popup while the event is being raised. A check after the press
    // would see just the final state and could not tell which came first, the redraw or the event.
    auto upload = bus.Subscribe(game::Events::onEmployeeInfoChange, this, "order", [&](int32_t) {
      seen.push_back(std::string("onEmployeeInfoChange entries ") + (Active(sub->entryArea) ? "shown" : "hidden"));
    });
    auto mission = bus.Subscribe(game::Events::mOnEmployeeChange, this, "order", [&] {
      seen.push_back(std::string("mOnEmployeeChange entries ") + (Active(sub->entryArea) ? "shown" : "hidden"));
    });
    ASSERT_TRUE((c.byAd ? sub->cultivateFullLevelBtn : sub->cultivateBtn)->Press());
    // Comparing the whole list also proves that both events come exactly once for a training.
    // Moving the redraw before the first event or after the second changes one of the strings.
    EXPECT_EQ(seen, (std::vector<std::string>{"onEmployeeInfoChange entries hidden", "mOnEmployeeChange entries shown"}));
    // The training popup is closed before the list under it, and the wait lets both go before the
    // next round opens them again.
    sub->OnCloseButtonBeClick();
    popup->OnCloseButtonBeClick();
    Seconds(0.5f);
  }
}

TEST_F(TrainingScreenTest, TheTabsAloneRebuildForTheTablesMapsWithTheCurrentMapSelected) {
  Start();
  Set(1, 6, 0);
  CultivatePopup* popup = OpenOn(1);
  const size_t rows = popup->Rows().size();
  // The popup was opened for map 1, so a selected tab 2 shows that the selection is taken from the
  // manager when the tabs are built.
  game::MainManager::Instance().currentMapIndex = 2;
  Map(2)->isUnlock = true;
  // One map more than the table has rows: it gets no tab.
  Player().mapDatas.push_back(std::make_shared<game::MapData>(*Map(1)));
  // The tabs are rebuilt without SetData, and the returned task is polled until it is done before
  // any child is counted.
  auto task = popup->SetMapData(4);
  ASSERT_TRUE(RunUntil([&] { return task.IsDone(); }));
  Seconds(0.3f);  // the tabs' art arrives after them
  const size_t tableMaps = game::ConfigService::Instance().mapConfig->GetDataList().size();
  ASSERT_EQ(static_cast<size_t>(popup->mapContent->transform()->childCount()), tableMaps);
  for (int i = 0; i < popup->mapContent->transform()->childCount(); ++i) {
    // Tabs stand in map order: child 0 belongs to map 1, child 1 to map 2. The selection is read
    // from the art's path, and only map 2 may have the selected picture.
    auto* tab = popup->mapContent->transform()->GetChild(i)->gameObject()->GetComponent<game::SceneTab>();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->mapIndex, i + 1);
    const bool selected = tab->buttonImage->spritePath().find("SceneSelected") != std::string::npos;
    EXPECT_EQ(selected, tab->mapIndex == 2) << tab->mapIndex;
  }
  EXPECT_EQ(popup->Rows().size(), rows) << "the rows stay";
}
