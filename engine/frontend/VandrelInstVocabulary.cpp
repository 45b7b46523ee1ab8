// Symbol look-ups on the instance's phone (type 1) and feneme (type 2) vocabularies.
#include "VandrelInst.h"

namespace zelora::engine {

namespace {
const Vocabulary* Of(int type, const std::unique_ptr<Vocabulary>& phones, const std::unique_ptr<Vocabulary>& fenemes) {
  return type == 1 ? phones.get() : type == 2 ? fenemes.get() : nullptr;
}
}  // namespace

int CVandrelInst::reverse_spelling_of(int type, const char* text) {
  if (type != 1 && type != 2) {
    cout_ << "reverse_spelling_of: ERROR IN TYPE: " << type << coutEnd;
    return -1;
  }
  const Vocabulary* v = Of(type, phoneVocabulary, fenemeVocabulary);
  return v ? v->reverse_spelling_of(text) : -1;
}

const char* CVandrelInst::spelling_of(int type, int number) {
  if (type != 1 && type != 2) {
    cout_ << "spelling_of: ERROR IN TYPE: " << type << coutEnd;
    return nullptr;
  }
  const Vocabulary* v = Of(type, phoneVocabulary, fenemeVocabulary);
  return v ? v->spelling_of(number) : nullptr;
}

int CVandrelInst::number_of(int type) {
  if (type != 1 && type != 2) {
    cout_ << "number_of: ERROR IN TYPE: " << type << coutEnd;
    return -1;
  }
  const Vocabulary* v = Of(type, phoneVocabulary, fenemeVocabulary);
  return v ? v->Count() : 0;
}

}  // namespace zelora::engine
