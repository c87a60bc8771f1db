// Broken copies of the shipped data through the console: each asset kind, broken in each way,
// either loads or stops the start-up with one line that names the file and what is wrong in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/host_run.h"

namespace {
namespace fs = std::filesystem;
using host_test::HostRun;
using nlohmann::json;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(l);
  return out;
}

// A field of the wrong type where the kind's reader looks for a number.
std::string WrongFieldType(const std::string& file, const std::string& text) {
  json j = json::parse(text);
  if (file == "Scenes/Start.json") {
    j["roots"][0]["position"] = {"left", 0};
  } else if (file == "ProjectSettings.json") {
    j["time"]["fixedTimestep"] = "fast";
  } else if (file.ends_with("art.json")) {
    j.begin().value()["width"] = "wide";
  } else if (file.ends_with("audio.json")) {
    j.begin().value()["length"] = "long";
  } else {
    json& at = j.contains("children") && !j["children"].empty() ? j["children"][0] : j;
    at["position"] = {"left", 0};
  }
  return j.dump(1);
}

// A valid document nested far deeper than any shipped file.
std::string DeeplyNested(const std::string& text) {
  const size_t brace = text.find('{');
  const int depth = 100000;
  return text.substr(0, brace + 1) + "\"deep\": " + std::string(depth, '[') + std::string(depth, ']') + ", " +
         text.substr(brace + 1);
}

struct Way {
  const char* name;
  // The broken text; nothing to delete the file.
  std::function<std::optional<std::string>(const std::string& file, const std::string& text)> make;
  const char* says;  // part of the one line for a file that stops the start-up
};

const Way kWays[] = {
    {"truncated", [](const std::string&, const std::string& t) { return t.substr(0, t.size() / 2); }, "malformed JSON"},
    {"empty", [](const std::string&, const std::string&) { return std::string(); }, "empty"},
    {"wrong_type", [](const std::string&, const std::string&) { return std::string("[1, 2, 3]"); }, "expected"},
    {"too_deep", [](const std::string&, const std::string& t) { return DeeplyNested(t); }, "nested deeper than"},
    {"field_type", WrongFieldType, ""},
    {"deleted", [](const std::string&, const std::string&) { return std::optional<std::string>(); }, "not found"},
};

struct Kind {
  const char* name;
  const char* file;        // below the asset folder
  const char* fieldError;  // what the one line says for the wrong field type ("" when it only warns)
};

const Kind kKinds[] = {
    {"scene", "Scenes/Start.json", "/roots/0: position[0] is not a number"},
    {"loading_screen", "Resources/LoadingPanel.prefab", "/children/0: position[0]"},
    {"login_screen", "Assets/HotUpdate/Prefabs/Panel/LoginPanel/LoginPanel.prefab", "/children/0: position[0]"},
    {"main_screen", "Assets/HotUpdate/Prefabs/Panel/MainPanel/MainPanel.prefab", "/children/0: position[0]"},
    {"map", "Assets/HotUpdate/Prefabs/Scene01/MapOne.prefab", "/children/0: position[0]"},
    {"tourist", "Assets/HotUpdate/Prefabs/Tourist/NormalTourist/NormalTourist.prefab", "prefab: position[0]"},
    {"guide_mask", "Assets/HotUpdate/Prefabs/Popup/GuidPopups/GuideMaskPopup.prefab", "prefab: position[0]"},
    {"settings", "ProjectSettings.json", ""},
    {"art_manifest", "Assets/HotUpdate/art.json", "width: expected a number"},
    {"audio_manifest", "Assets/HotUpdate/audio.json", "length: expected a number"},
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }
void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

// One copy of the shipped assets for the whole suite; each case breaks one file and puts it back.
class BadAssetsTest : public ::testing::TestWithParam<std::tuple<Kind, Way>> {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("idlepark-bad-assets-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::copy(IDLEPARK_ASSET_DIR, root_, fs::copy_options::recursive);
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  // Runs the console with file replaced by text (deleted without one); the file is restored afterwards.
  static HostRun RunWith(const std::string& file, const std::optional<std::string>& text, const std::string& script,
                         std::vector<std::string> args = {}) {
    const fs::path p = root_ / file;
    const std::string original = ReadText(p);
    if (text)
      std::ofstream(p, std::ios::binary | std::ios::trunc) << *text;
    else
      fs::remove(p);
    args.insert(args.end(), {"--assets", root_.string()});
    HostRun r = host_test::RunHost(args, script);
    std::ofstream(p, std::ios::binary | std::ios::trunc) << original;
    return r;
  }
  static std::string Original(const std::string& file) { return ReadText(fs::path(IDLEPARK_ASSET_DIR) / file); }

  static fs::path root_;
};
fs::path BadAssetsTest::root_;

TEST_P(BadAssetsTest, StopsTheStartUpWithOneLineNamingTheFileOrLoads) {
  const auto& [kind, way] = GetParam();
  const std::string file = kind.file;
  const bool fieldWay = std::string(way.name) == "field_type";
  HostRun r = RunWith(file, way.make(file, Original(file)), "screens\n");

  if (fieldWay && !*kind.fieldError) {
    // A settings value of the wrong type is refused with a warning naming the key; the game goes on.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::any_of(r.log.begin(), r.log.end(),
                            [](const std::string& l) { return l.find("time.fixedTimestep") != std::string::npos; }));
    return;
  }
  EXPECT_EQ(r.code, 1) << r.out;
  const auto lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("start-up failed"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(fieldWay ? kind.fieldError : way.says), std::string::npos) << lines[0];
  // Said once: not again in the log.
  for (const std::string& l : r.log) EXPECT_EQ(l.find(file), std::string::npos) << l;
  EXPECT_TRUE(r.out.empty()) << "no command ran: " << r.out;
}

INSTANTIATE_TEST_SUITE_P(EveryKindEveryWay, BadAssetsTest,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kWays)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A component's own field of the wrong type, in a screen or a tourist the start-up needs, stops it
// too: those templates are built once before the login screen opens. The tourist's body is a
// template nested in the one the spawner loads.
TEST_F(BadAssetsTest, AComponentFieldOfTheWrongTypeInAStartUpTemplateStopsTheStartUp) {
  for (const char* file : {"Assets/HotUpdate/Prefabs/Panel/LoginPanel/LoginPanel.prefab",
                           "Assets/HotUpdate/Prefabs/Panel/MainPanel/MainPanel.prefab",
                           "Assets/HotUpdate/Prefabs/Popup/GuidPopups/GuideMaskPopup.prefab",
                           "Assets/HotUpdate/Prefabs/Tourist/NormalTourist.prefab"}) {
    SCOPED_TRACE(file);
    json j = json::parse(Original(file));
    j["components"].push_back({{"type", "Image"}, {"color", {1, "red", 0}}});
    const std::string at = "/components/" + std::to_string(j["components"].size() - 1);
    HostRun r = RunWith(file, j.dump(1), "screens\n");
    EXPECT_EQ(r.code, 1);
    const auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find(std::string(file) + ": " + at + ": color[1] is not a number"), std::string::npos)
        << lines[0];
    for (const std::string& l : r.log) EXPECT_EQ(l.find(file), std::string::npos) << l;
  }
}

// The goods a tourist may carry and the banknote icons that fly at each crossing are loaded during
// play, many times: a broken template is reported once with its path, and its users go on without.
TEST_F(BadAssetsTest, ATemplateLoadedDuringPlayIsReportedOnceAndItsUsersGoOn) {
  for (const std::string file : {"Assets/HotUpdate/Prefabs/Tourist/GoodsSkeletonAnimation.prefab",
                                 "Assets/HotUpdate/Prefabs/Popup/CommonPopup/PropFlyItem.prefab"}) {
    for (const Way& way : kWays) {
      if (std::string(way.name) == "deleted") continue;  // a missing template during play is not reported
      SCOPED_TRACE(file + " " + way.name);
      HostRun r = RunWith(file, way.make(file, Original(file)),
                          "tap GameController/Canvas/LoginPanel/StartGameButton\nadvance 45\nstatus\n");
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_TRUE(r.err.empty()) << r.err;
      const size_t walking = r.out.find("walking ");
      ASSERT_NE(walking, std::string::npos) << r.out;
      EXPECT_GT(std::stoi(r.out.substr(walking + 8)), 20) << "tourists keep arriving: " << r.out;
      const size_t crossings = r.out.find("crossings ");
      ASSERT_NE(crossings, std::string::npos) << r.out;
      EXPECT_GT(std::stoi(r.out.substr(crossings + 10)), 1) << "fees keep coming: " << r.out;
      const auto named = std::count_if(r.log.begin(), r.log.end(),
                                       [&](const std::string& l) { return l.find(file) != std::string::npos; });
      EXPECT_EQ(named, 1) << "the template is reported once";
      EXPECT_EQ(r.log.size(), 1u) << "and nothing else said for each use: " << r.log.back();
    }
  }
}

// A first-needed template that builds but whose root is not what its users take: the tourist
// wrapper without its nested template (or with a path that is not a text) spawned no one, silently.
TEST_F(BadAssetsTest, AStartUpTemplateWhoseRootCannotServeStopsTheStartUp) {
  const std::string file = "Assets/HotUpdate/Prefabs/Tourist/NormalTourist/NormalTourist.prefab";
  const struct {
    const char* what;
    std::function<void(json&)> edit;
    const char* says;
  } cases[] = {
      {"prefab key deleted", [](json& j) { j.erase("prefab"); }, "the root holds no tourist component"},
      {"prefab key a number", [](json& j) { j["prefab"] = 7; }, "prefab: expected a template path, found number"},
      {"prefab key an object", [](json& j) { j["prefab"] = json::object(); }, "prefab: expected a template path, found object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json j = json::parse(Original(file));
    c.edit(j);
    HostRun r = RunWith(file, j.dump(1), "screens\n");
    EXPECT_EQ(r.code, 1);
    const auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find(file + ": " + c.says), std::string::npos) << lines[0];
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

// The guide mask is preloaded at every entry: with it broken the start tap used to leave the game
// on the login screen. The start-up refuses it, with the tutorials on or off.
TEST_F(BadAssetsTest, ABrokenGuideMaskStopsTheStartUpWithTheTutorialsOnOrOff) {
  const std::string file = "Assets/HotUpdate/Prefabs/Popup/GuidPopups/GuideMaskPopup.prefab";
  for (const char* guide : {"1", "0"}) {
    SCOPED_TRACE(guide);
    HostRun r = RunWith(file, std::string("{\"name\": \"GuideMaskPopup\", \"components\": [{\"type\": \"Image\"}]}"),
                        "tap GameController/Canvas/LoginPanel/StartGameButton\nadvance 2\nstatus\n",
                        {"--open-guide", guide});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(file + ": the root holds no screen component"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

// Physics settings outside their ranges keep the defaults and the start-up goes on: a step of
// 1e-12 s used to loop for ever in the first frame.
TEST_F(BadAssetsTest, SettingsOutOfRangeAreRefusedByKeyAndTheGameRuns) {
  const std::string file = "ProjectSettings.json";
  HostRun r = RunWith(
      file, R"({"time": {"fixedTimestep": 1e-12}, "physics2d": {"velocityIterations": 1e8, "positionIterations": 3.5}})",
      "advance 1\nstatus\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("banknotes"), std::string::npos);
  for (const char* key : {"time.fixedTimestep", "physics2d.velocityIterations", "physics2d.positionIterations"})
    EXPECT_TRUE(std::any_of(r.log.begin(), r.log.end(), [&](const std::string& l) { return l.find(key) != std::string::npos; }))
        << key;
}

}  // namespace
