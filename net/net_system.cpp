#include "net/net_system.h"

#include "app/game_controller.h"
#include "economy/data_manager.h"
#include "engine/log.h"
#include "engine/time.h"
#include "net/my_socket_base.h"
#include "pb_cs_login.pb.h"

namespace game {

NetSystem::NetSystem() = default;
NetSystem::~NetSystem() = default;

void NetSystem::OnUpdate() {
  if (socketBase) socketBase->Update(eng::Time::deltaTime());
}

void NetSystem::SendLogin(const std::string& user, uint32_t platform, const std::string& code,
                          const std::string& anonymousCode, uint32_t isReconnect) {
  if (!socketBase) return;
  pb_cs_login::ReqLogin req;
  req.set_sdkid(pb_cs_login::Test);
  req.set_user(user);
  req.set_platform(platform);
  req.set_code(code);
  req.set_anonymouscode(anonymousCode);
  req.set_isreconnect(isReconnect);
  std::string body = req.SerializeAsString();
  socketBase->Send(100, {reinterpret_cast<const uint8_t*>(body.data()), body.size()});
}

std::string NetSystem::DefaultAvatarLink() {
  return std::string("https://") + kDefaultAvatarHost + "/cdn/quillongrove/files/DefaultAvatar.png";
}

void NetSystem::SendUpdateUserInfo() {
  if (!socketBase) return;
  const auto& pd = DataManager::Instance().playerData;
  pb_cs_account::ReqUpdatePlayerInfo req;
  req.set_username(std::to_string(pd ? pd->userId : 0));
  req.set_avatarlink(DefaultAvatarLink());
  std::string body = req.SerializeAsString();
  socketBase->Send(203, {reinterpret_cast<const uint8_t*>(body.data()), body.size()});
}

void NetSystem::FinishReceiveData() {
  loginFlag = true;
  ++finishCount;
  if (onFinishReceiveData) onFinishReceiveData();
}

void NetSystem::StartSendAll() {
  ++sendAllCount;
  if (GameController* gc = GameController::Instance()) gc->SendCall();
}

}  // namespace game
