/**
 * Turning location capture on asks the browser for one fresh fix first, so the switch is only on
 * once the browser really gives a position. The saved place itself is the records area's work.
 */

export type LocationProblem = 'insecure' | 'unsupported' | 'denied' | 'unavailable' | 'timeout' | 'other'

// The per-user snapshot the records area keeps in session storage; dropped when capture goes off.
const SNAPSHOT_PREFIX = 'qz_location_snapshot_'

export function dropLocationSnapshot(userId: number): void {
  try {
    sessionStorage.removeItem(SNAPSHOT_PREFIX + userId)
  } catch {
    // Nothing stored, or storage refused: nothing to drop.
  }
}

export function freshPosition(
  geolocation: Geolocation | undefined = typeof navigator === 'undefined' ? undefined : navigator.geolocation,
  secure = typeof window !== 'undefined' && window.isSecureContext === true,
): Promise<void> {
  if (!secure) return Promise.reject(new LocationConsentError('insecure'))
  if (!geolocation) return Promise.reject(new LocationConsentError('unsupported'))
  return new Promise((resolve, reject) => {
    geolocation.getCurrentPosition(
      () => resolve(),
      (error) =>
        reject(
          new LocationConsentError(
            error.code === 1
              ? 'denied'
              : error.code === 2
                ? 'unavailable'
                : error.code === 3
                  ? 'timeout'
                  : 'other',
          ),
        ),
      { enableHighAccuracy: false, timeout: 8000, maximumAge: 0 },
    )
  })
}

export class LocationConsentError extends Error {
  readonly problem: LocationProblem
  constructor(problem: LocationProblem) {
    super(problem)
    this.problem = problem
  }
}
