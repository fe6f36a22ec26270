import type { MessageTree } from '../types'

// Texts of the in-progress record and of the capture box's save questions.
export default {
  recordPage: {
    capture: {
      pendingContinue: 'Save anyway',
      pendingCancel: 'Cancel',
    },
    open: {
      card: 'Record in progress',
      label: 'In progress · started {start} · {elapsed} so far',
      startOnDay: '{month}/{day} {time}',
      elapsedHours: '{hours} h {minutes} min',
      elapsedMinutes: '{minutes} min',
      overdue:
        'More than 24 hours have passed. Discard it and enter the full start and end times in the box instead.',
      end: 'End',
      discard: 'Discard',
      keep: 'Keep',
      discardPrompt: 'Discarding creates no record',
      endPrompt: 'End “{content}” at {time}?',
      cancel: 'Cancel',
      continue: 'Keep going',
      endAt: 'End at {time}',
      tooShort: 'The end must be at least 1 minute after the start',
      tooLong:
        'This has been in progress for over 24 hours. Discard it and enter the full times in the box instead',
      started: 'Started: {content} (from {time}, in progress)',
      ended: 'Recorded: {content} ({start}-{end})',
      endFailed: 'Could not end it, please try again',
      actionFailed: 'That did not work, please try again',
    },
  },
} satisfies MessageTree
