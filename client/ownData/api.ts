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

/** What an import adds, per table of the archive, and what it leaves out. */
export interface ImportReport {
  preview: boolean
  added: Record<string, number>
  skipped: Record<string, number>
  conflicts: { table: string; content: string; startTime: string; endTime: string }[]
  uploads: number
  unknownTables: string[]
}

export const archiveApi = {
  download: () =>
    apiClient.get('/account/archive', { responseType: 'blob', timeout: 300_000 }) as unknown as Promise<Blob>,
  importFile: (file: Blob, preview: boolean) => {
    const form = new FormData()
    form.append('archive', file, 'velmoria-archive.zip')
    return apiClient.post('/account/import', form, {
      params: preview ? { preview: '1' } : undefined,
      timeout: 300_000,
    }) as Promise<ApiEnvelope<ImportReport>>
  },
}
