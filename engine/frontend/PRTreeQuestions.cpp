#include "PRTreeQuestions.h"

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"

namespace zelora::engine {

namespace {
// The text an absent file item gives: no file has this name.
constexpr const char* kNoFile = "!NO_FILE_SPECIFIED!";
}  // namespace

PRTreeQuestions::PRTreeQuestions(std::unique_ptr<Vocabulary> phones) : phones_(std::move(phones)) {
  if (!phones_) phones_ = std::make_unique<Vocabulary>();
  phoneCount_ = phones_->Count();
  unknownPhone_ = phones_->reverse_spelling_of("-1");
  wordBoundary_ = phones_->reverse_spelling_of("|");
  loaded_ = true;
}

PRTreeQuestions::PRTreeQuestions(const char* header, CVandrelInst* inst) {
  const std::string name = header ? header : "";
  auto item = [&](const char* suffix) {
    const std::string key = name + suffix;
    std::optional<std::string> v = inst->GetSynthInfoFile(key.c_str());
    if (!v) {
      cout_ << key.c_str() << " not specified in DDINF" << coutEnd;
      return std::string(kNoFile);
    }
    return *v;
  };
  const std::string questionFile = item(".questions");
  const std::string phoneFile = item(".phones");

  phones_ = std::make_unique<Vocabulary>();
  if (!phones_->init(phoneFile.c_str(), inst)) {
    Fail("The phone list " + phoneFile + " of the question set " + name + " cannot be read");
    return;
  }
  phoneCount_ = phones_->Count();
  cout_ << "Number of phones = " << phoneCount_ << coutEnd;
  for (int i = 0; i < phoneCount_; ++i) cout_ << i << "  #" << phones_->spelling_of(i) << "#" << coutEnd;
  unknownPhone_ = phones_->reverse_spelling_of("-1");
  cout_ << "Unknown Phone is " << unknownPhone_ << coutEnd;
  if (unknownPhone_ != 0) cout_ << "ERROR *** Unknown phone should be 0" << coutEnd;
  wordBoundary_ = phones_->reverse_spelling_of("|");
  cout_ << "Word Boundary is phone " << wordBoundary_ << coutEnd;
  loaded_ = Load(questionFile, inst);
  cout_ << "PRTreeQuestions Constuctor Done" << coutEnd;
}

void PRTreeQuestions::Fail(const std::string& why) {
  error_ = why;
  loaded_ = false;
  questions_.clear();
  membership_.clear();
  cout_ << why.c_str() << coutEnd;
}

bool PRTreeQuestions::Load(const std::string& questionFile, CVandrelInst* inst) {
  VoiceTextReader reader(kMaxLine);
  if (!reader.Open(questionFile, inst ? &inst->VoiceFiles() : nullptr)) {
    cout_ << "ERROR opening question file " << questionFile.c_str() << coutEnd;
    Fail("The question file " + questionFile + " cannot be read");
    return false;
  }
  // One pass: the phones of each question in file order.
  std::vector<std::vector<int16_t>> questions;
  std::vector<int16_t> collected;
  std::vector<std::string> tokens;
  std::string line;
  std::string last;
  size_t collectedTokens = 0;
  while (reader.Next(line)) {
    SplitTokens(line, tokens);
    for (const std::string& t : tokens) {
      last = t;
      if (t == ";") {
        if (questions.size() >= kMaxQuestions) {
          Fail("The question file " + questionFile + " holds more than 65535 questions");
          return false;
        }
        if (collectedTokens == 0) {
          cout_ << "ERROR no phones in question " << static_cast<int>(questions.size() + 1) << coutEnd;
        }
        questions.push_back(std::move(collected));
        collected.clear();
        collectedTokens = 0;
        continue;
      }
      if (++collectedTokens > kMaxPhonesPerQuestion) {
        Fail("A question of " + questionFile + " holds more than 30000 phones");
        return false;
      }
      const int n = phones_->reverse_spelling_of(t.c_str());
      if (n < 0) {
        cout_ << "illegal phone encountered " << t.c_str() << coutEnd;
        continue;
      }
      collected.push_back(static_cast<int16_t>(n));
    }
  }
  if (reader.Failed()) {
    Fail(reader.Error());
    return false;
  }
  if (questions.empty()) {
    cout_ << "ERROR: no questions found in question file " << questionFile.c_str() << coutEnd;
    Fail("No questions found in the question file " + questionFile);
    return false;
  }
  if (questions.size() * static_cast<size_t>(phoneCount_) > kMaxMembership) {
    Fail("The question set of " + questionFile + " is too large");
    return false;
  }
  if (last != ";") cout_ << "Question file does not end with ; " << coutEnd;
  cout_ << "Number of questions = " << static_cast<int>(questions.size()) << coutEnd;
  cout_ << "Number of phones    = " << phoneCount_ << coutEnd;
  cout_ << "Number of predictors = " << phoneCount_ << coutEnd;
  for (const std::vector<int16_t>& q : questions) {
    AddQuestion(std::vector<int>(q.begin(), q.end()));
  }
  return true;
}

int PRTreeQuestions::AddQuestion(const std::vector<int>& phones) {
  if (questions_.size() >= kMaxQuestions ||
      (questions_.size() + 1) * static_cast<size_t>(phoneCount_) > kMaxMembership) {
    return -1;
  }
  std::vector<int16_t> list;
  const size_t base = membership_.size();
  membership_.resize(base + static_cast<size_t>(phoneCount_), 0);
  for (int p : phones) {
    if (p < 0 || p >= phoneCount_) continue;
    list.push_back(static_cast<int16_t>(p));
    membership_[base + static_cast<size_t>(p)] = 1;
  }
  questions_.push_back(std::move(list));
  return QuestionCount() - 1;
}

void PRTreeQuestions::printQuestion(int q, CVandrelInst*) {
  if (q < 0 || q >= QuestionCount()) return;
  cout_ << "Question " << q << " : ";
  for (int16_t p : questions_[static_cast<size_t>(q)]) cout_ << phones_->spelling_of(p) << " ";
  cout_ << coutEnd;
}

}  // namespace zelora::engine
