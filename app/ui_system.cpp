/*
 * Opening a panel builds it from its template once, caches it by type and from then on only shows
 * or hides it. InitSystem has to run first, since it fills the template paths and finds the canvas
 * that panels are parented to. OpenPanel is a coroutine that leaves a promise in loading_ during a
 * first open, so overlapping opens of that type can wait on it. Cached references turn empty when
 * a panel's object is destroyed, and the next open then builds a new one.
 */
#include "app/ui_system.h"

#include <algorithm>
#include <stdexcept>

#include "app/asset_service.h"
#include "engine/log.h"
#include "engine/template.h"

namespace game {

void UISystem::InitSystem() {
  panelDic.clear();
  panelPrefabsPathDic.clear();
  // Relies on the panel types being numbered from 0 without gaps.
  for (int i = 0; i < kPanelTypeCount; ++i) {
    auto t = static_cast<PanelType>(i);
    panelPrefabsPathDic[t] = PanelPrefabPath(t);
  }
  using P = PanelType;
  ignorePanelList = {P::TipsPanel,    P::MaskPopup,      P::LoginPanel,    P::MainPanel,      P::LevelPopup,
                     P::GateCrossPopup, P::ReconnectionPopup, P::NoticePopup, P::GuideMaskPopup, P::FPSMaskPopup,
                     P::GameOverPopup, P::LoginMaskPopup, P::TipMaskPopup,  P::ExitMaskPopup};
  canvasObject = eng::GameObject::FindAny("GameController/Canvas");
}

bool UISystem::IsIgnored(PanelType type) const {
  return std::find(ignorePanelList.begin(), ignorePanelList.end(), type) != ignorePanelList.end();
}

BasePanel* UISystem::CachedShown(PanelType type) const {
  auto it = panelDic.find(type);
  if (it == panelDic.end() || !it->second) return nullptr;
  return it->second->isShow ? it->second.get() : nullptr;
}

BasePanel* UISystem::GetDicPanel(PanelType type) const {
  auto it = panelDic.find(type);
  if (it == panelDic.end()) throw std::out_of_range(std::string("panel never opened: ") + PanelName(type));
  return it->second.get();
}

eng::Task<void> UISystem::OpenPanel(PanelType type, PanelParameterPtr param) {
  if (!param) param = std::make_shared<PanelParameter>();
  param->panelType = type;
  // An open that overlaps a first open still loading its template waits for it and then shows the
  // one panel, instead of building a second, orphaned one.
  if (auto it = loading_.find(type); it != loading_.end()) {
    // The opener erases the map entry when it finishes; this copy keeps the promise alive through
    // the wait.
    auto pending = it->second;
    co_await pending->Wait();
  }
  // Looked up only after the wait: if the other open failed before caching a panel, this one goes
  // on to load it itself.
  if (auto it = panelDic.find(type); it != panelDic.end() && it->second) {
    it->second->ShowPanel(param);
    co_return;
  }
  auto done = std::make_shared<eng::Promise<void>>();
  // Registered before the first suspension, so no overlapping open can miss it.
  loading_[type] = done;
  try {
    auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(panelPrefabsPathDic.at(type));
    if (!prefab) throw std::runtime_error("panel template not found: " + panelPrefabsPathDic.at(type));
    if (!canvasTransform()) throw std::runtime_error("no GameController/Canvas for panels");
    eng::GameObject* go = eng::Instantiate(*prefab, canvasTransform());
    go->transform()->SetLocalScale({1, 1, 1});
    go->transform()->SetLocalPosition({0, 0, 0});
    BasePanel* panel = go->GetComponent<BasePanel>();
    if (!panel) {
      // Without this the rejected object would stay on the canvas with nothing in the cache
      // pointing to it.
      eng::Object::Destroy(go);
      throw std::runtime_error(std::string("template has no panel class: ") + panelPrefabsPathDic.at(type));
    }
    // Cached before the set-up is awaited, so lookups by type already find the panel while it
    // runs.
    panelDic[type] = panel;
    // The object may be destroyed during the wait, which the raw pointer cannot show.
    eng::Ref<BasePanel> alive(panel);
    // An open that comes while the set-up runs waits for it, then shows the set-up panel.
    co_await panel->OnInitAwaited();
    loading_.erase(type);
    done->SetResult();
    if (!alive) co_return;
    panel->ShowPanel(param);
  } catch (...) {
    // Waiters are released on failure too, without the error, which goes to this caller alone.
    loading_.erase(type);
    done->SetResult();
    throw;
  }
}

void UISystem::OpenPanelDetached(PanelType type, PanelParameterPtr param) {
  eng::FireAndForget(OpenPanel(type, std::move(param)), std::string("OpenPanel ") + PanelName(type));
}

// The panel stays cached for the next open. While its template is still loading there is nothing
// to hide, so that open still shows it.
void UISystem::ClosePanel(PanelType type) {
  auto it = panelDic.find(type);
  if (it == panelDic.end() || !it->second) return;
  it->second->HidePanel();
}

std::vector<BasePanel*> UISystem::ShownPanels() const {
  std::vector<BasePanel*> out;
  for (auto& [t, p] : panelDic)
    if (p && p->isShow) out.push_back(p.get());
  // Higher sibling indexes come first: 2, 5, 3 gives 5, 3, 2. The order means something only among
  // panels under the same parent.
  std::sort(out.begin(), out.end(), [](BasePanel* a, BasePanel* b) {
    return a->transform()->GetSiblingIndex() > b->transform()->GetSiblingIndex();
  });
  return out;
}

}  // namespace game
