/** The quick buttons API object: each function returns the reply body unchanged. */
import { apiClient } from '@/core/api/apiClient'
import type { TimeRecord } from '../types'

export interface QuickButton {
  id: number
  icon: string
  name: string
  tags: string[]
  startTime: string
  endTime: string
  /** Missing counts as true. */
  useTimeRange?: boolean
  sortOrder: number
  rating: number
}

export type QuickButtonFields = Omit<QuickButton, 'id'>

export interface RecordFromButtonData {
  record?: TimeRecord
  dates?: string[]
}

export const quickButtonsApi = {
  getButtons() {
    return apiClient.get<{ buttons: QuickButton[] }>('/quick-buttons')
  },
  createButton(fields: QuickButtonFields) {
    return apiClient.post<{ button: QuickButton }>('/quick-buttons', fields)
  },
  updateButton(id: number, changes: Partial<QuickButtonFields>) {
    return apiClient.put<{ button: QuickButton }>(`/quick-buttons/${id}`, changes)
  },
  deleteButton(id: number) {
    return apiClient.delete<{ id: number }>(`/quick-buttons/${id}`)
  },
  createRecordFromButton(id: number, date: string) {
    return apiClient.post<RecordFromButtonData>(`/quick-buttons/${id}/record`, { date })
  },
}
