/**
 * Product events: anonymous visitor and session ids with first-touch campaign data, queued and
 * sent in small batches (at most 20 entries of one token and 28 KiB of JSON) 1.5 s after the
 * first event, one request at a time. A batch taken from the queue is gone whether or not its
 * request succeeds; every failure is swallowed.
 */
import { AUTH_TOKEN_KEY } from '@/core/api/apiClient'
import { apiEnvironment } from '@/core/api/apiEnvironment'
import {
  SESSION_KEY,
  VISITOR_KEY,
  campaignOf,
  firstTouch,
  newUuid,
  referrerOrigin,
  storedId,
} from './firstTouch'

export type ProductEventName =
  'landing_view' | 'session_identified' | 'feature_first_use' | 'landing_cta_click'

export interface ProductEvent {
  eventId: string
  eventName: ProductEventName
  visitorId: string
  sessionId: string
  context: {
    pagePath: string
    referrer?: string
    utmSource: string
    utmMedium: string
    utmCampaign: string
    utmContent: string
    utmTerm: string
  }
  properties: Record<string, unknown>
}

interface QueuedEvent {
  event: ProductEvent
  token: string
}

export interface TrackOptions {
  pagePath?: string
  oncePerSession?: boolean
  /** 0 disables the de-duplication; 2000 ms by default. */
  dedupeMs?: number
}

export const QUEUE_MAX = 100
export const BATCH_MAX = 20
export const BATCH_BYTES_MAX = 28 * 1024
export const SEND_DELAY_MS = 1500
export const SEND_TIMEOUT_MS = 3000
const SEEN_PREFIX = 'qz_commercial_seen:'
const SEEN_FALLBACK_MS = 30 * 60_000

const queue: QueuedEvent[] = []
const recent = new Map<string, number>()
const seenInMemory = new Map<string, number>()
const firstUses = new Set<string>()
let timer: ReturnType<typeof setTimeout> | null = null
let sending = false
let hooksInstalled = false

/** Back to a fresh page (tests). */
export function resetProductEvents(): void {
  queue.length = 0
  recent.clear()
  seenInMemory.clear()
  firstUses.clear()
  if (timer) clearTimeout(timer)
  timer = null
  sending = false
}

export function queuedEvents(): readonly QueuedEvent[] {
  return queue
}

function storedToken(): string {
  try {
    return localStorage.getItem(AUTH_TOKEN_KEY) ?? ''
  } catch {
    return ''
  }
}

function currentPath(): string {
  return typeof location === 'undefined' ? '/' : location.pathname
}

function onSharedReviewPage(path: string): boolean {
  return path.toLowerCase().startsWith('/business-review/shared')
}

function seenThisSession(key: string, now: number): boolean {
  try {
    if (sessionStorage.getItem(SEEN_PREFIX + key)) return true
    sessionStorage.setItem(SEEN_PREFIX + key, '1')
    return false
  } catch {
    const last = seenInMemory.get(key)
    if (last !== undefined && now - last < SEEN_FALLBACK_MS) return true
    seenInMemory.set(key, now)
    return false
  }
}

function buildEvent(
  name: ProductEventName,
  pagePath: string,
  properties: Record<string, unknown>,
): ProductEvent {
  const own = typeof location === 'undefined' ? '' : location.origin
  const current = campaignOf(
    typeof location === 'undefined' ? '' : location.search,
    referrerOrigin(typeof document === 'undefined' ? '' : document.referrer, own),
  )
  const touch = firstTouch(Date.now(), current)
  const context: ProductEvent['context'] = {
    pagePath,
    utmSource: touch.utmSource,
    utmMedium: touch.utmMedium,
    utmCampaign: touch.utmCampaign,
    utmContent: touch.utmContent,
    utmTerm: touch.utmTerm,
  }
  if (touch.referrer) context.referrer = touch.referrer
  return {
    eventId: newUuid(),
    eventName: name,
    visitorId: storedId(() => localStorage, VISITOR_KEY),
    sessionId: storedId(() => sessionStorage, SESSION_KEY),
    context,
    properties,
  }
}

export function trackProductEvent(
  name: ProductEventName,
  properties: Record<string, unknown> = {},
  options: TrackOptions = {},
): void {
  try {
    const pagePath = options.pagePath ?? currentPath()
    if (onSharedReviewPage(pagePath) || onSharedReviewPage(currentPath())) return
    const now = Date.now()
    const key = `${name}:${pagePath}:${JSON.stringify(properties)}`
    if (options.oncePerSession) {
      if (seenThisSession(key, now)) return
    } else {
      const dedupe = options.dedupeMs ?? 2000
      const last = recent.get(key)
      if (dedupe > 0 && last !== undefined && now - last < dedupe) return
      recent.set(key, now)
    }
    const event = buildEvent(name, pagePath, properties)
    if (queue.length >= QUEUE_MAX) return
    queue.push({ event, token: storedToken() })
    installPageHideHooks()
    scheduleSend(SEND_DELAY_MS)
  } catch {
    // Reporting never breaks the page.
  }
}

function scheduleSend(delay: number): void {
  if (timer || sending) return
  timer = setTimeout(() => {
    timer = null
    void sendBatch(false)
  }, delay)
}

function takeBatch(): QueuedEvent[] {
  const batch: QueuedEvent[] = []
  while (queue.length > 0 && batch.length < BATCH_MAX) {
    const next = queue[0]
    if (batch.length > 0 && next.token !== batch[0].token) break
    const size = new TextEncoder().encode(
      JSON.stringify({ events: [...batch, next].map((e) => e.event) }),
    ).length
    if (size > BATCH_BYTES_MAX) {
      if (batch.length === 0) {
        queue.shift() // an entry too large on its own is dropped
        continue
      }
      break
    }
    batch.push(queue.shift() as QueuedEvent)
  }
  return batch
}

export async function sendBatch(keepalive: boolean): Promise<void> {
  if (sending) return
  sending = true
  try {
    let batch: QueuedEvent[]
    try {
      batch = takeBatch()
    } catch {
      queue.splice(0, BATCH_MAX)
      return
    }
    if (batch.length === 0) return
    const headers: Record<string, string> = { 'Content-Type': 'application/json' }
    if (batch[0].token) headers.Authorization = `Bearer ${batch[0].token}`
    const controller = new AbortController()
    const limit = setTimeout(() => controller.abort(), SEND_TIMEOUT_MS)
    try {
      await fetch(`${apiEnvironment.getCurrentApiUrl()}/product-events/collect-batch`, {
        method: 'POST',
        headers,
        body: JSON.stringify({ events: batch.map((entry) => entry.event) }),
        credentials: 'omit',
        keepalive,
        signal: controller.signal,
      })
    } catch {
      // The batch is gone either way.
    } finally {
      clearTimeout(limit)
    }
  } finally {
    sending = false
    if (queue.length > 0) scheduleSend(SEND_DELAY_MS)
  }
}

function installPageHideHooks(): void {
  if (hooksInstalled || typeof window === 'undefined') return
  hooksInstalled = true
  const flush = () => {
    if (queue.length === 0) return
    if (timer) clearTimeout(timer)
    timer = null
    void sendBatch(true)
  }
  window.addEventListener('pagehide', flush)
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') flush()
  })
}

/** After every navigation: the landing view once per session, and an identified session per path. */
export function reportPageView(path: string): void {
  if (path === '/') trackProductEvent('landing_view', {}, { pagePath: path, oncePerSession: true })
  if (storedToken()) trackProductEvent('session_identified', {}, { pagePath: path, oncePerSession: true })
}

export type FirstUseFeature = 'timeline' | 'focus' | 'diary' | 'tag_analysis'

/** At most once per feature and token per page load, and only signed in. */
export function reportFirstUse(feature: FirstUseFeature): void {
  const token = storedToken()
  if (!token) return
  const key = `${feature}:${token}`
  if (firstUses.has(key)) return
  firstUses.add(key)
  trackProductEvent('feature_first_use', { feature }, { dedupeMs: 0 })
}

export function reportLandingCta(mode: 'register'): void {
  trackProductEvent('landing_cta_click', { mode, source: 'landing' }, { pagePath: '/' })
}
