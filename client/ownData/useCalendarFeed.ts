import { reactive } from 'vue'
import { ownDataApi, type CalendarFeedState } from './api'

export type FeedProblem = 'loadFailed' | 'actionFailed' | null

/**
 * The calendar address: whether one is active, and making, replacing or ending it. The address
 * itself is known only right after it was made (the service keeps a digest), so it lives here
 * until the panel closes and is never stored.
 */
export function useCalendarFeed(deps: {
  api?: typeof ownDataApi
  /** Asked before an active address is replaced or ended. */
  confirm: (action: 'regenerate' | 'revoke') => Promise<boolean>
}) {
  const api = deps.api ?? ownDataApi
  const state = reactive({
    loading: false,
    busy: false,
    feed: { active: false } as CalendarFeedState,
    includeRecords: false,
    url: '',
    problem: null as FeedProblem,
  })

  function take(data: CalendarFeedState | undefined) {
    state.feed = { active: data?.active === true, ...data }
    if (typeof data?.includeRecords === 'boolean') state.includeRecords = data.includeRecords
  }

  async function load(): Promise<void> {
    state.loading = true
    state.problem = null
    try {
      const body = await api.calendarFeed()
      if (body?.success !== true) throw new Error('refused')
      take(body.data)
    } catch {
      state.problem = 'loadFailed'
    } finally {
      state.loading = false
    }
  }

  async function create(): Promise<void> {
    if (state.busy) return
    if (state.feed.active && !(await deps.confirm('regenerate'))) return
    state.busy = true
    state.problem = null
    try {
      const body = await api.createCalendarFeed(state.includeRecords)
      if (body?.success !== true || typeof body.data?.url !== 'string') throw new Error('refused')
      take(body.data)
      state.url = body.data.url
    } catch {
      state.problem = 'actionFailed'
    } finally {
      state.busy = false
    }
  }

  async function revoke(): Promise<void> {
    if (state.busy || !state.feed.active) return
    if (!(await deps.confirm('revoke'))) return
    state.busy = true
    state.problem = null
    try {
      const body = await api.revokeCalendarFeed()
      if (body?.success !== true) throw new Error('refused')
      state.feed = { active: false }
      state.url = ''
    } catch {
      state.problem = 'actionFailed'
    } finally {
      state.busy = false
    }
  }

  return { state, load, create, revoke }
}
