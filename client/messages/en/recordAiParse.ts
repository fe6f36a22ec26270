import type { MessageTree } from '../types'

// Texts of the capture box's "AI 解析" panel: the draft, its checks and its batch save.
export default {
  recordAiParse: {
    button: 'AI parse',
    buttonHint: 'Turn free text into an editable draft of records',
    heading: 'AI parse result',
    parsingHeading: 'Sorting out records…',
    count: '{count} line · editable | {count} lines · editable',
    draftLabel: 'AI parse draft, one record per line',
    newTagsTitle: 'New tags, saved only when ticked:',
    save: 'Check and save',
    saving: 'Checking and saving…',
    restart: 'Start over',
    close: 'Close',
    tooLong: 'At most 8000 characters per parse; please shorten the text',
    replaceAsk: 'Parsing again replaces the draft below.',
    keepDraft: 'Keep draft',
    replaceConfirm: 'Parse again',
    malformed: 'The AI answer was malformed; please parse again',
    nothing: 'No activity that already happened was found; add some detail and try again.',
    stale:
      'The text or the day changed; the draft below is still the last result. Press AI parse again to update it.',
    failed: 'Something went wrong, please try again later',
    failedGeneric: 'Something went wrong, please try again later',
    tooManyLines: 'At most 30 records per save; please split them up',
    linePrefix: 'Line {n} ',
    line: {
      format: 'is incomplete; write “09:00-10:00 activity #tag”, one record per line',
      tagQuote: 'has a badly quoted tag',
      tagInvalid: 'has an invalid tag',
      noContent: 'needs an activity',
      tooManyTags: 'has more than 5 tags',
    },
    itemPrefix: 'Item {n}: ',
    item: {
      content: 'write an activity of 1 to 1000 characters',
      missingTime: 'add a start and an end; the AI does not guess missing times',
      invalidTime: 'the date or time does not exist, please choose again',
      skippedTime: 'the date or time does not exist in the current time zone',
      endBeforeStart: 'the end must be after the start; for a span past midnight change the end date',
      future:
        'a time still to come cannot be saved as done. Check the date and AM/PM and edit the time; no need to reload the page',
      tags: 'choose at most 5 valid tags',
    },
    noneSelected: 'Choose at least one record',
    overlap: 'Lines {lines} overlap in time; change a time or delete one of them',
    conflictCheckFailed: 'Could not check for duplicates; try again. Nothing was saved',
    conflict: {
      duplicate: 'already exists as a record',
      overlap: 'overlaps an existing record',
      tail: '; change the time or delete the line. Existing records are never overwritten.',
    },
    saveFailed: 'Saving failed',
    saved:
      'Saved {count} time record. The text above stays for checking; do not send the same batch again. | Saved {count} time records. The text above stays for checking; do not send the same batch again.',
    tagsNotLearned:
      'New tags could not be added to the library; add them later, and do not save the records again.',
    networkHint:
      ' If the network dropped, reload the home page and check what was saved before trying again.',
    restartAsk: 'This clears the text and the unsaved result; saved records are not affected.',
    restartConfirm: 'Clear',
    keepEditing: 'Keep editing',
    closeAsk: 'Discard the parse result? The text above stays.',
    closeConfirm: 'Discard',
  },
} satisfies MessageTree
