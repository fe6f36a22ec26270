import { ref } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { t } from '@/core/i18n'
import { recordsApi } from '../api'
import { captureLocation, createCityResolver, isLocationCaptureOn, LocationError } from '../location'
import type { CaptureLocation } from '../types'

// One shared resolver, so that every view naming the same place asks the service once.
const resolveCityShared = createCityResolver(recordsApi.resolveCity)

/** Location capture for record and review editors: a fix when the user asked for it, and place names. */
export function useCaptureLocation() {
  const auth = useAuthStore()
  const capturing = ref(false)
  const lastError = ref<string | null>(null)

  /** A position for a record, or null when capture is off or the fix failed (the text is in lastError). */
  async function captureForRecord(): Promise<CaptureLocation | null> {
    lastError.value = null
    if (!isLocationCaptureOn(auth.user?.settings)) return null
    capturing.value = true
    try {
      return await captureLocation(auth.user?.id ?? null, recordsApi.resolveCity)
    } catch (error) {
      lastError.value =
        error instanceof LocationError
          ? t(`timeRecord.location.${error.reason}`)
          : t('timeRecord.location.other')
      return null
    } finally {
      capturing.value = false
    }
  }

  /** What a saved place is shown as: its city, else a plain "location recorded". */
  function locationLabel(location: CaptureLocation | null | undefined): string {
    if (!location) return ''
    return location.label || t('timeRecord.location.recorded')
  }

  /** Names a place saved without a city; failures leave it unnamed. */
  async function resolveLabel(location: CaptureLocation): Promise<string> {
    if (location.label) return location.label
    try {
      return await resolveCityShared(location.latitude, location.longitude)
    } catch {
      return ''
    }
  }

  return { capturing, lastError, captureForRecord, locationLabel, resolveLabel }
}
