#include "ui/tips.h"

#include "app/asset_service.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "engine/log.h"

namespace game {

void TipsPanel::ShowPanel(const PanelParameterPtr& param) {
  Show(param);
  auto tips = std::dynamic_pointer_cast<TipsParam>(param);
  if (!tips) return;
  // The argument object is shared by every tip: take its values now, before any wait.
  eng::FireAndForget(SpawnTip(tips->message, tips->position), "TipsPanel.ShowPanel");
}

eng::Task<void> TipsPanel::SpawnTip(std::string message, eng::Vec3 position) {
  eng::Ref<TipsPanel> self(this);
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(kTipTextPath);
  if (!self || !prefab) co_return;
  eng::GameObject* go = PoolService::Instance().Spawn(prefab, {}, 0, transform());
  if (auto* tip = go ? go->GetComponent<TipText>() : nullptr) tip->StartTip(message, position);
}

void TipText::StartTip(const std::string& message, eng::Vec3 position) {
  transform()->SetLocalPosition(position);
  if (eng::Transform* t = transform()->Find("Text"))
    if (auto* label = t->gameObject()->GetComponent<eng::Text>()) label->text = message;
  target_ = {position.x, position.y + 140.0f, 0};
  running_ = true;
}

void TipText::Update() {
  if (!running_) return;
  eng::Vec3 p = transform()->localPosition();
  eng::Vec3 d = target_ - p;
  const float dist = d.Length();
  if (dist <= 3.5f) {
    p = target_;
  } else {
    p = p + d * (3.5f / dist);
  }
  transform()->SetLocalPosition(p);
  if (eng::Vec3::Distance(p, target_) <= 1.0f) {
    running_ = false;
    if (eng::Transform* t = transform()->Find("Text"))
      if (auto* label = t->gameObject()->GetComponent<eng::Text>()) label->text.clear();
    PoolService::Instance().Despawn(gameObject());
  }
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
  if (!tips) return;
  if (text) text->text = tips->message;
  if (!bg) return;
  auto& ui = UISystem::Instance();
  if (ui.panelDic.count(PanelType::MainPanel) == 0 || !ui.GetDicPanel(PanelType::MainPanel)) {
    eng::Log::Warning("tip bubble shown before the main screen: it keeps its x");
    bg->transform()->SetPosition({bg->transform()->position().x, tips->position.y, tips->position.z});
    return;
  }
  const float x = ui.GetDicPanel(PanelType::MainPanel)->transform()->position().x;
  bg->transform()->SetPosition({x, tips->position.y, tips->position.z});
}

void SettingTipPopup::OnCloseBtnBeClick() { UISystem::Instance().ClosePanel(PanelType::SettingTipPopup); }

void RegisterTipComponents() {
  eng::ComponentRegistry::Register<TipsPanel>("TipsPanel");
  eng::ComponentRegistry::Register<TipText>("TipText");
  eng::ComponentRegistry::Register<SettingTipPopup>("SettingTipPopup");
}

}  // namespace game
