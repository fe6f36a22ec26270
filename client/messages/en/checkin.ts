import type { MessageTree } from '../types'

export default {
  checkin: {
    button: 'Check in',
    buttonDone: 'Checked in {time}',
    viewCard: 'View the check-in card; time and statistics can be changed',
    title: 'Check in',
    backfill: 'Late check-in',
    cardTitle: "Today's check-in",
    hintDefault:
      'By default the check-in time counts as your wake-up time. Not for you? Choose “Check in only” to keep wake-up times out of it.',
    hintAfterNoon:
      "The check-in counts as your wake-up time by default: did you just get up, or are you recording today's wake-up time later? You may also choose “Check in only”.",
    hintCheckin:
      'This only records the check-in time; it is not taken as a wake-up time and creates no activity record or timer.',
    zone: 'Current time zone: {zone}',
    otherZone: 'Saved in time zone {zone}; saving will use the current zone.',
    first: 'First check-in: {time}',
    time: 'Check-in time',
    meaningWake: 'As my wake-up time',
    meaningCheckin: 'Check in only, not a wake-up time',
    streak: 'Streak',
    total: 'Total check-ins',
    wakeStats: 'Wake-up times',
    average: 'Average of the last {days} days',
    validDays: '{count} day counted | {count} days counted',
    save: 'Save',
    close: 'Close',
    back: 'Back',
    saved: 'Saved in this browser; click to change it.',
    unsynced: 'The check-in is saved on this device but not yet sent; please retry when online.',
    retrySync: 'Retry sending',
    error: {
      storage:
        "This browser's storage could not be read or written, so this change was not saved. Check the storage permission and retry; existing data will not be overwritten.",
      invalid: 'This time is invalid or does not exist in the current time zone; please choose another.',
      future: 'A check-in cannot lie in the future; please change the date or time.',
      clock:
        'The device clock is earlier than the saved check-in, so the change was not saved. Please check the system date and time.',
      duplicate: 'You already checked in today; the saved time is shown. To change it, confirm and save.',
      changed:
        "Another window changed this day's check-in; the time was refreshed. Please confirm before saving.",
    },
    share: {
      title: "Today's check-in",
      backfillTitle: 'Late check-in',
      date: '{month}/{day}/{year}',
      wakeLabel: 'Wake-up time',
      checkinLabel: 'Check-in time',
      days: 'days',
      line1: 'Today, keep a moment for yourself',
      line2: 'Turn an ordinary day into your own rhythm.',
      product: 'Velmoria',
      tagline: 'Time records · Todos · Diary',
      scan: 'Scan to visit',
      note: 'Kept on this device · includes late check-ins · not ranking data',
      nextScene: 'Another background',
      save: 'Save card',
      hint: 'Save it and share it yourself; on a phone, long-press the picture to save it. The data stays in this browser and does not sync across devices.',
      failed: 'The check-in was saved, but the card could not be made; please try again.',
    },
  },
} satisfies MessageTree
