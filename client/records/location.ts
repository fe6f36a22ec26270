/**
 * Where a record is saved: one browser position fix, reused for five minutes
 * through a per-user snapshot in session storage, with the city named by the
 * service. Shared with the diary.
 */
import type { CaptureLocation } from './types'

export const LOCATION_SNAPSHOT_PREFIX = 'qz_location_snapshot_'
export const LOCATION_MAX_AGE_MS = 5 * 60 * 1000
export const LOCATION_TIMEOUT_MS = 8000

export const LOCATION_MESSAGES = {
  insecure: '定位需要通过 HTTPS 安全连接使用',
  unsupported: '当前浏览器不支持定位',
  denied: '定位权限未开启，请在浏览器地址栏中允许位置权限',
  unavailable: '暂时无法获取当前位置，请稍后重试',
  timeout: '获取位置超时，请稍后重试',
  other: '暂时无法获取当前位置',
} as const

export const LOCATION_FALLBACK_LABEL = '已记录位置'

export interface LocationEnvironment {
  isSecureContext: () => boolean
  geolocation: () => Geolocation | undefined
  sessionStorage: () => Storage | undefined
  now: () => number
}

export const browserLocationEnvironment: LocationEnvironment = {
  isSecureContext: () => typeof window !== 'undefined' && window.isSecureContext === true,
  geolocation: () => (typeof navigator !== 'undefined' ? navigator.geolocation : undefined),
  sessionStorage: () => {
    try {
      return typeof sessionStorage === 'undefined' ? undefined : sessionStorage
    } catch {
      return undefined
    }
  },
  now: () => Date.now(),
}

export type LocationFailure = keyof typeof LOCATION_MESSAGES

/** A failed fix; `reason` names the catalogue text (`timeRecord.location.<reason>`). */
export class LocationError extends Error {
  readonly reason: LocationFailure
  constructor(reason: LocationFailure) {
    super(LOCATION_MESSAGES[reason])
    this.name = 'LocationError'
    this.reason = reason
  }
}

/** Whether the user's settings ask for a location on save. */
export function isLocationCaptureOn(settings: unknown): boolean {
  if (typeof settings !== 'object' || settings === null) return false
  const capture = (settings as { locationCapture?: { enabled?: unknown } }).locationCapture
  return capture?.enabled === true
}

function round(value: number, digits: number): number {
  const factor = 10 ** digits
  return Math.round(value * factor) / factor
}

function snapshotKey(userId: number | string | null | undefined): string {
  return LOCATION_SNAPSHOT_PREFIX + (userId === null || userId === undefined ? 'guest' : String(userId))
}

function readSnapshot(storage: Storage | undefined, key: string, now: number): CaptureLocation | null {
  if (!storage) return null
  try {
    const raw = storage.getItem(key)
    if (!raw) return null
    const parsed = JSON.parse(raw) as CaptureLocation
    const at = Date.parse(parsed?.capturedAt)
    if (
      typeof parsed?.latitude === 'number' &&
      typeof parsed?.longitude === 'number' &&
      !Number.isNaN(at) &&
      at <= now &&
      now - at < LOCATION_MAX_AGE_MS
    ) {
      return parsed
    }
    storage.removeItem(key)
  } catch {
    try {
      storage.removeItem(key)
    } catch {
      // Storage refused: the next fix simply asks again.
    }
  }
  return null
}

function positionError(error: GeolocationPositionError): LocationError {
  switch (error.code) {
    case 1:
      return new LocationError('denied')
    case 2:
      return new LocationError('unavailable')
    case 3:
      return new LocationError('timeout')
    default:
      return new LocationError('other')
  }
}

function currentPosition(geolocation: Geolocation): Promise<GeolocationPosition> {
  return new Promise((resolve, reject) => {
    geolocation.getCurrentPosition(resolve, (error) => reject(positionError(error)), {
      enableHighAccuracy: false,
      timeout: LOCATION_TIMEOUT_MS,
      maximumAge: LOCATION_MAX_AGE_MS,
    })
  })
}

/** One position for a record, or a LocationError with the text to show. */
export async function captureLocation(
  userId: number | string | null | undefined,
  resolveCity: (latitude: number, longitude: number) => Promise<string>,
  env: LocationEnvironment = browserLocationEnvironment,
): Promise<CaptureLocation> {
  if (!env.isSecureContext()) throw new LocationError('insecure')
  const geolocation = env.geolocation()
  if (!geolocation) throw new LocationError('unsupported')
  const storage = env.sessionStorage()
  const key = snapshotKey(userId)
  const snapshot = readSnapshot(storage, key, env.now())
  if (snapshot) return snapshot

  const position = await currentPosition(geolocation)
  const location: CaptureLocation = {
    latitude: round(position.coords.latitude, 6),
    longitude: round(position.coords.longitude, 6),
    accuracy: Number.isFinite(position.coords.accuracy) ? Math.round(position.coords.accuracy) : null,
    source: 'browser',
    capturedAt: new Date(position.timestamp || env.now()).toISOString(),
  }
  try {
    const city = await resolveCity(location.latitude, location.longitude)
    if (city) location.label = city
  } catch {
    // Without a city the place is still worth keeping.
  }
  try {
    storage?.setItem(key, JSON.stringify(location))
  } catch {
    // A full storage only means the next record asks for a fix again.
  }
  return location
}

/** Naming a saved place shares one request per point rounded to four decimals. */
export function createCityResolver(resolveCity: (latitude: number, longitude: number) => Promise<string>) {
  const running = new Map<string, Promise<string>>()
  return (latitude: number, longitude: number): Promise<string> => {
    const key = `${latitude.toFixed(4)},${longitude.toFixed(4)}`
    const pending = running.get(key)
    if (pending) return pending
    const request = resolveCity(latitude, longitude).finally(() => running.delete(key))
    running.set(key, request)
    return request
  }
}
