/*
 * Scrolls one notice at a time across a banner, working directly on NoticeSystem's queue. The
 * notice on show stays at the front of the queue until its text has left the banner, and only then
 * is it popped and the next one set. Update drives the movement and hides the panel once the queue
 * is empty.
 */
#include "economy/notice_popup.h"

#include "economy/notice_system.h"
#include "engine/log.h"

namespace game {

void NoticePopup::OnInit() {
  BasePanel::OnInit();
  if (eng::Transform* t = transform()->Find("Background")) background = t->gameObject()->GetComponent<eng::Image>();
  if (eng::Transform* t = transform()->Find("Background/Text")) text = t->gameObject()->GetComponent<eng::Text>();
}

void NoticePopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  const auto& list = NoticeSystem::Instance().contentList;
  content = list.empty() ? std::string() : list.front();
  SetData(content);
}

void NoticePopup::SetData(const std::string& value) {
  if (value.empty()) {
    eng::Log::Error("公告内容为空");
    return;
  }
  if (text) text->text = value;
}

void NoticePopup::Update() {
  if (!NoticeSystem::Exists()) return;
  if (!NoticeSystem::Instance().contentList.empty()) {
    MoveContent();
  } else if (isShow) {
    HidePanel();
  }
}

eng::Rect NoticePopup::GetBounds(const eng::RectTransform* rt) {
  eng::Vec3 corners[4];
  rt->GetWorldCorners(corners);
  return {corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}

void NoticePopup::MoveContent() {
  if (!text || !background) return;
  const eng::RectTransform* textRect = text->rectTransform();
  const eng::RectTransform* bannerRect = background->rectTransform();
  if (!textRect || !bannerRect) return;
  text->transform()->Translate({-kStepPerFrame, 0, 0});
  const eng::Rect t = GetBounds(textRect);
  const eng::Rect b = GetBounds(bannerRect);
  // Waits until the text's right edge has passed the banner's left edge.
  if (t.xMax() >= b.xMin()) return;
  auto& list = NoticeSystem::Instance().contentList;
  // The queue must not be empty here; Update checks that before calling.
  list.pop_front();
  if (!list.empty()) {
    content = list.front();
    SetData(content);
  }
  // The next notice scrolls in from the banner's right edge.
  text->transform()->SetPosition(text->transform()->position() + eng::Vec3{b.xMax() - t.xMin(), 0, 0});
}

}  // namespace game
