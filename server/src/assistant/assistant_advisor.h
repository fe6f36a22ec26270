// The input assistant's reading of free text into proposed records, todos and
// inbox entries, behind one interface: answered here by local rules (see
// free_text_reader.h: deterministic, offline); a language-model provider can
// implement the same interface, its replies checked like any outside input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/zone_clock.h"

namespace velmoria::service::assistant {

struct ReadRequest {
  std::string text;
  records::CivilDate today;  // the day "今天" stands for
  std::shared_ptr<const records::ZoneClock>
      zone;                          // the account's: places `nowMs` among the times said
  std::int64_t nowMs = 0;            // tells what already happened from what is still to come
  std::vector<std::string> library;  // the user's customTags
  bool recordsOnly = false;          // only things that happened, as time records
};

// One proposal. Times are local wall clocks "2026-11-05 09:30"; a time the
// text does not say is left empty, never guessed.
struct ProposedItem {
  std::string type;  // "record", "todo" or "inbox"
  std::string content;
  std::string startTime, endTime;
  std::string taskDate;                       // todos: "2026-11-05"
  std::string dueTime;                        // todos: "15:00"
  bool explicitType = false;                  // the words say which kind it is
  std::vector<std::string> suggestedTags;     // paths of the library
  std::vector<std::string> newSuggestedTags;  // paths written with "#" that the library lacks
  std::string source;                         // the words the item was read from
  std::string note;
};

struct ReadResult {
  std::vector<ProposedItem> items;
  std::string reply;
};

class AssistantAdvisor {
 public:
  virtual ~AssistantAdvisor() = default;
  virtual ReadResult read(const ReadRequest& request) const = 0;
};

std::unique_ptr<AssistantAdvisor> makeLocalAssistantAdvisor();

}  // namespace velmoria::service::assistant
