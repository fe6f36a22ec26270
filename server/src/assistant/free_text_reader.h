// The local reader of free Chinese text: splits a text into the things it
// mentions, tells what happened (a time record) from what is to be done (a
// todo) from an idea (an inbox entry), reads their times with time_words.h,
// and suggests tags from "#标签/子标签" words and the user's tag library.
// Deterministic: the same text, day, moment and library give the same items.
#pragma once

#include "assistant/assistant_advisor.h"

namespace velmoria::service::assistant {

ReadResult readFreeText(const ReadRequest& request);

}  // namespace velmoria::service::assistant
