#include "net/login_system.h"

#include "app/player_prefs.h"
#include "net/net_system.h"

namespace game {

ApiResponse LocalLoginSystem::Login() {
  NetSystem::Instance().SendLogin(PlayerPrefs::Instance().DeviceIdentifier(), 0, "", "", 0);
  return ApiResponse::Success();
}

void LoginSystem::InitSystem() {
  initialised = true;
  loginSystem = std::make_unique<LocalLoginSystem>();
}

ApiResponse LoginSystem::Login() {
  // No provider gives no answer: the caller shows it as a failed request.
  if (!loginSystem) return ApiResponse::Failed("1", kNoAnswer);
  return loginSystem->Login();
}

}  // namespace game
