import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { apiClient } from '@/core/api/apiClient'
import { logActivity, resetActivityLog } from './activityLog'
import { FIRST_TOUCH_KEY, FIRST_TOUCH_MAX_AGE_MS } from './firstTouch'
import {
  queuedEvents,
  reportFirstUse,
  reportPageView,
  resetProductEvents,
  trackProductEvent,
} from './productEvents'

interface Sent {
  events: { eventName: string; context: Record<string, string>; properties: Record<string, unknown> }[]
  authorization: string | null
  keepalive: boolean
}

let sent: Sent[] = []
let failSends = false

beforeEach(() => {
  vi.useFakeTimers()
  // A fixed instant, so no case depends on when the suite runs.
  vi.setSystemTime(new Date('2026-10-20T04:00:00Z'))
  localStorage.clear()
  sessionStorage.clear()
  resetProductEvents()
  resetActivityLog()
  sent = []
  failSends = false
  vi.stubGlobal(
    'fetch',
    vi.fn(async (_url: string, init: RequestInit) => {
      const headers = new Headers(init.headers)
      sent.push({
        ...(JSON.parse(String(init.body)) as { events: Sent['events'] }),
        authorization: headers.get('authorization'),
        keepalive: Boolean(init.keepalive),
      })
      if (failSends) throw new TypeError('offline')
      return new Response('{"success":true}')
    }),
  )
  window.history.replaceState(null, '', '/app')
})

afterEach(() => vi.useRealTimers())

describe('product events', () => {
  it('sends at most 20 a batch every 1.5 s, drops the 101st, and loses a failed batch only', async () => {
    failSends = true
    for (let i = 0; i < 101; i++) trackProductEvent('feature_first_use', { feature: `f${i}` })
    expect(queuedEvents()).toHaveLength(100)
    await vi.advanceTimersByTimeAsync(1499)
    expect(sent).toHaveLength(0)
    await vi.advanceTimersByTimeAsync(1)
    expect(sent.map((batch) => batch.events.length)).toEqual([20])
    expect(queuedEvents()).toHaveLength(80)
    await vi.advanceTimersByTimeAsync(1500)
    expect(sent.map((batch) => batch.events.length)).toEqual([20, 20])
    expect(sent[1].events[0].properties).toEqual({ feature: 'f20' })
  })

  it('sends events queued before and after signing in in separate batches', async () => {
    trackProductEvent('landing_view')
    localStorage.setItem('auth_token', 'tok-1')
    trackProductEvent('session_identified')
    await vi.advanceTimersByTimeAsync(1500)
    expect(sent).toHaveLength(1)
    expect(sent[0].authorization).toBeNull()
    await vi.advanceTimersByTimeAsync(1500)
    expect(sent[1]).toMatchObject({ authorization: 'Bearer tok-1' })
    expect(sent[1].events.map((event) => event.eventName)).toEqual(['session_identified'])
  })

  it('keeps batches within 28 KiB and drops an entry too large on its own', async () => {
    trackProductEvent('feature_first_use', { note: 'x'.repeat(29 * 1024) })
    for (let i = 0; i < 4; i++) trackProductEvent('feature_first_use', { note: 'y'.repeat(9000), i })
    await vi.advanceTimersByTimeAsync(1500)
    await vi.advanceTimersByTimeAsync(1500)
    expect(sent.map((batch) => batch.events.length)).toEqual([3, 1])
    for (const batch of sent)
      expect(new TextEncoder().encode(JSON.stringify({ events: batch.events })).length).toBeLessThanOrEqual(
        28 * 1024,
      )
  })

  it('de-duplicates within 2 s, once per session, and never on the shared review page', async () => {
    trackProductEvent('landing_cta_click', { mode: 'register' })
    trackProductEvent('landing_cta_click', { mode: 'register' })
    reportPageView('/')
    reportPageView('/')
    window.history.replaceState(null, '', '/business-review/shared')
    trackProductEvent('landing_view', {}, { pagePath: '/' })
    expect(queuedEvents().map((entry) => entry.event.eventName)).toEqual([
      'landing_cta_click',
      'landing_view',
    ])

    window.history.replaceState(null, '', '/app')
    localStorage.setItem('auth_token', 'tok-1')
    reportFirstUse('timeline')
    reportFirstUse('timeline')
    expect(queuedEvents().filter((entry) => entry.event.eventName === 'feature_first_use')).toHaveLength(1)
  })

  it('keeps the first touch of a campaign for 90 days', () => {
    const lastContext = () => queuedEvents()[queuedEvents().length - 1].event.context
    window.history.replaceState(null, '', '/?utm_source=newsletter&utm_campaign=autumn')
    trackProductEvent('landing_view', {}, { dedupeMs: 0 })
    window.history.replaceState(null, '', '/app')
    vi.setSystemTime(Date.now() + FIRST_TOUCH_MAX_AGE_MS - 1000)
    trackProductEvent('landing_view', {}, { dedupeMs: 0 })
    expect(lastContext()).toMatchObject({ pagePath: '/app', utmSource: 'newsletter', utmCampaign: 'autumn' })
    vi.setSystemTime(Date.now() + 2000)
    trackProductEvent('landing_view', {}, { dedupeMs: 0 })
    expect(lastContext().utmSource).toBe('')
    expect(JSON.parse(localStorage.getItem(FIRST_TOUCH_KEY)!).utmSource).toBe('')
  })

  it('flushes with the keep-alive flag when the page is hidden', async () => {
    trackProductEvent('landing_view')
    window.dispatchEvent(new Event('pagehide'))
    await vi.advanceTimersByTimeAsync(0)
    expect(sent).toHaveLength(1)
    expect(sent[0].keepalive).toBe(true)
  })
})

describe('the activity log', () => {
  it('logs a view once a minute per detail, on the next turn, and swallows failures', async () => {
    const post = vi.spyOn(apiClient, 'post').mockRejectedValue(new Error('offline'))
    logActivity('view_analytics', { tab: 'ov' })
    logActivity('view_analytics', { tab: 'ov' })
    logActivity('view_analytics', { tab: 'tag' })
    logActivity('export_data', { format: 'pdf' })
    logActivity('export_data', { format: 'pdf' })
    expect(post).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(0)
    expect(post).toHaveBeenCalledTimes(4)
    expect(post).toHaveBeenCalledWith('/activity/log', {
      activity_type: 'view_analytics',
      activity_detail: { tab: 'ov' },
    })
    vi.advanceTimersByTime(60_000)
    logActivity('view_analytics', { tab: 'ov' })
    await vi.advanceTimersByTimeAsync(0)
    expect(post).toHaveBeenCalledTimes(5)
  })
})
