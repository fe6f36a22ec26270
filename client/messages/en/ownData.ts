import type { MessageTree } from '../types'

export default {
  ownData: {
    retry: 'Retry',
    backups: {
      title: 'Backups on this computer',
      intro:
        'Velmoria backs up the data on this computer once a day and keeps the last 7 days and 4 weeks; it also takes a backup before every update.',
      loading: 'Loading…',
      loadFailed: 'Could not load the backups',
      empty: 'No backups yet. The first one is made shortly.',
      notAvailable: 'The data of this service is backed up by its administrator.',
      restoreNotAllowed: 'Data on a shared service cannot be restored here.',
      restore: 'Restore',
      restoreOne: 'Restore the {kind} of {day}',
      restoring: 'Restoring…',
      cancel: 'Cancel',
      confirmTitle: 'Restore from a backup',
      confirm:
        'Restore the {kind} of {day}? The data of every account on this computer goes back to that time; the current data is kept as “Data before restoring”.',
      restoreFailed: 'The backup could not be restored; your data is unchanged',
      kind: {
        daily: 'daily backup',
        weekly: 'weekly backup',
        beforeUpdate: 'backup before an update',
        beforeRestore: 'data before restoring',
      },
    },
    feed: {
      title: 'Calendar subscription',
      intro:
        'Subscribe to your planned todos (the past 60 and the next 180 days) in a calendar app. The address is shown only once: keep it like a password.',
      inactive: 'Off',
      active: 'On · created {date}',
      lastRead: 'last read {date}',
      neverRead: 'not read yet',
      includeRecords: 'Include time records',
      create: 'Create address',
      regenerate: 'Create a new address',
      regenerateConfirm:
        'A new address stops the old one at once; calendars subscribed to it need the new one. Continue?',
      revoke: 'Turn off',
      revokeConfirm: 'Calendars subscribed to this address will stop updating. Continue?',
      urlLabel: 'Subscription address',
      copy: 'Copy',
      copied: 'Copied',
      copyFailed: 'Could not copy; select the address and copy it yourself',
      shownOnce: 'Once you leave this page the address cannot be shown again.',
      loadFailed: 'Could not load the subscription',
      actionFailed: 'That did not work. Please try again later',
    },
  },
} satisfies MessageTree
