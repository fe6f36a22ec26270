import type { MessageTree } from '../types'

// Texts of the input assistant 小印: its button, panel, cards and settings switch.
export default {
  assistant: {
    name: 'Xiaoyin',
    title: 'AI entry assistant',
    open: 'Tell Xiaoyin',
    close: 'Close',
    greeting:
      'Hi! Say one sentence and I will put it on your timeline, your todos or your inbox. Click an example below to fill it in:',
    examples: {
      done: 'Something already done (timeline)',
      todo: 'Something to do (todos)',
      idea: 'An idea for later (inbox)',
      several: 'Several things at once',
    },
    tipTag: 'To choose a tag, just say “记到#工作”; otherwise I suggest one from your tag library',
    tipType: 'When a sentence could be done or to do, I let you choose “Save as” a record or a todo',
    thinking: 'Reading…',
    unknownFallback:
      'I found nothing to record in that. Try saying what you did and from when to when, or what you plan to do.',
    requestFailed: 'Request failed',
    failure: {
      failed: 'Could not read that, please try again',
      timeout: 'The AI could not finish in time (a long text or tricky times). Retrying usually works.',
    },
    retry: 'Retry',
    placeholder: 'Type or dictate a sentence…',
    inputLabel: 'What to record',
    enterToSend: 'Enter to send',
    listening: 'Listening…',
    send: 'Send',
    voice: {
      start: 'Voice input (click to start/stop)',
      stop: 'Stop voice input',
      unsupported: 'Voice input works only in Chrome',
      denied: 'Microphone access was denied; allow it in the browser settings',
      failed: 'Speech recognition failed, please try again',
    },
    type: {
      record: 'Time record',
      todo: 'Todo',
      inbox: 'Inbox',
      as: 'Save as',
    },
    field: {
      start: 'Start',
      end: 'End',
      date: 'Date',
      time: 'Time',
    },
    needTimeForRecord: 'Without a start and an end it cannot be a time record',
    newTag: 'new',
    removeTag: 'Remove tag {name}',
    problem: {
      noTime: 'This sentence has no times, so it cannot be a time record',
      noContent: 'This one has no content to record',
    },
    confirm: 'Save',
    cancel: 'Cancel',
    confirmed: 'Saved',
    cancelled: 'Cancelled',
    target: {
      todo: 'todos',
      inbox: 'the inbox',
      record: 'time records',
    },
    savedTo: '✅ Saved to {target}',
    saveFailed: 'Could not save: {msg}',
    bulk: {
      counts: '{n} in all, {p} to confirm',
      confirmAll: 'Save all',
      cancelAll: 'Cancel all',
      someFailed: 'Saved: {ok}. Failed: {failed}; you can retry them one by one',
      someSkipped:
        'Saved: {ok}. Not saved for lack of times: {skipped}; make them todos or add times and try again',
      allSaved: '✅ Saved {count} item | ✅ Saved {count} items',
    },
    save: {
      missingTime: 'The time record lacks a start or an end',
      unreadableTime: 'Unreadable time: ',
    },
    records: {
      unsupported:
        'The service does not support AI records on the home page yet; update and restart it, then try again',
      timeout: 'The AI reading timed out; shorten the text and try again. Your text and draft are kept',
    },
    settings: {
      title: 'Xiaoyin · AI entry assistant',
      switch: 'Show Xiaoyin at the bottom right of every page',
      hint: 'When off, the button and the panel are hidden; you can turn it back on here at any time.',
    },
  },
} satisfies MessageTree
