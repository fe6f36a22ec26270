// The default assistant advisor: the rule-based reader, no network.
#include "assistant/assistant_advisor.h"
#include "assistant/free_text_reader.h"

namespace velmoria::service::assistant {

namespace {

class LocalAssistantAdvisor final : public AssistantAdvisor {
 public:
  ReadResult read(const ReadRequest& request) const override { return readFreeText(request); }
};

}  // namespace

std::unique_ptr<AssistantAdvisor> makeLocalAssistantAdvisor() {
  return std::make_unique<LocalAssistantAdvisor>();
}

}  // namespace velmoria::service::assistant
