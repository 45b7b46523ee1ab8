// Output files of an utterance: the waveform as audio files, and the chunk, word and phone-duration label
// files. They hold what was spoken, so they are written only in console mode (tools and tests), only under
// the console folder of the user's data folder, readable by the user alone, and the label files enciphered.
#include <sys/stat.h>

#include <cstdio>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"
#include "tts/utility.h"
#include "win/files.h"
#include "win/station.h"

namespace zelora::engine {

namespace {
constexpr const char* kOutput = "CVandrelInst::speech2output";

std::string Header(const std::string& stem, const char* fields, int n) {
  return "signal " + stem + "\ntype 0\ncolor 121\ncomment Created using synth (zelora vandesk31)\n" + fields +
         "\nfont *-fixed-bold-*-*-*-15-*-*-*-*-*-*-*\nseparator ;\nnfields " + std::to_string(n) + "\n#\n";
}
}  // namespace

std::optional<std::string> CVandrelInst::OutputFolder() {
  const std::string console = station::DataDir() + "/console";
  if (outputDir != "." && !IsInsideName(outputDir.c_str())) return std::nullopt;
  const std::string folder = outputDir == "." ? console : console + "/" + outputDir;
  station::EnsureDir(station::DataDir());
  station::EnsureDir(console);
  station::EnsureDir(folder);
  if (!ConsoleFileAllowed(folder + "/x", win::PathUse::kCreate)) return std::nullopt;
  return folder;
}

bool CVandrelInst::WriteLabelFile(const std::string& folder, const char* extension, std::string text) {
  std::string path;
  for (int n = 0;; ++n) {
    path = folder + "/" + outputStem + std::to_string(n) + extension;
    struct stat st{};
    if (stat(win::MapFullPath(path, win::PathUse::kRead).c_str(), &st) != 0) break;
  }
  if (!ConsoleFileAllowed(path, win::PathUse::kCreate)) {
    VLOG_ERROR(kOutput, "Problem opening output file %s", path.c_str());
    return false;
  }
  FILE* f = win::OpenFile(path.c_str(), "wb");
  if (!f) {
    VLOG_ERROR(kOutput, "Problem opening output file %s", path.c_str());
    return false;
  }
  chmod(win::MapFullPath(path, win::PathUse::kRead).c_str(), 0600);
  tts::Cipher(kVoiceCipherScheme).Encipher(text.data(), text.size());
  const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

int CVandrelInst::speech2output(syn_sentence* sentence) {
  if (!baseInitialised) {
    VLOG_ERROR(kOutput, "base_synth initialisation has not been successfully completed");
    return 1;
  }
  if (!sentence->result || sentence->result->samples.empty()) {
    VLOG_ERROR(kOutput, "no speech supplied to output");
    return 1;
  }
  const long mode = base.outputMode;
  if (mode == 0) return 0;
  if (!consoleMode_) return 0;  // the runtime never writes what it speaks to files
  const std::optional<std::string> folder = OutputFolder();
  if (!folder) {
    VLOG_ERROR(kOutput, "The output folder %s is outside the console folder", outputDir.c_str());
    return 0;
  }
  wav_info& w = *sentence->result;
  auto audio = [&](long bit, const char* message, auto write) {
    if (!(mode & bit)) return;
    if (write() != 0) VLOG_ERROR(kOutput, "%s", message);
    chmod(win::MapFullPath(w.name, win::PathUse::kRead).c_str(), 0600);
  };
  const std::string savedDir = outputDir;
  outputDir = *folder;
  audio(0x1, "Problem writing NIST output file", [&] { return write_NIST(w); });
  audio(0x40, "Problem writing mulaw output file", [&] { return write_mulaw(w); });
  audio(0x80, "Problem writing ORV PCM output file", [&] { return write_PCM(w); });
  outputDir = savedDir;

  const std::vector<syn_leaf>& leaves = sentence->leaves;
  if (mode & 0x2) {
    std::string text = Header(outputStem,
                              "comment Fields: (1)req_leaf_name (2)act_leaf_name (3)occ_id (4)occ_index (5)fn_stem "
                              "(6)syn_time (7)cost (8)req_duration_samples (9)occ_duration_samples (10)req_steps "
                              "(11)occ_steps (12)req_end_f0 (13)occ_start_f0 (14)occ_end_f0 (15)context "
                              "(16)dur_leaf_name (17)en_leaf_name (18)chunk_marker",
                              18);
    long T = 0;
    int splices = 0;
    for (size_t k = 0; k < leaves.size(); ++k) {
      const syn_leaf& l = leaves[k];
      const Occurrence* o = OccurrenceAt(l.occ);
      if (!o) continue;
      const LeafEntry* e = LeafAt(o->leaf);
      const bool silence = !e || e->index == -1;
      T += l.duration;
      text += format("%.8g 121 ", static_cast<double>(T) / sampleRate);
      text += (l.leafId == -1 ? std::string("silence") : LeafName(l.leafId)) + " ; ";
      text += LeafName(e ? e->index : -2) + " ; ";
      text += format("%d ; %d ; ", o->occId, o->occIndex);
      const std::string* stem = silence ? nullptr : StemName(o->stem);
      text += (stem ? *stem : std::string("none")) + " ; ";
      text += format("%ld ; %.5g ; %d ; ", T, static_cast<double>(l.cost), l.duration);
      if (silence) {
        text += " ; ; ; ; ; ; ; ; ; ";
      } else {
        text += format("%d ; %.5g ; %.5g ; %.5g ; %.5g ; %.5g ; NULL ; ", o->end - o->start, static_cast<double>(l.energy),
                       static_cast<double>(o->steps), l.pitch, static_cast<double>(o->startPitch),
                       static_cast<double>(o->endPitch));
        text += (l.durLeafName.empty() ? std::string("NULL") : l.durLeafName) + " ; ";
        text += (l.enLeafName.empty() ? std::string("NULL") : l.enLeafName) + " ; ";
      }
      const bool last = k + 1 == leaves.size();
      const bool joined = !last && o->nextInFile != 0 && o->nextInFile == leaves[k + 1].occ;
      if (!joined && !last) ++splices;
      text += joined ? "   \n" : "chk\n";
    }
    const long joins = static_cast<long>(leaves.size()) - 1;
    // With no join there is nothing to splice: 0 %.
    const std::string line = format("Splice count = %d / %ld = %g %%", splices, joins,
                                    joins > 0 ? splices * 100.0 / static_cast<double>(joins) : 0.0);
    text += line + "\n";
    cout_ << line.c_str() << coutEnd;
    WriteLabelFile(*folder, ".clab", text);
  }
  if (mode & 0x10) {
    // One record per word: the word, its last phone and the time its last phone ends.
    std::string text = Header(outputStem, "comment Fields: (1)word (2)phone (3)syn_time ", 3);
    if (sentence->druphrase) {
      size_t next = 0;
      long samples = 0;
      for (const druSprWord& word : sentence->druphrase->words) {
        std::string lastPhone;
        for (const druSprSyllable& syl : word.syllables) {
          for (const druSprPhone& ph : syl.phones) {
            while (next < sentence->phones.size() && sentence->phones[next].duration <= 0) ++next;
            if (next >= sentence->phones.size()) break;
            const syn_phone& sp = sentence->phones[next++];
            for (int k = sp.firstLeaf; k >= 0 && k <= sp.lastLeaf && static_cast<size_t>(k) < leaves.size(); ++k) {
              samples += leaves[static_cast<size_t>(k)].duration;
            }
            lastPhone = ph.name;
          }
        }
        if (word.label.empty() || lastPhone.empty()) continue;
        text += format("%.8g 121 %s ; %s ; %ld ; \n", samp2time(samples), word.label.c_str(), lastPhone.c_str(), samples);
      }
    }
    WriteLabelFile(*folder, ".wlab", text);
  }
  if (mode & 0x20) {
    std::string text;
    for (const syn_phone& p : sentence->phones) {
      const char* name = spelling_of(1, p.phone);
      text += format("%s\t%g\n", name ? name : "?", samp2time(p.duration));
    }
    WriteLabelFile(*folder, ".phnd", text);
  }
  return 0;
}

}  // namespace zelora::engine
