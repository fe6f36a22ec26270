/** Anonymous ids and the first-touch campaign data of product events. */

export const VISITOR_KEY = 'qz_commercial_visitor_id'
export const SESSION_KEY = 'qz_commercial_session_id'
export const FIRST_TOUCH_KEY = 'qz_commercial_first_touch'
export const FIRST_TOUCH_MAX_AGE_MS = 2160 * 3_600_000

export interface Campaign {
  referrer: string
  utmSource: string
  utmMedium: string
  utmCampaign: string
  utmContent: string
  utmTerm: string
}

export interface FirstTouch extends Campaign {
  capturedAt: number
}

export function newUuid(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID()
  const bytes = new Uint8Array(16)
  crypto.getRandomValues(bytes)
  bytes[6] = (bytes[6] & 0x0f) | 0x40
  bytes[8] = (bytes[8] & 0x3f) | 0x80
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('')
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`
}

const fallbackIds: Record<string, string> = {}

/** An id kept in the given storage, created on first need; in memory for the page when storage fails. */
export function storedId(storage: () => Storage, key: string): string {
  try {
    const store = storage()
    const existing = store.getItem(key)
    if (existing) return existing
    const id = newUuid()
    store.setItem(key, id)
    return id
  } catch {
    fallbackIds[key] ??= newUuid()
    return fallbackIds[key]
  }
}

/** The referring page's origin, or "" for none or the page's own origin. */
export function referrerOrigin(referrer: string, ownOrigin: string): string {
  if (!referrer) return ''
  try {
    const origin = new URL(referrer).origin
    return origin === ownOrigin || origin === 'null' ? '' : origin
  } catch {
    return ''
  }
}

export function campaignOf(search: string, referrer: string): Campaign {
  const query = new URLSearchParams(search)
  return {
    referrer,
    utmSource: query.get('utm_source') ?? '',
    utmMedium: query.get('utm_medium') ?? '',
    utmCampaign: query.get('utm_campaign') ?? '',
    utmContent: query.get('utm_content') ?? '',
    utmTerm: query.get('utm_term') ?? '',
  }
}

/** The stored first touch while younger than 90 days, else one taken now (and stored). */
export function firstTouch(now: number, current: Campaign): FirstTouch {
  try {
    const stored = JSON.parse(localStorage.getItem(FIRST_TOUCH_KEY) ?? 'null') as FirstTouch | null
    if (
      stored &&
      typeof stored === 'object' &&
      typeof stored.capturedAt === 'number' &&
      now - stored.capturedAt < FIRST_TOUCH_MAX_AGE_MS
    )
      return stored
  } catch {
    // Taken anew.
  }
  const touch: FirstTouch = { ...current, capturedAt: now }
  try {
    localStorage.setItem(FIRST_TOUCH_KEY, JSON.stringify(touch))
  } catch {
    // Kept for this event only.
  }
  return touch
}
