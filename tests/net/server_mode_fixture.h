#pragma once
// The shipped tables and a new player in server mode (no tutorials), with the log captured, for
// the tests of what the session receives and sends; and the order of a server's download.
#include <cstdint>
#include <vector>

#include "app/game_setting.h"
#include "economy/economy_fixture.h"

namespace nettest {

// The download order the server keeps: 1402 before the per-map records, 104 last.
inline const std::vector<int32_t> kDownload = {220,  223,  310,  800,  1401, 1402, 1403, 1500, 1501, 1502, 1503,
                                               1504, 1505, 1506, 1507, 1520, 1521, 1522, 1523, 1600, 104};

class ServerModeTest : public econ_test::EconomyTest {
 protected:
  ServerModeTest() { captureLog_ = true; }
  void BeforeLoad() override {
    game::GameSetting::loginType = game::LoginType::deviceUID;
    game::GameSetting::openGuide = false;
  }
};

}  // namespace nettest
