import { describe, expect, it, vi } from 'vitest'
import {
  captureLocation,
  createCityResolver,
  LOCATION_MESSAGES,
  LOCATION_SNAPSHOT_PREFIX,
  type LocationEnvironment,
} from './location'

const NOW = Date.parse('2026-05-01T08:00:00.000Z')

function environment(overrides: Partial<LocationEnvironment> & { fix?: () => GeolocationPosition } = {}) {
  const storage = new Map<string, string>()
  const session = {
    getItem: (k: string) => storage.get(k) ?? null,
    setItem: (k: string, v: string) => void storage.set(k, v),
    removeItem: (k: string) => void storage.delete(k),
  } as unknown as Storage
  const getCurrentPosition = vi.fn((ok: PositionCallback, fail: PositionErrorCallback) => {
    try {
      ok(
        overrides.fix
          ? overrides.fix()
          : ({
              coords: { latitude: 31.1234567, longitude: 121.7654321, accuracy: 12.6 },
              timestamp: NOW,
            } as GeolocationPosition),
      )
    } catch (error) {
      fail(error as GeolocationPositionError)
    }
  })
  const env: LocationEnvironment = {
    isSecureContext: () => true,
    geolocation: () => ({ getCurrentPosition }) as unknown as Geolocation,
    sessionStorage: () => session,
    now: () => NOW,
    ...overrides,
  }
  return { env, storage, getCurrentPosition }
}

describe('capturing a location for a record', () => {
  it('rounds the fix, names the city and keeps a per-user snapshot', async () => {
    const { env, storage } = environment()
    const location = await captureLocation(7, async () => '上海', env)
    expect(location).toEqual({
      latitude: 31.123457,
      longitude: 121.765432,
      accuracy: 13,
      label: '上海',
      source: 'browser',
      capturedAt: new Date(NOW).toISOString(),
    })
    expect(JSON.parse(storage.get(LOCATION_SNAPSHOT_PREFIX + '7')!)).toEqual(location)
  })

  it.each([
    { age: 60_000, asks: 0, label: 'a snapshot younger than five minutes is reused' },
    { age: 5 * 60_000, asks: 1, label: 'a snapshot five minutes old is replaced' },
  ])('$label', async ({ age, asks }) => {
    const { env, storage, getCurrentPosition } = environment()
    storage.set(
      LOCATION_SNAPSHOT_PREFIX + 'guest',
      JSON.stringify({
        latitude: 1,
        longitude: 2,
        accuracy: null,
        source: 'browser',
        capturedAt: new Date(NOW - age).toISOString(),
      }),
    )
    await captureLocation(null, async () => '', env)
    expect(getCurrentPosition).toHaveBeenCalledTimes(asks)
  })

  it('a city lookup failure still returns the place without a label', async () => {
    const { env } = environment()
    const location = await captureLocation(7, () => Promise.reject(new Error('offline')), env)
    expect(location.label).toBeUndefined()
  })

  it.each([
    { code: 1, message: LOCATION_MESSAGES.denied },
    { code: 2, message: LOCATION_MESSAGES.unavailable },
    { code: 3, message: LOCATION_MESSAGES.timeout },
    { code: 9, message: LOCATION_MESSAGES.other },
  ])('a position error with code $code reads "$message"', async ({ code, message }) => {
    const { env } = environment({
      fix: () => {
        throw { code }
      },
    })
    await expect(captureLocation(7, async () => '', env)).rejects.toThrow(message)
  })

  it.each([
    { overrides: { isSecureContext: () => false }, message: LOCATION_MESSAGES.insecure },
    { overrides: { geolocation: () => undefined }, message: LOCATION_MESSAGES.unsupported },
  ])('refuses with "$message" where the browser cannot locate', async ({ overrides, message }) => {
    const { env } = environment(overrides)
    await expect(captureLocation(7, async () => '', env)).rejects.toThrow(message)
  })
})

describe('naming a saved place', () => {
  it('shares one request for points equal to four decimals', async () => {
    const lookup = vi.fn(async () => '杭州')
    const resolve = createCityResolver(lookup)
    const names = await Promise.all([
      resolve(30.27411, 120.15511),
      resolve(30.27409, 120.15509),
      resolve(31, 121),
    ])
    expect(names).toEqual(['杭州', '杭州', '杭州'])
    expect(lookup).toHaveBeenCalledTimes(2)
  })
})
