#pragma once
// Every screen and popup: created from its template on first open, then shown and hidden, never destroyed.
#include <functional>
#include <memory>

#include "app/panel_type.h"
#include "engine/registry.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

// Arguments of an open; screens that take arguments use a subclass.
class PanelParameter {
 public:
  virtual ~PanelParameter() = default;
  PanelType panelType = PanelType::TipsPanel;  // written by every OpenPanel
};
using PanelParameterPtr = std::shared_ptr<PanelParameter>;

// Arguments of a waiting mask (the login, exit and frame-rate masks).
class MaskPopupParameter : public PanelParameter {
 public:
  std::function<void()> beClickAction;  // run on a tap, then the mask hides; may be empty
  bool needShowWaitImage = false;
  float showTime = 0;  // seconds; 0 leaves the mask's countdown as it was
};

class BasePanel : public eng::Component {
 public:
  eng::CanvasGroup* canvasGroup = nullptr;
  bool isShow = false;

  virtual void OnInit() { Init(); }
  // The set-up the panel framework awaits before the first showing: OnInit, or for a screen whose
  // set-up loads what its first showing needs, that set-up to its end.
  virtual eng::Task<void> OnInitAwaited();
  virtual void OnShowComplete();
  virtual void ShowPanel(const PanelParameterPtr& param) { Show(param); }
  virtual void HidePanel() { Hide(); }

  void Init();
  void Show(const PanelParameterPtr& param);
  void Hide();
};

// The panel class of a screen that has no behaviour of its own: it shows and hides.
class PlainPanel : public BasePanel {
 public:
  explicit PlainPanel(std::string typeName) : type_name_(std::move(typeName)) {}
  const char* TypeName() const override { return type_name_.c_str(); }

 private:
  std::string type_name_;
};

}  // namespace game
