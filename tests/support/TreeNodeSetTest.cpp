/*
 * Feeds small XML texts through a resource manager rooted in a temporary folder and checks the
 * trees built from them: which nodes are kept, whether keys are integers or text, and how a leaf
 * differs from a session. The fixture installs the manager before each test and takes it away
 * afterwards; load() writes conf.xml into that folder and has it read back by its bare name. Trees
 * and values are reference counted, so a test releases what it obtained.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "ResourcesManager/ResourcesManagerNative.h"
#include "engine/StringObject.h"
#include "fixtures/TempDir.h"
#include "support/TreeNodeSet.h"

namespace {

class TreeNodeSetTest : public ::testing::Test {
protected:
  zortest::TempDir root;
  void SetUp() override {
    ResourcesManager::SetScheme(0);
    ResourcesManager::SetResourcesManager(ResourcesManagerNative::create(root.path().c_str()));
  }
  void TearDown() override { ResourcesManager::SetResourcesManager(nullptr); }
  // Overwrites the same conf.xml on each call. The caller owns the one reference it gets back;
  // text that does not parse gives null.
  CTreeNodeSet* load(const std::string& xml) {
    zortest::writeFile(root.file("conf.xml"), xml);
    return CTreeNodeSet::createWithConfigured("conf.xml");
  }
  static std::string text(eng::Object* o) {
    auto* s = dynamic_cast<eng::StringObject*>(o);
    return s ? s->getString() : "<none>";
  }
};

TEST_F(TreeNodeSetTest, IntegerKeysWhenProjectInfoSaysNumberInAnyCase) {
  CTreeNodeSet* tree = load(R"(<ProjectInfo Type="number"/><Node Type="Int" Value="5" Key="3"/>
                               <Node Type="x" Value="zero"/><Node Type="x" Value="nan" Key="abc"/>)");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->retainCount(), 1u);
  EXPECT_EQ(text(tree->getNode(3)), "5");
  // A missing or non-numeric key counts as 0; the later entry replaces the earlier.
  EXPECT_EQ(text(tree->getNode(0)), "nan");
  EXPECT_EQ(tree->getValue(), nullptr);
  tree->release();
}

TEST_F(TreeNodeSetTest, TextKeysSessionsAndLeaves) {
  CTreeNodeSet* tree = load(R"(
    <Node Type="Session" Value="hero" Key="h">
      <Node Type="String" Value="Li" Key="name"/>
      <Node Type="session" Value="stats" Key="s"><Node Type="Int" Value="7" Key="atk"/></Node>
      <Node Type="String" Key="novalue"/>
    </Node>
    <Node Type="String" Value="top" Key="t"/>
    <Node Type="String" Value="no key"/>
    <Node Type="Session" Value="unreachable"><Node Type="String" Value="x" Key="y"/></Node>
    <Node Value="no type" Key="n"/>
    <Other Type="String" Value="ignored" Key="o"/>)");
  ASSERT_NE(tree, nullptr);
  CTreeNodeSession* hero = tree->getSession("h");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(text(hero->getValue()), "hero");
  EXPECT_EQ(text(hero->getNode("name")), "Li");
  ASSERT_NE(hero->getSession("s"), nullptr);
  EXPECT_EQ(text(hero->getSession("s")->getNode("atk")), "7");
  EXPECT_EQ(hero->getNode("novalue"), nullptr);
  // A leaf is a node but not a session.
  EXPECT_EQ(tree->getSession("t"), nullptr);
  EXPECT_EQ(text(tree->getNode("t")), "top");
  // Of six top-level elements two survive. With text keys, a missing key drops a node together
  // with its children, and so does a missing Type or another element name.
  EXPECT_EQ(tree->count(), 2u);  // h and t; the rest is left out
  EXPECT_EQ(tree->getNode("n"), nullptr);
  EXPECT_EQ(tree->getNode("o"), nullptr);
  tree->release();
}

TEST_F(TreeNodeSetTest, MissingOrMalformedResourceGivesNull) {
  EXPECT_EQ(CTreeNodeSet::createWithConfigured("none.xml"), nullptr);
  EXPECT_EQ(load("<Node Type='String' Value='a' Key='b'"), nullptr);
  tinyxml2::XMLDocument doc;
  EXPECT_FALSE(LoadXMLDocumentHelp("none.xml", &doc));
  zortest::writeFile(root.file("ok.xml"), "<a/>");
  EXPECT_TRUE(LoadXMLDocumentHelp("ok.xml", &doc));
}

TEST_F(TreeNodeSetTest, SetValueHoldsOneReference) {
  CTreeNodeSession* s = new CTreeNodeSession;
  eng::StringObject* v = new eng::StringObject("v");
  s->setValue(v);
  // One reference from new, one held by s. Setting the same value again must neither lose one nor
  // add a third.
  EXPECT_EQ(v->retainCount(), 2u);
  s->setValue(v);
  EXPECT_EQ(v->retainCount(), 2u);
  EXPECT_TRUE(s->AddSession("k"));
  EXPECT_NE(s->getSession("k"), nullptr);
  s->release();
  EXPECT_EQ(v->retainCount(), 1u);
  v->release();
}

}  // namespace
