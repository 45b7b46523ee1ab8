// PRTreeQuestions: the question set of a tree set. A question is a set of phones of the set's own phone
// vocabulary (item "<header>.phones"); `ask` answers whether a phone belongs to a question.
//
// Question file (item "<header>.questions"): text lines of at most 2047 characters; a question is the run
// of phone names before a ";" (it may span lines), numbered from 0 in file order. Refused (the set is not
// loaded): a file that cannot be read, a longer line, a question of more than 30000 phones, more than 65535
// questions (or more than 64 Mi membership entries), or a phone vocabulary that cannot be read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Cout.h"
#include "Vocabulary.h"

namespace zelora::engine {

class CVandrelInst;

class PRTreeQuestions {
 public:
  static constexpr size_t kMaxLine = 2047;
  static constexpr size_t kMaxPhonesPerQuestion = 30000;
  static constexpr size_t kMaxQuestions = 65535;
  // Entries of the membership tables together (questions x phones).
  static constexpr size_t kMaxMembership = 64u << 20;

  // Reads the items "<header>.questions" and "<header>.phones" of the instance's configuration and their files.
  PRTreeQuestions(const char* header, CVandrelInst* inst);
  // A set built in memory over `phones` (voice builders and tests); questions are added with addQuestion.
  explicit PRTreeQuestions(std::unique_ptr<Vocabulary> phones);
  virtual ~PRTreeQuestions() = default;
  PRTreeQuestions(const PRTreeQuestions&) = delete;
  PRTreeQuestions& operator=(const PRTreeQuestions&) = delete;

  // Appends a question of the given phone numbers (numbers outside the vocabulary add no member); its number.
  int AddQuestion(const std::vector<int>& phones);

  // Non-zero when `phone` belongs to question `q`; 0 for a phone or question the set does not have.
  int ask(int q, int phone) const {
    if (q < 0 || q >= QuestionCount() || phone < 0 || phone >= phoneCount_) return 0;
    return membership_[static_cast<size_t>(q) * static_cast<size_t>(phoneCount_) + static_cast<size_t>(phone)];
  }
  // Writes "Question <q> : " and the phone names of the question to the set's debug stream.
  virtual void printQuestion(int q, CVandrelInst* inst);

  bool Loaded() const { return loaded_; }
  // Why the set was not loaded ("" when it was).
  const std::string& Error() const { return error_; }
  int QuestionCount() const { return static_cast<int>(questions_.size()); }
  int PhoneCount() const { return phoneCount_; }
  int PredictorCount() const { return phoneCount_; }
  int UnknownPhone() const { return unknownPhone_; }
  int WordBoundary() const { return wordBoundary_; }
  const std::vector<int16_t>& Question(int q) const { return questions_[static_cast<size_t>(q)]; }
  const Vocabulary& Phones() const { return *phones_; }

 private:
  bool Load(const std::string& questionFile, CVandrelInst* inst);
  void Fail(const std::string& why);

  COUT cout_;
  std::unique_ptr<Vocabulary> phones_;
  int phoneCount_ = 0;
  int unknownPhone_ = -1;
  int wordBoundary_ = -1;
  std::vector<std::vector<int16_t>> questions_;
  std::vector<uint8_t> membership_;  // question-major, one entry per phone
  bool loaded_ = false;
  std::string error_;
};

}  // namespace zelora::engine
