// The voice builder's last steps: the image of a written voice, and the check that loads the voice both
// from its data files and from its image and compares what they give.
#pragma once

#include <string>

namespace zelora::engine::voicebuild {

// Builds the voice's one-file image into the folder ("OFFLImage"). False with `error` on failure.
bool BuildVoiceImage(const std::string& folder, std::string* error);

// Loads the voice from its files and from its image, finds identical tables and checks them: every leaf has
// an occurrence, mean durations lie in 10-400 ms, every span lies inside its recording, and the vector list
// and join statistics load; with `sentences`, the front end gives every phone of twenty English sentences,
// written by the runtime, leaves that hold occurrences. The report names the counts, or what failed.
bool CheckVoice(const std::string& folder, std::string* report, bool sentences = true);

}  // namespace zelora::engine::voicebuild
