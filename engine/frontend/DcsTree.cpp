#include "DcsTree.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "win/files.h"

namespace zelora::engine {

namespace {
constexpr size_t kNodeBytes = 25;
constexpr int kMaxLeaves = 65536;

int32_t GetInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void PutInt32(FILE* f, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                        static_cast<uint8_t>(u >> 24)};
  fwrite(b, 1, 4, f);
}

// Reads exactly `n` bytes; false at the end of the file.
bool ReadBytes(FILE* f, void* out, size_t n) { return fread(out, 1, n, f) == n; }
}  // namespace

std::unique_ptr<DcsTree> DcsTree::create(CVandrelInst*, const char*, int* fromImage) {
  if (fromImage) *fromImage = 0;
  return std::make_unique<DcsTree>();
}

DcsTree::DcsTree() : status_(1) { highLeaf_.fill(-1); }

DcsTree::DcsTree(const char* header, CVandrelInst* inst, int fromImage) {
  highLeaf_.fill(-1);
  if (fromImage) {
    status_ = 1;
    return;
  }
  cout_ << "DcsTree with " << (header ? header : "") << coutEnd;
  status_ = init(header, inst);
}

bool DcsTree::Fail(const std::string& why) {
  error_ = why;
  cout_ << why.c_str() << coutEnd;
  status_ = 0;
  return false;
}

const DcsTree::Tree* DcsTree::TreeAt(int number) const {
  return number >= 0 && number < kSlots ? trees_[static_cast<size_t>(number)].get() : nullptr;
}

int DcsTree::HighestLeaf(int number) const {
  return number >= 0 && number < kSlots ? highLeaf_[static_cast<size_t>(number)] : -1;
}

std::string DcsTree::Check(const std::vector<Node>& nodes) const {
  const int n = static_cast<int>(nodes.size());
  const int questions = questions_ ? questions_->QuestionCount() : 0;
  for (int i = 0; i < n; ++i) {
    const Node& d = nodes[static_cast<size_t>(i)];
    const std::string at = " at node " + std::to_string(i);
    if (d.type > 2) return "Node type " + std::to_string(d.type) + " is not 0, 1 or 2" + at;
    if (d.type == 0) continue;
    if (d.no < 0 || d.no >= n) return "A child lies outside the node array" + at;
    if (d.type == 1) continue;
    if (d.yes < 0 || d.yes >= n) return "A child lies outside the node array" + at;
    if (d.question >= questions) return "Question " + std::to_string(d.question) + " is beyond the question set" + at;
  }
  return {};
}

bool DcsTree::Place(Tree tree) {
  int leaves = 0;
  for (const Node& d : tree.nodes) leaves += d.type == 0;
  if (nextLeaf_ + leaves > kMaxLeaves) return Fail("The tree set holds more than 65536 leaves");
  for (Node& d : tree.nodes) {
    if (d.type == 0) d.number = static_cast<uint16_t>(nextLeaf_++);
  }
  const int number = tree.number;
  const size_t slot = static_cast<size_t>(number);
  trees_[slot] = std::make_unique<Tree>(std::move(tree));
  if (number > highestNumber_) highestNumber_ = number;
  highLeaf_[slot] = nextLeaf_ - 1;
  order_.push_back(number);
  return true;
}

bool DcsTree::AddTree(int number, const std::vector<Node>& nodes, uint32_t trailer) {
  if (number < 0 || number >= kSlots || !Check(nodes).empty()) return false;
  Tree t;
  t.number = number;
  t.nodes = nodes;
  t.trailer = trailer;
  return Place(std::move(t));
}

int DcsTree::init(const char* header, CVandrelInst* inst) {
  const std::string name = header ? header : "";
  cout_ << "Initializing DcsTree with ddinfHeader " << (header ? header : " null ") << coutEnd;
  for (auto& t : trees_) t.reset();
  questions_.reset();
  highLeaf_.fill(-1);
  order_.clear();
  highestNumber_ = -1;
  nextLeaf_ = 0;
  auto item = [&](const char* suffix, bool file) -> std::optional<std::string> {
    const std::string key = name + suffix;
    std::optional<std::string> v = file ? inst->GetSynthInfoFile(key.c_str()) : inst->getSynthInfoString(key.c_str(), nullptr);
    if (!v) cout_ << key.c_str() << " not specified in DDINF" << coutEnd;
    return v;
  };
  const std::optional<std::string> type = item(".TreeType", /*file=*/false);
  const std::optional<std::string> file = item(".TreeName", /*file=*/true);
  if (!file) return Fail("ERROR: can not open the data file"), 0;
  size_t left = 0;
  FILE* f = inst->VoiceFiles().Open(*file, /*binary=*/true, &left);
  if (!f) return Fail("ERROR: can not open the data file"), 0;
  struct Closer {
    FILE* f;
    ~Closer() { fclose(f); }
  } closer{f};
  if (!type || *type != "Rank") return Fail("Only support Rank tree type"), 0;
  cout_ << "Rank tree initialization" << coutEnd;
  questions_ = std::make_unique<PRTreeQuestions>(header, inst);
  if (!questions_->Loaded()) return Fail("The question set of '" + name + "' cannot be read"), 0;

  std::vector<uint8_t> bytes;
  for (;;) {
    uint8_t head[8];
    const size_t got = fread(head, 1, sizeof head, f);
    if (got == 0) break;
    if (got != sizeof head) return Fail("The tree file " + *file + " ends inside a record"), 0;
    left -= sizeof head;
    const int32_t number = GetInt32(head);
    const uint32_t count = static_cast<uint32_t>(GetInt32(head + 4));
    if (number != -1 && (number < 0 || number >= kSlots)) {
      return Fail("Tree number " + std::to_string(number) + " is not -1 or 0..999"), 0;
    }
    Tree t;
    t.number = number;
    if (count != 0) {
      if (left < 4 || count > (left - 4) / kNodeBytes) {
        return Fail("The tree file " + *file + " cannot hold " + std::to_string(count) + " nodes"), 0;
      }
      const size_t nodeBytes = static_cast<size_t>(count) * kNodeBytes;
      bytes.resize(nodeBytes + 4);
      if (!ReadBytes(f, bytes.data(), bytes.size())) return Fail("The tree file " + *file + " ends inside a record"), 0;
      left -= bytes.size();
      t.nodes.resize(count);
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + static_cast<size_t>(i) * kNodeBytes;
        Node& d = t.nodes[i];
        const int32_t type = GetInt32(p + 4);
        const int32_t offset = GetInt32(p + 17);
        if (type < 0 || type > 2) {
          return Fail("Node type " + std::to_string(type) + " is not 0, 1 or 2 in tree " + std::to_string(number)), 0;
        }
        if (offset < -128 || offset > 127) {
          return Fail("Context offset " + std::to_string(offset) + " lies beyond the window in tree " +
                      std::to_string(number)), 0;
        }
        const int32_t no = GetInt32(p + 8), yes = GetInt32(p + 12);
        d.number = static_cast<uint16_t>(GetInt32(p));
        d.type = static_cast<uint8_t>(type);
        // Children beyond 16 bits can never be inside the array; keep them out of range.
        d.no = no < 0 || no > 32767 ? int16_t{-1} : static_cast<int16_t>(no);
        d.yes = yes < 0 || yes > 32767 ? int16_t{-1} : static_cast<int16_t>(yes);
        d.offset = static_cast<int8_t>(offset);
        const int32_t q = GetInt32(p + 21);
        // A question number beyond 16 bits is beyond any question set.
        d.question = q < 0 || q > 65535 ? uint16_t{65535} : static_cast<uint16_t>(q);
      }
      t.trailer = static_cast<uint32_t>(GetInt32(bytes.data() + nodeBytes));
    }
    if (number == -1) continue;
    const std::string bad = Check(t.nodes);
    if (!bad.empty()) return Fail(bad + " of tree " + std::to_string(number)), 0;
    if (!Place(std::move(t))) return 0;
  }
  return 1;
}

int DcsTree::traverseRTD(int t, const PhoneContext& window, CVandrelInst*) const {
  const int16_t t16 = static_cast<int16_t>(t);
  if (t16 < 0) return t16;
  if (t < 0 || t >= kSlots || !trees_[static_cast<size_t>(t)]) return -1;
  const Tree& tree = *trees_[static_cast<size_t>(t)];
  if (tree.nodes.empty()) return -1;
  size_t i = 0;
  // A sound tree reaches its leaf in fewer steps than it has nodes; a link cycle stops there.
  for (size_t steps = 0; steps <= tree.nodes.size(); ++steps) {
    const Node& d = tree.nodes[i];
    if (d.type == 0) return d.number;
    if (d.type == 1) {
      i = static_cast<size_t>(d.no);
      continue;
    }
    int p = window.centre + d.offset;
    if (p < 0) {
      VLOG_ERROR("DcsTree::traverseRTD",
                 "ph_cntx[pos] is incorrect because %d (pos) + %d (offset) is a negative value", window.centre,
                 static_cast<int>(d.offset));
      p = 0;
    }
    const int symbol = p < PhoneContext::kRoom ? window.symbols[p] : -1;
    const bool yes = symbol >= 0 && questions_ && questions_->ask(d.question, symbol);
    i = static_cast<size_t>(yes ? d.yes : d.no);
  }
  VLOG_ERROR("DcsTree::traverseRTD", "Tree %d loops without reaching a leaf", t);
  return -1;
}

int DcsTree::leafCount(CVandrelInst*) const {
  if (order_.empty()) return 0;
  return highLeaf_[static_cast<size_t>(order_.back())] + 1;
}

int DcsTree::findRankLeaf(int leaf, CVandrelInst*) const {
  for (int t : order_) {
    if (highLeaf_[static_cast<size_t>(t)] >= leaf) return t;
  }
  return -1;
}

int DcsTree::writeTree2File(const char* file, CVandrelInst*) const {
  FILE* f = file ? win::OpenFile(file, "wb") : nullptr;
  if (!f) {
    if (TraceSwitch()) {
      VLOG_WARN("DcsTree::writeTree2File(char* pszFile)", "Failed to open %s file to write", file ? file : "(null)");
    }
    return 1;
  }
  for (const auto& slot : trees_) {
    if (!slot) continue;
    PutInt32(f, slot->number);
    PutInt32(f, static_cast<int32_t>(slot->nodes.size()));
    if (slot->nodes.empty()) continue;
    for (const Node& d : slot->nodes) {
      PutInt32(f, static_cast<int16_t>(d.number));
      PutInt32(f, d.type);
      PutInt32(f, d.no);
      PutInt32(f, d.yes);
      fputc('P', f);
      PutInt32(f, d.offset);
      PutInt32(f, d.question);
    }
    PutInt32(f, static_cast<int32_t>(slot->trailer));
  }
  const bool ok = fflush(f) == 0 && !ferror(f);
  fclose(f);
  return ok ? 0 : 1;
}

}  // namespace zelora::engine
