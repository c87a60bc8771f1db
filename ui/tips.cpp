/*
 * Floats short messages up the screen and shows a message bubble. For a floating tip, the panel
 * loads a prefab asynchronously, spawns a pooled copy under itself and hands it the text and start
 * point; the copy then moves itself frame by frame and despawns on arrival. The bubble is
 * separate: it is filled from its parameter and stays until its close button is clicked.
 */
#include "ui/tips.h"

#include "app/asset_service.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "engine/log.h"

namespace game {

void TipsPanel::ShowPanel(const PanelParameterPtr& param) {
  if (!param) return;
  Show(param);
  tipsParam = std::dynamic_pointer_cast<TipsParam>(param);
  if (!tipsParam) return;
  // The argument object may be shared by every tip: take its values now, before any wait.
  eng::FireAndForget(ShowTips(tipsParam->message, tipsParam->position), "TipsPanel.ShowPanel");
}

eng::Task<void> TipsPanel::ShowTips(std::string message, eng::Vec3 position) {
  // The panel may be destroyed during the load, so this reference is tested after the wait, before
  // transform() is used.
  eng::Ref<TipsPanel> self(this);
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(kTipTextPath);
  if (!self || !prefab) co_return;
  eng::GameObject* go = PoolService::Instance().Spawn(prefab, {}, 0, transform());
  if (auto* tip = go ? go->GetComponent<TipText>() : nullptr) tip->Show(message, position);
}

void TipText::Awake() {
  canWork = false;
  yDistance = 140;
  speed = 3.5f;
  textStr = Lookup<eng::Text>("Text");
}

void TipText::Show(const std::string& text, eng::Vec3 position) {
  transform()->SetLocalPosition(position);
  // The target z is 0, so a start with another z also drifts in depth and takes longer.
  targetPosition = {position.x, position.y + yDistance, 0};
  if (textStr) textStr->text = text;
  canWork = true;
}

void TipText::Update() {
  if (!canWork) return;
  eng::Vec3 p = transform()->localPosition();
  eng::Vec3 d = targetPosition - p;
  const float dist = d.Length();
  // Snapping on the last step prevents overshoot and a division by zero below. A rise of 140 at
  // 3.5 a frame takes about 40 frames.
  if (dist <= speed) {
    p = targetPosition;
  } else {
    p = p + d * (speed / dist);
  }
  transform()->SetLocalPosition(p);
  if (eng::Vec3::Distance(p, targetPosition) <= 1.0f) EndWork();
}

void TipText::EndWork() {
  canWork = false;
  if (textStr) textStr->text.clear();
  PoolService::Instance().Despawn(gameObject());
}

void SettingTipPopup::OnInit() {
  BasePanel::OnInit();
  if (eng::Transform* t = transform()->Find("Bg")) bg = t->gameObject();
  if (eng::Transform* t = transform()->Find("Bg/Text")) text = t->gameObject()->GetComponent<eng::Text>();
  if (eng::Transform* t = transform()->Find("CloseBtn"))
    if (auto* b = t->gameObject()->GetComponent<eng::Button>()) b->onClick.AddListener([this] { OnCloseBtnBeClick(); });
}

void SettingTipPopup::ShowPanel(const PanelParameterPtr& param) {
  Show(param);
  auto tips = std::dynamic_pointer_cast<TipsPanelParam>(param);
  // Without a TipsPanelParam the bubble still opens, keeping its previous text and place.
  if (!tips) return;
  if (text) text->text = tips->message;
  if (!bg) return;
  BasePanel* main = UISystem::Panel(PanelType::MainPanel);
  if (!main) {
    eng::Log::Warning("tip bubble shown before the main screen: it keeps its x");
    bg->transform()->SetPosition({bg->transform()->position().x, tips->position.y, tips->position.z});
    return;
  }
  // The x in the parameter is ignored; only its y and z are used, as world coordinates.
  const float x = main->transform()->position().x;
  bg->transform()->SetPosition({x, tips->position.y, tips->position.z});
}

void SettingTipPopup::OnCloseBtnBeClick() { UISystem::Instance().ClosePanel(PanelType::SettingTipPopup); }

void RegisterTipComponents() {
  eng::ComponentRegistry::Register<TipsPanel>("TipsPanel");
  eng::ComponentRegistry::Register<TipText>("TipText");
  eng::ComponentRegistry::Register<SettingTipPopup>("SettingTipPopup");
}

}  // namespace game
