/** The check-ins API object: each function returns the reply body unchanged. */
import { apiClient } from '@/core/api/apiClient'
import type { QueueItem } from './checkinBook'

export const checkinApi = {
  /** Tells the service that the day was checked in (a POST: never answered from a cache). */
  recordCheckIn(item: QueueItem) {
    return apiClient.post<{ recorded?: boolean }>('/home-checkins', item)
  },
}
