#include "VoiceCheck.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "VandrelInst.h"
#include "tts/SprWriter.h"

namespace zelora::engine::voicebuild {

namespace {

// One leaf with its occurrences, as a comparable text.
std::string LeafText(CVandrelInst& inst, int k) {
  const LeafEntry* e = inst.leafs.Entry(k);
  std::ostringstream s;
  s << k << ' ' << e->name << ' ' << e->phone << ' ' << int{e->state} << ' ' << e->index << ' ' << e->meanDuration
    << ' ' << e->durationDeviation << ' ' << e->meanSteps << ' ' << e->occurrenceCount << ' ' << e->usableCount;
  const uint32_t* table = inst.OccTable(*e);
  for (int j = 0; table && j < e->occurrenceCount; ++j) {
    const Occurrence* o = inst.OccurrenceAt(table[j]);
    if (!o) return s.str() + " (an occurrence outside the voice)";
    const Occurrence* next = inst.OccurrenceAt(o->nextInFile);
    s << " [" << o->occId << ' ' << o->stem << ' ' << o->occIndex << ' ' << o->start << ' ' << o->end << ' '
      << o->firstVector << ' ' << o->lastVector << ' ' << o->steps << ' ' << o->startPitch << ' ' << o->endPitch
      << ' ' << (next ? next->occIndex : -1) << ']';
  }
  return s.str();
}

const char* const kSentences[] = {
    "The quick brown fox jumps over the lazy dog.",
    "Please read the first heading on this page.",
    "Your message was sent at half past seven this evening.",
    "Would you like to save the changes to the document?",
    "There are twelve links and three forms on the page.",
    "She sells sea shells by the sea shore.",
    "The weather tomorrow will be cloudy with occasional rain.",
    "Press enter to follow the link, or escape to cancel.",
    "Thirty thousand people watched the final match in June.",
    "Which of these options do you prefer, the red or the blue one?",
    "A journey of a thousand miles begins with a single step.",
    "The museum opens at nine and closes at five.",
    "Check your spelling and grammar before you submit the form.",
    "How much does the ticket cost for a child under twelve?",
    "Judge the vision by the measure of its pleasure.",
    "Both of the thin boys thought the theatre was rather good.",
    "Choose a strong password with numbers and symbols.",
    "The book you requested is ready for collection at the library.",
    "Huge waves crashed against the rocky shore all night.",
    "Thank you for listening; goodbye for now.",
};

// Every phone of the sentences maps to the voice's phones and gets leaves that hold occurrences.
bool CheckSentences(CVandrelInst& inst, std::ostringstream& out) {
  size_t leaves = 0;
  for (const char* text : kSentences) {
    tts::SpeechAnalysis a;
    std::vector<tts::SpeechPiece> pieces{{tts::SpeechPiece::Kind::kText, text}};
    if (!tts::AnalyseSpeech(tts::SpeechSettings{}, pieces, &a)) {
      out << "espeak-ng could not analyse \"" << text << "\"\n";
      return false;
    }
    const std::string spr = tts::WriteSpr(a, tts::SprVoice{100}, tts::SpeechSettings{});
    std::string buffer(1, '\0');
    buffer += spr;
    buffer.append(2, '\0');
    auto sentence = inst.syn_sentence_alloc();
    if (inst.load_phones_from_Dru(sentence.get(), buffer.data(), buffer.size()) != 0 ||
        inst.phones2leaves(sentence.get(), 1) != 0) {
      out << "\"" << text << "\" does not reach the leaves; its phones:";
      for (const tts::AnalysedWord& w : a.words) {
        for (const tts::AnalysedPhone& p : w.phones) {
          if (inst.map_dru2orv(tts::SprPhoneName(p.name).c_str(), 0) < 0) out << " " << tts::SprPhoneName(p.name) << "(unmapped)";
        }
      }
      out << "\n";
      return false;
    }
    for (const syn_leaf& l : sentence->leaves) {
      const LeafEntry* e = inst.LeafEntryOf(l.leafId);
      if (!e || e->occurrenceCount <= 0) {
        out << "\"" << text << "\": leaf " << l.leafId << " has no occurrence\n";
        return false;
      }
    }
    leaves += sentence->leaves.size();
  }
  out << "the " << std::size(kSentences) << " test sentences reach " << leaves << " leaves, each with occurrences\n";
  return true;
}

}  // namespace

bool BuildVoiceImage(const std::string& folder, std::string* error) {
  namespace fs = std::filesystem;
  const std::string work = folder + "/image.build";
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::remove(folder + "/OFFLImage", ec);
  fs::remove(folder + "/PSReadOnlyMemoryImage", ec);
  {
    CVandrelInst inst;
    inst.RequestImageBuild(work);
    if (inst.tts_init(folder.c_str(), nullptr) != 0) {
      *error = "the engine could not build the image of " + folder + " (see its log)";
      return false;
    }
  }
  // The phrase-splice image (a voice that splices phrases) goes with it.
  for (const char* name : {"PSReadOnlyMemoryImage", "OFFLImage"}) {
    if (name[0] == 'P' && !fs::exists(work + "/" + name)) continue;
    fs::rename(work + "/" + name, folder + "/" + name, ec);
    if (ec) {
      *error = "cannot move the image into " + folder + ": " + ec.message();
      return false;
    }
  }
  fs::remove_all(work, ec);
  return true;
}

bool CheckVoice(const std::string& folder, std::string* report, bool sentences) {
  std::ostringstream out;
  auto fail = [&](const std::string& why) {
    *report = out.str() + why + "\n";
    return false;
  };
  CVandrelInst files, image;
  files.PreferDataFiles(true);
  files.tts_init(folder.c_str(), nullptr);
  if (!files.baseInitialised) return fail("the voice does not load from its data files");
  image.tts_init(folder.c_str(), nullptr);
  if (!image.baseInitialised || image.voiceArena.CurrentMode() != CVoiceArena::Mode::kImage) {
    return fail("the voice does not load from its image");
  }
  if (files.stems != image.stems || files.numLeaves != image.numLeaves || files.largestVector != image.largestVector) {
    return fail("the image and the data files differ in their stems or leaves");
  }
  size_t occurrences = 0;
  std::vector<int32_t> lengths(files.stems.size() + 1, -1);
  for (size_t s = 1; s <= files.stems.size(); ++s) {
    auto w = files.read_speech_file(folder + "/wav/" + files.stems[s - 1] + ".nist", 1);
    if (!w) return fail("the recording " + files.stems[s - 1] + " cannot be read");
    lengths[s] = static_cast<int32_t>(w->samples.size());
  }
  for (int k = -1; k < files.numLeaves; ++k) {
    const std::string a = LeafText(files, k), b = LeafText(image, k);
    if (a != b) return fail("leaf " + std::to_string(k) + " differs:\n  files: " + a + "\n  image: " + b);
    if (k < 0) continue;
    const LeafEntry* e = files.leafs.Entry(k);
    if (e->occurrenceCount <= 0) return fail(std::string("leaf ") + e->name + " has no occurrence");
    const double ms = 1000.0 * e->meanDuration / files.sampleRate;
    if (ms < 10 || ms > 400) return fail(std::string("leaf ") + e->name + " has a mean duration of " + std::to_string(ms) + " ms");
    const uint32_t* table = files.OccTable(*e);
    for (int j = 0; j < e->occurrenceCount; ++j) {
      const Occurrence* o = files.OccurrenceAt(table[j]);
      if (o->stem < 1 || o->stem >= lengths.size() || o->start < 0 || o->end > lengths[o->stem]) {
        return fail(std::string("an occurrence of leaf ") + e->name + " lies outside its recording");
      }
    }
    occurrences += static_cast<size_t>(e->occurrenceCount);
  }
  auto vectorList = files.GetSynthInfoFile("vector_list_fn");
  if (!vectorList || files.load_vector_list(*vectorList, /*extension=*/false) != 0) return fail("the vector list does not load");
  if (!(files.joinStats = files.load_join_stats())) return fail("the join statistics do not load");
  if (sentences && !CheckSentences(image, out)) return fail("");
  out << "stems " << files.stems.size() << ", leaves " << files.numLeaves << ", occurrences " << occurrences
      << ", vectors " << files.vectors.count << "; the image holds the same tables\n";
  *report = out.str();
  return true;
}

}  // namespace zelora::engine::voicebuild
