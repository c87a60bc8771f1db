#pragma once
// The panel manager: opens panels by type, keeps them, hides them.
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "app/base_panel.h"
#include "app/singleton.h"
#include "engine/task.h"

namespace game {

class UISystem : public Singleton<UISystem> {
 public:
  std::map<PanelType, std::string> panelPrefabsPathDic;
  std::vector<PanelType> ignorePanelList;
  eng::Ref<eng::GameObject> canvasObject;  // "GameController/Canvas"

  void InitSystem();
  eng::Transform* canvasTransform() const { return canvasObject ? canvasObject->transform() : nullptr; }

  // Creates the panel on its first open (one template load even for opens that overlap), then
  // shows it with the parameter (a base parameter when null).
  eng::Task<void> OpenPanel(PanelType type, PanelParameterPtr param = nullptr);
  // The same, for callers that do not wait: an error goes to the log.
  void OpenPanelDetached(PanelType type, PanelParameterPtr param = nullptr);
  void ClosePanel(PanelType type);
  // The cached panel (null when its object is gone); a type never opened is a caller error.
  BasePanel* GetDicPanel(PanelType type) const;
  // The one way to a created screen: the panel of the type as a T, or null when no UI system
  // exists, the type was never opened, its object is gone or it is not a T.
  template <class T = BasePanel>
  static T* Panel(PanelType type) {
    if (!Exists()) return nullptr;
    const auto& dic = Instance().panelDic;
    auto it = dic.find(type);
    if (it == dic.end()) return nullptr;
    if constexpr (std::is_same_v<T, BasePanel>)
      return it->second.get();
    else
      return dynamic_cast<T*>(it->second.get());
  }
  // Whether the type was ever opened: it stays so, hidden, even when its object is gone.
  static bool HasPanel(PanelType type) { return Exists() && Instance().panelDic.count(type) != 0; }
  // Caches a panel built without its template (test scenes that stand a screen in).
  void CachePanel(PanelType type, BasePanel* panel) { panelDic[type] = panel; }

  bool IsIgnored(PanelType type) const;
  // The cached panel when it exists and is shown, else null.
  BasePanel* CachedShown(PanelType type) const;
  // Shown panels, topmost first.
  std::vector<BasePanel*> ShownPanels() const;

 private:
  std::map<PanelType, eng::Ref<BasePanel>> panelDic;
  std::map<PanelType, std::shared_ptr<eng::Promise<void>>> loading_;
};

}  // namespace game
