/*
 * Tests how the pool service hands out, takes back and forgets instances of a template. Each test
 * starts from a reset game with one template built in memory. Instances go out through Spawn and
 * come back through Despawn, which parks them inactive under a node named after their template.
 * The last test adds spy components to see when an object is told of either step.
 */
#include <gtest/gtest.h>

#include "app/pool_service.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "host/startup/host_api.h"

using namespace eng;
using game::PoolService;

namespace {
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    game::ResetGameForTests();
    // The pools are expected below this object, as the path in the first test shows, so it exists
    // before the service is first used.
    GameObject::Create("GameController");
    tip = std::make_shared<Template>();
    tip->path = "Assets/HotUpdate/Prefabs/Panel/TipsPanel/TipText.prefab";
    tip->root = nlohmann::json::parse(R"({"name": "TipText", "children": [{"name": "Text"}]})");
  }
  void TearDown() override { game::ResetGameForTests(); }
  std::shared_ptr<Template> tip;
};
}  // namespace

TEST_F(PoolTest, ReusesInstancesInReturnOrderThenCreates) {
  auto& pools = PoolService::Instance();
  GameObject* a = pools.Spawn(tip);
  GameObject* b = pools.Spawn(tip);
  pools.Despawn(a);
  pools.Despawn(b);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform()->Path(), "GameController/ObjectPools/ObjectPoolTipText/TipText");
  // a went back before b, so it comes out first: a queue, not a stack. The third spawn finds
  // nothing waiting and has to create.
  EXPECT_EQ(pools.Spawn(tip), a);
  EXPECT_EQ(pools.Spawn(tip), b);
  GameObject* c = pools.Spawn(tip);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(pools.Spawn(nullptr), nullptr);
}

TEST_F(PoolTest, NewInstancesTakeWorldValuesReusedOnesLocal) {
  auto& pools = PoolService::Instance();
  GameObject* parent = GameObject::Create("Parent");
  parent->transform()->SetLocalPosition({10, 0, 0});
  GameObject* fresh = pools.Spawn(tip, {1, 2, 0}, 0, parent->transform());
  EXPECT_EQ(fresh->transform()->position(), Vec3(1, 2, 0));
  pools.Despawn(fresh);
  GameObject* reused = pools.Spawn(tip, {1, 2, 0}, 0, parent->transform());
  ASSERT_EQ(reused, fresh);
  // The parent sits at x = 10. A reused instance takes the given position as local, so 10 + 1 =
  // 11, while the fresh one ended at world x = 1.
  EXPECT_EQ(reused->transform()->position(), Vec3(11, 2, 0));
  EXPECT_EQ(reused->transform()->parent(), parent->transform());
}

TEST_F(PoolTest, DespawnIgnoresForeignAndRepeatedObjects) {
  auto& pools = PoolService::Instance();
  GameObject* a = pools.Spawn(tip);
  pools.Despawn(a);
  pools.Despawn(a);
  ASSERT_EQ(pools.pools().size(), 1u);
  // A second entry here would let two later spawns hand out the same object.
  EXPECT_EQ(pools.pools()[0]->waitingList.size(), 1u);
  GameObject* foreign = GameObject::Create("Foreign");
  pools.Despawn(foreign);
  pools.Despawn(nullptr);
  EXPECT_TRUE(foreign->activeSelf());
  EXPECT_EQ(foreign->transform()->parent(), nullptr);
}

TEST_F(PoolTest, ADestroyedPoolsRootIsForgottenAndTheServiceObjectIsRecreated) {
  auto& pools = PoolService::Instance();
  GameObject* a = pools.Spawn(tip);
  // Destroying the root drops the record of a, which is still handed out, and the next spawn has
  // to manage without the old root.
  Object::Destroy(pools.poolsParent());
  GameObject* b = pools.Spawn(tip);
  EXPECT_NE(b, nullptr);
  pools.Despawn(a);  // no longer known: left alone
  EXPECT_TRUE(a->activeSelf());

  GameObject* serviceObject = GameObject::Find("PoolService");
  ASSERT_NE(serviceObject, nullptr);
  Object::Destroy(serviceObject);
  EXPECT_FALSE(PoolService::Exists());
  PoolService::Instance();
  EXPECT_NE(GameObject::Find("PoolService"), nullptr);
}

namespace {
// Records what the pool tells it, and whether its object was active at that moment.
class PoolSpy final : public Component, public game::IPoolable {
 public:
  ENG_COMPONENT(PoolSpy)
  void OnSpawn() override { log.push_back(std::string("spawn ") + (gameObject()->activeSelf() ? "active" : "inactive")); }
  void OnDespawn() override { log.push_back(std::string("despawn ") + (gameObject()->activeSelf() ? "active" : "inactive")); }
  std::vector<std::string> log;
};
}  // namespace

TEST_F(PoolTest, SpawnAndDespawnAreToldToTheObjectsPoolableComponents) {
  auto& pools = PoolService::Instance();
  GameObject* a = pools.Spawn(tip);
  auto* spy = a->AddComponent<PoolSpy>();
  auto* childSpy = a->transform()->Find("Text")->gameObject()->AddComponent<PoolSpy>();
  pools.Despawn(a);
  pools.Despawn(a);  // back in the pool already: told nothing
  EXPECT_EQ(pools.Spawn(tip), a);
  pools.Despawn(a);
  // The spy joined after the first spawn, so the log starts with a despawn. Both calls see an
  // active object: OnDespawn runs before deactivation and OnSpawn after activation.
  EXPECT_EQ(spy->log, (std::vector<std::string>{"despawn active", "spawn active", "despawn active"}));
  EXPECT_TRUE(childSpy->log.empty()) << "only the object's own components are told";
}
