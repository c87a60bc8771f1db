#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/singleton.h"

namespace game {

class MySocketBase;

// The session around the game-server connection. Start-up does not create the connection yet;
// `socketBase`, when set, is driven from the frame loop.
class NetSystem : public Singleton<NetSystem> {
 public:
  NetSystem();
  ~NetSystem();
  void InitSystem() { initialised = true; }
  void OnUpdate();
  // Sends the login (command 100) as the given user.
  void SendLogin(const std::string& user, uint32_t platform, const std::string& code,
                 const std::string& anonymousCode, uint32_t isReconnect);

  bool initialised = false;
  // The first state download has ended.
  bool loginFlag = false;
  // The server has answered a login since the connection last dropped.
  bool connectedFlag = false;
  std::unique_ptr<MySocketBase> socketBase;
};

}  // namespace game
