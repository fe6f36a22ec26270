// Local rules for tidying a dictation. The recogniser hands over its phrases
// separated by spaces and without punctuation: each phrase becomes a clause,
// fillers at a clause's start go, a misheard form of a vocabulary word is
// replaced by the word, and every three sentences make a paragraph.
#include <algorithm>
#include <set>

#include "voice/voice_advisor.h"

namespace velmoria::service::voice {

namespace {

std::vector<std::string> codePoints(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

bool isSpace(const std::string& cp) {
  return cp == " " || cp == "\t" || cp == "\n" || cp == "\r" || cp == "　";
}

bool isSentenceEnd(const std::string& cp) {
  return cp == "。" || cp == "！" || cp == "？" || cp == "!" || cp == "?" || cp == "." ||
         cp == "…";
}

bool isClauseMark(const std::string& cp) {
  return isSentenceEnd(cp) || cp == "，" || cp == "," || cp == "、" || cp == "；" || cp == ";" ||
         cp == "：" || cp == ":";
}

bool isLatin(const std::string& cp) {
  if (cp.size() != 1) return false;
  auto c = static_cast<unsigned char>(cp[0]);
  return std::isalnum(c) != 0;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty() || from == to) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string withoutLeadingFillers(std::string clause) {
  static const std::vector<std::string> fillers = {"嗯", "呃", "啊", "额", "那个", "就是说", "然后呢"};
  bool changed = true;
  while (changed && !clause.empty()) {
    changed = false;
    for (const auto& f : fillers) {
      if (clause.size() > f.size() && clause.compare(0, f.size(), f) == 0) {
        clause.erase(0, f.size());
        changed = true;
      }
    }
  }
  return clause;
}

// Words of Latin letters (2 to 30, starting with a letter) and texts in
// Chinese quotation marks: names the recogniser often gets wrong.
std::vector<std::string> candidateWords(const std::string& text,
                                        const std::vector<VocabularyWord>& vocabulary) {
  std::set<std::string> known;
  for (const auto& w : vocabulary)
    known.insert(w.term);
  std::vector<std::string> out;
  auto offer = [&](const std::string& word) {
    auto size = codePoints(word).size();
    if (size < 2 || size > 30 || known.count(word)) return;
    if (std::find(out.begin(), out.end(), word) == out.end() && out.size() < 5) out.push_back(word);
  };
  auto cps = codePoints(text);
  std::string latin, quoted;
  bool inQuote = false;
  for (const auto& cp : cps) {
    if (cp == "“" || cp == "「") {
      inQuote = true;
      quoted.clear();
      continue;
    }
    if (inQuote && (cp == "”" || cp == "」")) {
      inQuote = false;
      offer(quoted);
      continue;
    }
    if (inQuote) quoted += cp;
    if (isLatin(cp)) {
      latin += cp;
      continue;
    }
    if (!latin.empty() && std::isalpha(static_cast<unsigned char>(latin[0]))) offer(latin);
    latin.clear();
  }
  if (!latin.empty() && std::isalpha(static_cast<unsigned char>(latin[0]))) offer(latin);
  return out;
}

class LocalVoiceAdvisor final : public VoiceAdvisor {
 public:
  TidiedDictation tidyDictation(const std::string& transcript,
                                const std::vector<VocabularyWord>& vocabulary) const override {
    std::string text = transcript;
    for (const auto& word : vocabulary) {
      for (const auto& alias : word.aliases)
        replaceAll(text, alias, word.term);
    }
    // Clauses: split at blanks and at the marks already there.
    std::vector<std::pair<std::string, std::string>> clauses;  // text, its closing mark
    std::string current;
    auto close = [&](const std::string& mark) {
      auto clause = withoutLeadingFillers(current);
      current.clear();
      if (clause.empty()) return;
      clauses.emplace_back(clause, mark);
    };
    // A blank between two Chinese phrases ends a clause; one beside a Latin
    // word is an ordinary space.
    std::string previous;
    bool blank = false;
    for (const auto& cp : codePoints(text)) {
      if (isSpace(cp)) {
        blank = true;
        continue;
      }
      if (isClauseMark(cp)) {
        close(cp);
      } else {
        if (blank && !current.empty()) {
          if (isLatin(previous) || isLatin(cp)) current += " ";
          else close("");
        }
        current += cp;
      }
      blank = false;
      previous = cp;
    }
    close("");
    TidiedDictation out;
    std::string paragraph;
    int sentences = 0;
    for (std::size_t i = 0; i < clauses.size(); ++i) {
      auto [clause, mark] = clauses[i];
      bool last = i + 1 == clauses.size();
      if (mark.empty()) mark = last ? "。" : "，";
      if (mark == ",") mark = "，";
      if (mark == ".") mark = "。";
      paragraph += clause + mark;
      if (isSentenceEnd(mark) && ++sentences % 3 == 0 && !last) {
        out.text += paragraph + "\n";
        paragraph.clear();
      }
    }
    out.text += paragraph;
    if (out.text.empty()) out.text = transcript;
    out.terms = candidateWords(out.text, vocabulary);
    return out;
  }
};

}  // namespace

std::unique_ptr<VoiceAdvisor> makeLocalVoiceAdvisor() {
  return std::make_unique<LocalVoiceAdvisor>();
}

}  // namespace velmoria::service::voice
