#pragma once
// The login facade: the installed provider logs the player in; the one provider uses the
// device identifier kept in the save store.
#include <memory>
#include <string>

#include "app/singleton.h"

namespace game {

// The result of a login call.
struct ApiResponse {
  bool success = false;
  std::string code;
  std::string message;
  static ApiResponse Success() { return {true, "0", "登录成功"}; }
  static ApiResponse Failed(std::string code, std::string message) {
    return {false, std::move(code), std::move(message)};
  }
};

class ILoginInterface {
 public:
  virtual ~ILoginInterface() = default;
  virtual ApiResponse Login() = 0;
};

// Sends the login with the device identifier. It cannot fail here: whether the server answered
// shows later, by the session's flags.
class LocalLoginSystem : public ILoginInterface {
 public:
  ApiResponse Login() override;
};

class LoginSystem : public Singleton<LoginSystem> {
 public:
  static constexpr const char* kNoAnswer = "请求异常";
  void InitSystem();
  ApiResponse Login();
  bool initialised = false;
  std::unique_ptr<ILoginInterface> loginSystem;
};

}  // namespace game
