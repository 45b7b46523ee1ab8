// Decision trees, their question sets and vocabularies: files written at test time, read back and walked.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "DcsTree.h"
#include "EngineTestSupport.h"
#include "VandrelInst.h"

using namespace zelora::engine;
using zelora::engine::test::LogCapture;
using Node = DcsTree::Node;

namespace {

Node Ask(int offset, int question, int no, int yes) {
  Node n;
  n.type = 2;
  n.offset = static_cast<int8_t>(offset);
  n.question = static_cast<uint16_t>(question);
  n.no = static_cast<int16_t>(no);
  n.yes = static_cast<int16_t>(yes);
  return n;
}
Node Link(int to) {
  Node n;
  n.type = 1;
  n.no = static_cast<int16_t>(to);
  return n;
}
Node Leaf() { return Node{}; }

// One tree record of the tree file.
std::string Record(int32_t number, const std::vector<std::vector<int32_t>>& nodes, int32_t count = -1) {
  std::string b;
  auto put = [&b](int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  put(number);
  put(count >= 0 ? count : static_cast<int32_t>(nodes.size()));
  for (const auto& n : nodes) {  // number, type, no, yes, offset, question
    for (int i = 0; i < 4; ++i) put(n[static_cast<size_t>(i)]);
    b += 'P';
    put(n[4]);
    put(n[5]);
  }
  if (!nodes.empty()) put(0x1234);
  return b;
}

// Phones "-1" (0), "|" (1), a (2), b (3), c (4); question 0 = {a}, question 1 = {b c}.
class Trees : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = zelora::test::TempDir("trees");
    Write("phones.txt", "-1 |\na b c\n");
    Write("q.txt", "a ;\nb\nc ;\n");
    Configure("Rank");
  }
  void Configure(const std::string& type) {
    inst_.SetDatasetText("SYNTH\n  synth.TreeType = " + type +
                             "\n  synth.TreeName = ./synth.tree\n  synth.questions = ./q.txt\n  synth.phones = ./phones.txt\n",
                         dir_);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Tree `first` then tree `second`: tree 7 asks whether position +1 is a, then whether position -1 is b or
  // c (3 leaves); tree 2 passes a link node, then asks whether the centre is a (2 leaves).
  void Add(DcsTree& set, int first, int second) {
    auto phones = std::make_unique<Vocabulary>();
    ASSERT_TRUE(phones->init(Path("phones.txt").c_str()));
    auto q = std::make_unique<PRTreeQuestions>(std::move(phones));
    q->AddQuestion({2});
    q->AddQuestion({3, 4});
    set.SetQuestions(std::move(q));
    for (int t : {first, second}) {
      if (t == 7) {
        ASSERT_TRUE(set.AddTree(7, {Ask(1, 0, 1, 2), Ask(-1, 1, 3, 4), Leaf(), Leaf(), Leaf()}, 77));
      } else {
        ASSERT_TRUE(set.AddTree(2, {Link(1), Ask(0, 0, 2, 3), Leaf(), Leaf()}));
      }
    }
  }
  std::unique_ptr<DcsTree> Load() { return std::make_unique<DcsTree>("synth", &inst_, 0); }

  std::string dir_;
  CVandrelInst inst_;
};

}  // namespace

TEST(Vocabularies, NumberTheirSymbolsInFileOrder) {
  const std::string dir = zelora::test::TempDir("vocab");
  std::ofstream(dir + "/v") << "aa bb\r\n\tcc\n";
  Vocabulary v(((dir + "/v").c_str()), nullptr, 0);
  ASSERT_TRUE(v.Loaded());
  EXPECT_EQ(v.reverse_spelling_of("aa"), 0);
  EXPECT_EQ(v.reverse_spelling_of("cc"), 2);
  EXPECT_EQ(v.reverse_spelling_of("dd"), -1);
  EXPECT_STREQ(v.spelling_of(1), "bb");
  EXPECT_EQ(v.spelling_of(3), nullptr);
  EXPECT_EQ(Vocabulary().reverse_spelling_of("aa"), -1);

  // Refused: a missing file and a line longer than 1023 characters.
  std::ofstream(dir + "/long") << "a " << std::string(1100, 'x') << "\n";
  for (const std::string& name : {dir + "/missing", dir + "/long"}) {
    LogCapture log(1);
    Vocabulary bad(name.c_str(), nullptr, 0);
    EXPECT_FALSE(bad.Loaded()) << name;
    EXPECT_EQ(bad.Count(), 0);
    EXPECT_NE(log.Text(), "") << name;
  }
}

TEST(Vocabularies, InstanceLookUpsByType) {
  CVandrelInst inst;
  inst.phoneVocabulary = std::make_unique<Vocabulary>();
  inst.phoneVocabulary->Add("p");
  inst.fenemeVocabulary = std::make_unique<Vocabulary>();
  inst.fenemeVocabulary->Add("f0");
  inst.fenemeVocabulary->Add("f1");
  EXPECT_EQ(inst.reverse_spelling_of(2, "f1"), 1);
  EXPECT_STREQ(inst.spelling_of(1, 0), "p");
  EXPECT_EQ(inst.number_of(2), 2);
  EXPECT_EQ(inst.reverse_spelling_of(3, "p"), -1);
  EXPECT_EQ(inst.spelling_of(0, 0), nullptr);
  EXPECT_EQ(inst.number_of(3), -1);
}

TEST_F(Trees, QuestionFileWithoutClosingSemicolonKeepsEarlierQuestions) {
  Write("q.txt", "a ; b c zz ; b");
  PRTreeQuestions q("synth", &inst_);
  ASSERT_TRUE(q.Loaded());
  ASSERT_EQ(q.QuestionCount(), 2);
  EXPECT_EQ(q.UnknownPhone(), 0);
  EXPECT_EQ(q.WordBoundary(), 1);
  EXPECT_TRUE(q.ask(0, 2));
  EXPECT_FALSE(q.ask(0, 3));
  EXPECT_TRUE(q.ask(1, 4));
  EXPECT_EQ(q.Question(1).size(), 2u);  // the unknown "zz" adds no member
  // A phone or question the set lacks answers no.
  EXPECT_FALSE(q.ask(1, -1));
  EXPECT_FALSE(q.ask(1, 5));
  EXPECT_FALSE(q.ask(2, 2));
}

TEST_F(Trees, WrittenSetReadsBackAndWalksTheSame) {
  DcsTree built;
  Add(built, 2, 7);
  ASSERT_EQ(built.writeTree2File(Path("synth.tree").c_str()), 0);
  std::unique_ptr<DcsTree> read = Load();
  ASSERT_EQ(read->Status(), 1) << read->Error();
  EXPECT_EQ(read->leafCount(), 5);
  EXPECT_EQ(read->findRankLeaf(3), 7);
  EXPECT_EQ(read->findRankLeaf(1), 2);
  EXPECT_EQ(read->findRankLeaf(5), -1);
  EXPECT_EQ(read->TreeAt(7)->trailer, 77u);

  struct Case {
    int tree, before, centre, after, leaf;
  } cases[] = {
      {7, -1, 4, 2, 2}, {7, 4, 4, 3, 4}, {7, 0, 4, 3, 3}, {7, -1, 2, -1, 3},
      {2, 4, 2, 4, 1},  {2, 2, 4, 2, 0}, {5, 2, 2, 2, -1}, {1000, 2, 2, 2, -1}, {-3, 2, 2, 2, -3},
  };
  for (const Case& c : cases) {
    PhoneContext w;
    w.Reset(2);
    w.At(-1) = static_cast<int16_t>(c.before);
    w.At(0) = static_cast<int16_t>(c.centre);
    w.At(1) = static_cast<int16_t>(c.after);
    EXPECT_EQ(read->traverseRTD(c.tree, w, &inst_), c.leaf) << c.tree << " " << c.before << c.after;
    EXPECT_EQ(built.traverseRTD(c.tree, w, &inst_), c.leaf) << c.tree << " " << c.before << c.after;
  }

  // Written in another order than built, the leaves follow the file's order.
  DcsTree other;
  Add(other, 7, 2);
  EXPECT_EQ(other.findRankLeaf(3), 2);
  ASSERT_EQ(other.writeTree2File(Path("synth.tree").c_str()), 0);
  EXPECT_EQ(Load()->findRankLeaf(3), 7);

  EXPECT_EQ(DcsTree().leafCount(), 0);
  EXPECT_EQ(DcsTree().findRankLeaf(0), -1);
}

TEST_F(Trees, WalkGuards) {
  DcsTree set;
  Add(set, 2, 7);
  ASSERT_TRUE(set.AddTree(9, {Ask(-3, 0, 1, 2), Leaf(), Leaf()}));
  ASSERT_TRUE(set.AddTree(10, {Link(1), Link(0)}));
  PhoneContext w;
  w.Reset(2);
  w.At(-2) = 2;  // array index 0
  {
    LogCapture log(1);
    EXPECT_EQ(set.traverseRTD(9, w, &inst_), 6);  // position 0 asked: a, yes
    EXPECT_NE(log.Text().find("is a negative value"), std::string::npos);
  }
  LogCapture log(1);
  EXPECT_EQ(set.traverseRTD(10, w, &inst_), -1);  // a link cycle ends
  EXPECT_NE(log.Text().find("loops"), std::string::npos);
}

TEST_F(Trees, MalformedSetsAreRefused) {
  const std::vector<int32_t> leaf = {0, 0, 0, 0, 0, 0};
  const std::vector<int32_t> ask = {0, 2, 1, 2, 0, 0};
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {Record(1000, {leaf}), "is not -1 or 0..999"},
      {Record(-2, {leaf}), "is not -1 or 0..999"},
      {Record(0, {{0, 3, 0, 0, 0, 0}}), "Node type 3"},
      {Record(0, {ask, leaf}), "outside the node array"},
      {Record(0, {{0, 1, 4, 0, 0, 0}, leaf}), "outside the node array"},
      {Record(0, {{0, 2, 1, 2, 0, 2}, leaf, leaf}), "beyond the question set"},
      {Record(0, {{0, 2, 1, 2, 200, 0}, leaf, leaf}), "beyond the window"},
      {Record(0, {leaf}, 1000000), "cannot hold"},
      {Record(0, {leaf}).substr(0, 30), "cannot hold"},
      {Record(0, {leaf}) + "\x01\x00", "ends inside a record"},
      {Record(0, std::vector<std::vector<int32_t>>(65537, leaf)), "more than 65536 leaves"},
  };
  for (const Case& c : cases) {
    Write("synth.tree", c.bytes);
    std::unique_ptr<DcsTree> t = Load();
    EXPECT_EQ(t->Status(), 0) << c.message;
    EXPECT_NE(t->Error().find(c.message), std::string::npos) << t->Error();
  }
  // A dropped record (-1) and an empty tree load.
  Write("synth.tree", Record(-1, {leaf, leaf}) + Record(3, {}) + Record(4, {ask, leaf, leaf}));
  std::unique_ptr<DcsTree> t = Load();
  ASSERT_EQ(t->Status(), 1) << t->Error();
  EXPECT_EQ(t->leafCount(), 2);
  EXPECT_EQ(t->TreeCount(), 2);

  // The set itself: another tree type, no question file, no tree file.
  Configure("Binary");
  EXPECT_NE(Load()->Error().find("Only support Rank tree type"), std::string::npos);
  Configure("Rank");
  std::remove(Path("q.txt").c_str());
  EXPECT_NE(Load()->Error().find("question set of 'synth' cannot be read"), std::string::npos);
  std::remove(Path("synth.tree").c_str());
  EXPECT_NE(Load()->Error().find("can not open the data file"), std::string::npos);
}
