#pragma once
// The settings screen (music and sound switches, the player id and its copy) and the two text
// screens it opens, the user agreement and the privacy policy.
#include <memory>

#include "app/base_panel.h"
#include "app/common_manager.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

class SettingPopup : public BasePanel {
 public:
  ENG_COMPONENT(SettingPopup)
  // The sound switch waits this long after its click before the effects go off, so the click is heard.
  static constexpr float kCloseSoundDelay = 0.15f;
  static constexpr const char* kCopiedTip = "复制成功";

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void UpdateShow();

  void OnMusicOpenBtnClick();
  void OnMusicCloseBtnClick();
  void OnSoundOpenBtnClick();
  void OnSoundCloseBtnClick();
  void OnCopyBtnClick();
  void OnUserAgreementBtnClick();
  void OnPrivacyPolicyBtnClick();
  void OnCloseBtnClick();
  // Run by the delayed invocation of that name.
  void CloseSoundInvoke();
  void ShowTips(const std::string& message, eng::Vec3 position);

  eng::Button* musicOpenButton = nullptr;
  eng::Button* musicCloseButton = nullptr;
  eng::Button* soundOpenButton = nullptr;
  eng::Button* soundCloseButton = nullptr;
  eng::Text* userIdText = nullptr;
  eng::Button* copyButton = nullptr;
  eng::Button* userAgreementBtn = nullptr;
  eng::Button* privacyPolicyBtn = nullptr;
  eng::Button* closeBtn = nullptr;
  std::shared_ptr<TipsPanelParam> tipsPanelParam = std::make_shared<TipsPanelParam>();

 private:
  eng::Task<void> MusicSwitch(bool on);
  eng::Task<void> SoundOpen();
  eng::Task<void> SoundClose();
  eng::Task<void> Copy();
  eng::Task<void> OpenAfterClick(PanelType type);
};

// A scrolled text screen: shown from its top each time.
class TextScrollPopup : public BasePanel {
 public:
  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void OnCloseButtonBeClick();

  eng::RectTransform* content = nullptr;
  eng::Button* closeButton = nullptr;
};

class AgreementPopup : public TextScrollPopup {
 public:
  ENG_COMPONENT(AgreementPopup)
};

class PrivacyPopup : public TextScrollPopup {
 public:
  ENG_COMPONENT(PrivacyPopup)
};

void RegisterSettingComponents();

}  // namespace game
