import { apiClient } from '@/core/api/apiClient'
import type { ApiEnvelope } from '@/core/api/types'

/** A copy of the store on this machine, as the service lists it. */
export interface StoredCopy {
  name: string
  kind: 'daily' | 'weekly' | 'beforeUpdate' | 'beforeRestore'
  day: string
  bytes: number
}

export interface BackupList {
  /** False when the store is not one the service copies (a team's PostgreSQL). */
  available: boolean
  /** Whether a copy may be put back from this page (a store serving this machine alone). */
  restoreAllowed: boolean
  copies: StoredCopy[]
}

export interface CalendarFeedState {
  active: boolean
  includeRecords?: boolean
  createdAt?: string
  lastReadAt?: string | null
  /** Only in the reply that made the address: the service cannot show it again. */
  url?: string
}

export const ownDataApi = {
  backups: () => apiClient.get('/backups') as Promise<ApiEnvelope<BackupList>>,
  restore: (name: string) =>
    apiClient.post('/backups/restore', { name }) as Promise<ApiEnvelope<{ restored: string }>>,
  calendarFeed: () => apiClient.get('/calendar-feed') as Promise<ApiEnvelope<CalendarFeedState>>,
  createCalendarFeed: (includeRecords: boolean) =>
    apiClient.post('/calendar-feed', { includeRecords }) as Promise<ApiEnvelope<CalendarFeedState>>,
  revokeCalendarFeed: () =>
    apiClient.delete('/calendar-feed', { data: {} }) as Promise<ApiEnvelope<{ revoked: boolean }>>,
}
