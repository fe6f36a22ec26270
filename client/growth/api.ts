/** The growth system's service calls; each returns the reply body unchanged. */
import { apiClient } from '@/core/api/apiClient'

export const growthApi = {
  overview() {
    return apiClient.get<unknown>('/growth/overview')
  },
  claim(id: number | string) {
    return apiClient.post<{ claimed: boolean }>(`/growth/claim/${encodeURIComponent(String(id))}`)
  },
  toggle(enabled: boolean) {
    return apiClient.post<{ enabled: boolean }>('/growth/toggle', { enabled })
  },
}
