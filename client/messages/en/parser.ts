import type { MessageTree } from '../types'

// Texts of the one-sentence time parser and of the capture preview's length rules.
export default {
  timeParser: {
    errors: {
      emptyInput: 'Nothing entered',
      missingContent: 'The activity is missing',
      endNotAfterStart: 'The end time must be later than the start time',
      openStartOnly: 'Only a start time',
      unrecognisedTime: 'Time format not recognised',
      skippedTime: 'This time does not exist in the current time zone. Please choose another time.',
    },
    openStartHint: 'From {time}: saved as “in progress”; click “End” when you finish to add the end time.',
    duration: {
      hours: '{hours} h',
      minutes: '{minutes} min',
      hoursMinutes: '{hours} h {minutes} min',
    },
  },
  timeRecord: {
    input: {
      tooLong:
        'The entry is too long ({count} characters; the limit is 500). Split it into several records or shorten it.',
      contentOnly: 'Please describe the activity! Tags alone are not enough — say what you actually did 😊',
      contentWarning: 'The entry is long ({count} characters); consider keeping it under 400.',
    },
  },
} satisfies MessageTree
