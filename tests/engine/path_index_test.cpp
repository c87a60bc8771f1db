// Siblings of one name told apart by an index in a path, in every lookup that reads paths.
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace eng;

namespace {

class PathIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    ResetEngine();
    root = GameObject::Create("List");
    for (int i = 0; i < 3; ++i) {
      GameObject* row = GameObject::Create("Row", root->transform());
      rows.push_back(row);
      buttons.push_back(GameObject::Create("Btn", row->transform()));
    }
    odd = GameObject::Create("Row[7]", root->transform());  // a name that looks indexed
    single = GameObject::Create("Title", root->transform());
  }
  void TearDown() override { ResetEngine(); }

  GameObject* root = nullptr;
  std::vector<GameObject*> rows, buttons;
  GameObject* odd = nullptr;
  GameObject* single = nullptr;
};

TEST_F(PathIndexTest, AnIndexPicksTheSiblingFromZeroAndBadOnesFindNothing) {
  // want: "row N", "btn N", "odd", "title" or "" for nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"Row", "row 0"},      {"Row[0]", "row 0"}, {"Row[2]", "row 2"},   {"Row[1]/Btn", "btn 1"},
      {"Row/Btn", "btn 0"},  {"Row[3]", ""},      {"Row[-1]", ""},       {"Row[]", ""},
      {"Row[1x]", ""},       {"Row[99999999999999999999999]", ""},      {"Row[7]", "odd"},
      {"Title[0]", "title"}, {"Title[1]", ""},    {"[0]", ""},
  };
  for (const auto& [path, what] : cases) {
    SCOPED_TRACE(path);
    const std::string w = what;
    GameObject* want = w.empty()            ? nullptr
                       : w == "odd"         ? odd
                       : w == "title"       ? single
                       : w.rfind("row", 0) == 0 ? rows[static_cast<size_t>(w.back() - '0')]
                                              : buttons[static_cast<size_t>(w.back() - '0')];
    Transform* t = root->transform()->Find(path);
    EXPECT_EQ(t ? t->gameObject() : nullptr, want);
    // The global lookups read the same paths from the root.
    EXPECT_EQ(GameObject::FindAny(std::string("List/") + path), want);
  }
}

TEST_F(PathIndexTest, IndexedPathsNameRepeatsOnlyAndResolveBack) {
  EXPECT_EQ(buttons[2]->transform()->IndexedPath(), "List/Row[2]/Btn");
  EXPECT_EQ(single->transform()->IndexedPath(), "List/Title");
  EXPECT_EQ(odd->transform()->IndexedName(), "Row[7]");
  for (GameObject* go : buttons) EXPECT_EQ(GameObject::Find(go->transform()->IndexedPath()), go);

  // Active-only lookup: a hidden first row does not hide the second one's button behind its name.
  rows[0]->SetActive(false);
  EXPECT_EQ(GameObject::Find("List/Row/Btn"), nullptr) << "the plain path still means the first row";
  EXPECT_EQ(GameObject::Find("List/Row[1]/Btn"), buttons[1]);

  // Indexes count the siblings still in the scene, in sibling order.
  rows[2]->transform()->SetAsFirstSibling();
  EXPECT_EQ(GameObject::FindAny("List/Row[0]"), rows[2]);
  EXPECT_EQ(rows[1]->transform()->IndexedName(), "Row[2]");
  Object::Destroy(rows[2]);
  EXPECT_EQ(GameObject::FindAny("List/Row[0]"), rows[0]);
  EXPECT_EQ(rows[1]->transform()->IndexedName(), "Row[1]");

  // Roots of one name are indexed as well.
  GameObject* second = GameObject::Create("List");
  GameObject* child = GameObject::Create("Only", second->transform());
  EXPECT_EQ(child->transform()->IndexedPath(), "List[1]/Only");
  EXPECT_EQ(GameObject::Find("List[1]/Only"), child);
  EXPECT_EQ(GameObject::Find("List/Only"), child) << "a plain root name tries every root of that name";
}

}  // namespace
