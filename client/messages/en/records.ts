import type { MessageTree } from '../types'

export default {
  timeRecord: {
    store: {
      fetchFailed: 'Could not load records',
      saveFailed: 'Could not save the records',
      updateFailed: 'Could not update the record',
      deleteFailed: 'Could not delete the record',
      focusFailed: 'Could not save the focus record',
      sessionChanged: 'The account has changed. Reopen the record and save again.',
      rangeStale: 'Records or account changed. Please reload.',
      badPaging: 'The record paging information is invalid',
      incomplete: 'Records were not loaded completely. Please try again.',
    },
    location: {
      insecure: 'Location needs a secure HTTPS connection',
      unsupported: 'This browser does not support location',
      denied: 'Location permission is off. Allow it in the browser address bar.',
      unavailable: 'Your location is not available right now. Please try again later.',
      timeout: 'Getting your location timed out. Please try again later.',
      other: 'Your location is not available right now',
      recorded: 'Location recorded',
    },
  },
} satisfies MessageTree
