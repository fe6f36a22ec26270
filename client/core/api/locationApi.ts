import { apiClient } from './apiClient'

export const locationApi = {
  /** The city at a point, or "" when the service names none. */
  async reverseGeocode(latitude: number, longitude: number): Promise<string> {
    const body = await apiClient.post<{ city?: unknown }>('/location/reverse-geocode', {
      latitude,
      longitude,
    })
    const city = body.data?.city
    return typeof city === 'string' ? city : ''
  },
}
