/*
 * Feeds markup to the font delegate and compares the resulting code points, in which text stands
 * as itself and colours, resets, images and links become marks with a tag in the top byte. The
 * Elements recorder plays the label and hands back the indices that end up in link and image
 * marks. Further cases cover replace answers, script handlers and the banned word filter, which
 * loads its list from an in-memory file. A fixture's delegate and recorder live for one test, so
 * indices run on across several parses within it.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "engine/ReleasePool.h"
#include "engine/SpriteFrame.h"
#include "engine/StringObject.h"
#include "engine/Texture2D.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/RecordingScriptEngine.h"
#include "pelFont/PelFontDelegate.h"

namespace {

// The label's side of the parser: the images and links it was handed.
struct Elements : PelFontElementList {
  // The frame is stored as a bare pointer and not retained. The result is its position plus
  // imageBase, which lets a test hand out large indices.
  int addImageElement(eng::SpriteFrame* frame) override {
    images.push_back(frame);
    return int(images.size()) - 1 + imageBase;
  }
  // Takes ownership of the link and returns its position, which the parser writes into the low
  // bits of the opening mark.
  int addElementLinke(std::unique_ptr<tagElementLinke> link) override {
    links.push_back(std::move(link));
    return int(links.size()) - 1;
  }
  std::vector<eng::SpriteFrame*> images;
  std::vector<std::unique_ptr<tagElementLinke>> links;
  int imageBase = 0;
};

std::vector<uint32_t> codePoints(const String& s) {
  std::vector<uint32_t> out;
  for (String::size_type i = 0; i < s.length(); ++i) out.push_back(s[i]);
  return out;
}

std::vector<uint32_t> text(const char* utf8) { return codePoints(String::createWithUtf8(utf8)); }

// Lets the table below join plain text and marks in one expression; a is a copy, so the operands
// stay unchanged.
std::vector<uint32_t> operator+(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Markup : public ::testing::Test {
protected:
  void SetUp() override { delegate = PelFontDelegate::create(); }
  // The delegate goes before the script engine is removed, because on destruction it gives its
  // registered handlers back to that engine.
  void TearDown() override {
    delegate->release();
    eng::ReleasePool::current().drain();
    eng::ScriptEngineManager::shared()->removeScriptEngine();
    zortest::MemoryResources::uninstall();
  }
  std::vector<uint32_t> parse(const char* markup) {
    String out;
    delegate->PraseStringCode(markup, out, &elements);
    return codePoints(out);
  }
  PelFontDelegate* delegate = nullptr;
  Elements elements;
};

// A colour is 0xFA followed by its red, green and blue bytes, a reset is 0xFB000000. Decimal
// 255,128,0 gives FF 80 00, and 300 is 0x12C, of which 0x2C remains. Malformed input follows two
// paths: an unknown or unclosed element loses its hash and shows as text, while a closed element
// with the wrong number of values writes nothing. Date parts are not padded, so minute 05 prints
// as 5.
TEST_F(Markup, TextInCodePointsOut) {
  struct Case {
    const char* name;
    const char* markup;
    std::vector<uint32_t> want;
  } cases[] = {
      {"hex colour and reset", "#<color>FF0000</color>red#<reset>x",
       std::vector<uint32_t>{0xFAFF0000} + text("red") + std::vector<uint32_t>{0xFB000000, 'x'}},
      {"three decimal channels", "#<color>255,128,0</color>", {0xFAFF8000}},
      {"channels keep their low 8 bits", "#<color>300,0,0</color>", {0xFA2C0000}},
      {"a leading empty value is skipped", "#<color>,FF0000</color>", {0xFAFF0000}},
      {"empty values in the middle are skipped", "#<color>1,,2,3</color>", {0xFA010203}},
      {"non-hexadecimal reads as black", "#<color>zz</color>a", {0xFA000000, 'a'}},
      {"only six digits are read", "#<color>1234567</color>", {0xFA123456}},
      {"two values name no colour", "#<color>1,2</color>a", {'a'}},
      {"a lone hash goes", "50#", text("50")},
      {"an unknown element shows as text", "#<bold>b</bold>", text("<bold>b</bold>")},
      {"a colour without its closing tag", "#<color>FF0000", text("<color>FF0000")},
      {"no closing bracket", "a#<color", text("a<color")},
      {"chinese text passes", "中文#<reset>字", text("中文") + std::vector<uint32_t>{0xFB000000} + text("字")},
      {"a link with the wrong count writes nothing", "#<linke>7,Go</linke>!", text("!")},
      {"NUMTIME has no built-in answer", "#<replace>NUMTIME,1312251030</replace>", {}},
      {"a replace with one value writes nothing", "#<replace>T</replace>.", text(".")},
      {"dates are read as YYMMDDhhmm", "#<replace>T,1312251030</replace>", text("2013年12月25日 10:30")},
      // Dates from 2022 on pass 2^31.
      {"dates beyond 32 bits", "#<replace>T,2601021705</replace>", text("2026年1月2日 17:5")},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.markup), c.want) << c.name;
  // The link with two values must not have been handed over either, since a stored link would
  // shift the indices of later ones.
  EXPECT_TRUE(elements.links.empty());
}

// A link opens with 0xFE and its index, and closes with 0xFEFFFFFF. Both parses share one element
// list, so the second link gets index 1. Its middle value is parsed in turn, which places the
// colour mark inside the link.
TEST_F(Markup, LinksCarryTheirIdAndParameterAndTheirTextMayHoldColours) {
  EXPECT_EQ(parse("a#<linke>7,Go,p1</linke>b"),
            (std::vector<uint32_t>{'a', 0xFE000000, 'G', 'o', 0xFEFFFFFF, 'b'}));
  EXPECT_EQ(parse("#<linke>8,#<color>00FF00</color>Hi,p2</linke>"),
            (std::vector<uint32_t>{0xFE000001, 0xFA00FF00, 'H', 'i', 0xFEFFFFFF}));
  ASSERT_EQ(elements.links.size(), 2u);
  EXPECT_EQ(elements.links[0]->id, "7");
  EXPECT_EQ(elements.links[0]->param, "p1");
  EXPECT_EQ(elements.links[1]->id, "8");
  EXPECT_EQ(elements.links[1]->param, "p2");
}

TEST_F(Markup, ImagesAreThoseRegisteredWithTheDelegate) {
  eng::Texture2D* texture = new eng::Texture2D;
  delegate->AddImage("coin", eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 8, 8)));
  // The cast chooses the overload that takes a frame; the next line uses the one that looks a
  // frame up by name.
  delegate->AddImage("none", static_cast<eng::SpriteFrame*>(nullptr));
  delegate->AddImage("unknown", "no such frame");
  EXPECT_EQ(delegate->getImage("none"), nullptr);
  EXPECT_EQ(delegate->getImage("unknown"), nullptr);
  elements.imageBase = 0x10000;  // indices keep their low 16 bits
  // The recorder returns 0 + 0x10000 for the coin, whose low 16 bits are 0, hence 0xFC000000. The
  // unregistered gem writes no mark and adds no element.
  EXPECT_EQ(parse("#<image>coin</image>x#<image>gem</image>"), (std::vector<uint32_t>{0xFC000000, 'x'}));
  ASSERT_EQ(elements.images.size(), 1u);
  EXPECT_EQ(elements.images[0], delegate->getImage("coin"));
  texture->release();
}

// Once a handler is registered, its answer replaces the built-in one: the same T value gives a
// date in the table above, but nothing here because the recorder leaves the answer empty.
TEST_F(Markup, TheReplaceHandlerAnswersThroughItsStringObject) {
  zortest::RecordingScriptEngine* engine = zortest::RecordingScriptEngine::install();
  delegate->registerScriptReplaceString(41);
  EXPECT_EQ(parse("#<replace>T,1312251030</replace>"), std::vector<uint32_t>{});  // it answered nothing
  ASSERT_EQ(engine->calls.size(), 1u);
  EXPECT_EQ(engine->calls[0].handler, 41);
  ASSERT_EQ(engine->calls[0].args.size(), 3u);
  EXPECT_EQ(engine->calls[0].args[0], "S:T");
  EXPECT_EQ(engine->calls[0].args[1], "S:1312251030");
}

// A handler that answers with the text it is configured with, by setting the string object.
class AnsweringDelegate : public PelFontDelegate {
public:
  void HandleReplaceString(const char* key, const char* value, std::string& out) override {
    (void)value;
    ++calls;
    // Appending the key makes the answer visible in the output: with the colour markup, key k
    // yields the colour mark and then k.
    out = answer + key;
  }
  std::string answer;
  int calls = 0;
};

// Answers are parsed again as markup. With the self-asking answer, every parsed round writes an x
// before the nested element and a k after it, so a limit of 2 would give xxkk, twice the limit in
// length. The call count starts with the 1 from the first parse, then adds one per parsed round
// and one for the answer that is dropped.
TEST_F(Markup, ReplaceAnswersMayHoldMarkupAndTheirNestingIsBounded) {
  AnsweringDelegate* answering = new AnsweringDelegate;
  answering->answer = "#<color>FF0000</color>";
  String out;
  answering->PraseStringCode("#<replace>k,v</replace>", out, &elements);
  EXPECT_EQ(codePoints(out), (std::vector<uint32_t>{0xFAFF0000, 'k'}));
  // An answer that asks for itself again ends after a bounded number of rounds.
  answering->answer = "x#<replace>k,v</replace>";
  out = String();
  answering->PraseStringCode("#<replace>k,v</replace>", out, &elements);
  EXPECT_EQ(answering->calls, 1 + PelFontDelegate::kMaxReplaceDepth + 1);  // the last answer is dropped
  EXPECT_EQ(out.length(), String::size_type(PelFontDelegate::kMaxReplaceDepth) * 2);
  answering->release();
}

TEST_F(Markup, TappedLinksReachTheScriptHandler) {
  zortest::RecordingScriptEngine* engine = zortest::RecordingScriptEngine::install();
  tagElementLinke link;
  link.id = "7";
  link.param = "p1";
  delegate->onTouchLinked(eng::Point(3, 4), &link);  // no handler: nothing called
  delegate->registerScriptTouchLinked(12);
  delegate->onTouchLinked(eng::Point(3.5f, 4), &link);
  ASSERT_EQ(engine->calls.size(), 1u);
  EXPECT_EQ(engine->calls[0].handler, 12);
  EXPECT_EQ(engine->calls[0].args, (std::vector<std::string>{"F:3.500000", "F:4.000000", "S:7", "S:p1"}));
  // Releasing the delegate is what returns handler 12. A new one takes its place so that TearDown
  // has a valid object to release.
  delegate->release();
  delegate = PelFontDelegate::create();
  EXPECT_EQ(engine->removedHandlers, std::vector<int>{12});  // given back with the delegate
}

class BannedWords : public Markup {
protected:
  void SetUp() override {
    Markup::SetUp();
    zortest::MemoryResources* resources = zortest::MemoryResources::install();
    // Several top-level elements, no root.
    resources->files["config/filter.xml"] =
        "<Filter Value=\"bad\"/>\n<Filter/>\n<Filter Value=\"\"/>\n<Other Value=\"x\"/>\n<Filter Value=\"坏蛋\"/>\n";
    // The path is asked for with a capital C but stored in lower case, so the words load only if
    // the lookup ignores that difference.
    delegate->InitFilter("Config/filter.xml");
  }
};

// Stars count characters, not bytes: the two Chinese characters and the three letters of bad
// become five stars. A second bad in the same text stays as it is.
TEST_F(BannedWords, OnlyTheFirstOccurrenceOfEachWordIsStarred) {
  ASSERT_EQ(delegate->getFilterWords().size(), 2u);  // no empty word, nothing from other elements
  struct Case {
    const char* in;
    const char* out;
    bool replaced;
  } cases[] = {
      {"bad bad", "*** bad", true},
      {"你是坏蛋bad", "你是*****", true},  // each word once
      {"good", "good", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    String decoded;
    EXPECT_EQ(delegate->CheckFilter(text, decoded), c.replaced) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
    EXPECT_EQ(std::string(decoded.c_str()), c.out) << c.in;
    // CheckFilterReplace takes a writable buffer, so the literal is copied together with its
    // terminating zero.
    std::vector<char> buffer(c.in, c.in + std::strlen(c.in) + 1);
    EXPECT_STREQ(delegate->CheckFilterReplace(buffer.data()), c.out) << c.in;
  }
  // This overload answers the opposite question: true means the text is acceptable. Empty and null
  // text count as not acceptable.
  EXPECT_FALSE(delegate->CheckFilter("a bad day"));
  EXPECT_TRUE(delegate->CheckFilter("a good day"));
  EXPECT_FALSE(delegate->CheckFilter(""));
  EXPECT_FALSE(delegate->CheckFilter(static_cast<const char*>(nullptr)));
  EXPECT_EQ(delegate->CheckFilterReplace(nullptr), nullptr);
}

// Loading the same list twice keeps the duplicates, 2 + 2 = 4, while a missing file leaves the
// words already loaded in place.
TEST_F(BannedWords, ListsAddUpAndAMissingFileChangesNothing) {
  delegate->InitFilter("config/missing.xml");
  EXPECT_EQ(delegate->getFilterWords().size(), 2u);
  delegate->InitFilter("config/filter.xml");
  EXPECT_EQ(delegate->getFilterWords().size(), 4u);
}

TEST(TextDelegate, OneForTheProcess) {
  CTextDelegate* shared = CTextDelegate::shared();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(CTextDelegate::shared(), shared);
}

}  // namespace
