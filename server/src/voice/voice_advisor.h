// The writer that tidies a dictated transcript: punctuation, paragraphs and
// the person's own words from their vocabulary, plus words worth adding to
// that vocabulary. Answered by local rules today (deterministic, offline); a
// language-model provider can implement the same interface later.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velmoria::service::voice {

// One word of the person's vocabulary and how dictation tends to mishear it.
struct VocabularyWord {
  std::string term;
  std::vector<std::string> aliases;
};

struct TidiedDictation {
  std::string text;                 // plain text, paragraphs one per line; never blank
  std::vector<std::string> terms;  // at most 5 words that look like names the person uses
};

class VoiceAdvisor {
 public:
  virtual ~VoiceAdvisor() = default;
  // `transcript` is not blank.
  virtual TidiedDictation tidyDictation(const std::string& transcript,
                                        const std::vector<VocabularyWord>& vocabulary) const = 0;
};

std::unique_ptr<VoiceAdvisor> makeLocalVoiceAdvisor();

}  // namespace velmoria::service::voice
