// DcsTree: a set of rank decision trees, indexed by tree number (0..999), with their question set. A walk
// (`traverseRTD`) answers a leaf number; leaves are numbered by the loader in file order across the set.
//
// Tree file (item "<header>.TreeName", plain binary, little-endian), records up to the end of the file:
// tree number (32 bits; -1 marks a record read and dropped), node count N (32 bits), then when N is not 0
// N nodes of 25 bytes (number, type, no child, yes child: 32 bits each; one byte 'P'; context offset,
// question: 32 bits each) and a 32-bit trailer word.
//
// Tree files are outside input. Refused with a message (the set's status becomes 0): a tree number other
// than -1 and 0..999, a node count the rest of the file cannot hold, a truncated record, a node type other
// than 0..2, a child outside the node array, a question beyond the question set, a context offset outside
// -128..127, more than 65536 leaves, and a question set that cannot be read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Cout.h"
#include "PRTreeQuestions.h"
#include "PhoneContext.h"

namespace zelora::engine {

class CVandrelInst;

class DcsTree {
 public:
  static constexpr int kSlots = 1000;

  struct Node {
    int8_t offset = 0;     // context position asked about, relative to the centre
    uint16_t question = 0;
    int16_t no = 0;        // taken for "no", and by a link node
    int16_t yes = 0;
    uint8_t type = 0;      // 0 leaf, 1 link, 2 question
    uint16_t number = 0;   // a leaf's number
  };
  struct Tree {
    int number = -1;
    std::vector<Node> nodes;
    uint32_t trailer = 0;
  };

  // A tree-set record. The voice's structures are loaded from their files; `fromImage` is set to 0.
  static std::unique_ptr<DcsTree> create(CVandrelInst* inst, const char* blockName, int* fromImage);

  // An empty set (status 1) for trees built in memory with setQuestions and addTree.
  DcsTree();
  // Loads the set named `header` ("synth", "dur", "en", "pitch_tree", "aux_dur_tree") unless `fromImage`.
  DcsTree(const char* header, CVandrelInst* inst, int fromImage);
  DcsTree(const DcsTree&) = delete;
  DcsTree& operator=(const DcsTree&) = delete;

  // 1 when loaded, 0 on failure (the reason in Error()).
  int init(const char* header, CVandrelInst* inst);
  int Status() const { return status_; }
  const std::string& Error() const { return error_; }

  // The leaf number for tree `tree` and the window; -1 for a tree number without a tree (or above 999); a
  // negative tree number answers itself.
  int traverseRTD(int tree, const PhoneContext& window, CVandrelInst* inst) const;
  int leafCount(CVandrelInst* inst = nullptr) const;
  // The number of the tree that holds leaf `leaf`, or -1.
  int findRankLeaf(int leaf, CVandrelInst* inst = nullptr) const;
  // Writes the set in the tree-file layout, slots in ascending order. 0, or 1 when the file cannot be made.
  int writeTree2File(const char* file, CVandrelInst* inst = nullptr) const;

  // Building in memory: the question set, then trees as the loader takes them (leaf numbers given in order).
  // addTree answers false for a tree the loader would refuse.
  void SetQuestions(std::unique_ptr<PRTreeQuestions> questions) { questions_ = std::move(questions); }
  bool AddTree(int number, const std::vector<Node>& nodes, uint32_t trailer = 0);

  const Tree* TreeAt(int number) const;
  const PRTreeQuestions* Questions() const { return questions_.get(); }
  int HighestLeaf(int number) const;
  const std::vector<int>& Order() const { return order_; }
  int TreeCount() const { return static_cast<int>(order_.size()); }

 private:
  bool Fail(const std::string& why);
  // Checks a tree's nodes; "" when sound, else the reason.
  std::string Check(const std::vector<Node>& nodes) const;
  bool Place(Tree tree);

  COUT cout_;
  int status_ = 0;
  std::string error_;
  std::array<std::unique_ptr<Tree>, kSlots> trees_;
  std::unique_ptr<PRTreeQuestions> questions_;
  std::array<int, kSlots> highLeaf_;
  std::vector<int> order_;
  int highestNumber_ = -1;
  int nextLeaf_ = 0;
};

}  // namespace zelora::engine
