/**
 * The user's frequent and recently used tags, shared by every tag selector of the window. The
 * lists belong to one account: they are emptied the moment the account or its token changes and
 * whenever records were written (`tags:history-changed`), and a reply that started before either
 * is dropped. The next use reads them again.
 */
import { effectScope, reactive, watch } from 'vue'
import { onApiWindowEvent, TAG_HISTORY_CHANGED_EVENT } from '@/core/api/windowEvents'
import { useAuthStore } from '@/core/auth/store'
import { tagsApi } from './api'

export type RecentTagsMode = 'frequent' | 'recent'

export interface RecentTagsState {
  frequent: string[]
  recentlyUsed: string[]
  ranking: { tag: string; count: number }[]
}

type TagsReply = Awaited<ReturnType<typeof tagsApi.getUserTags>>

export interface RecentTagsOptions {
  read?: () => Promise<TagsReply>
  /** Whose lists these are; reactive, so that a change empties them at once. */
  identity?: () => string | null
  /** Subscribes, for the window's lifetime, to "the tag history changed". */
  onHistoryChanged?: (listener: () => void) => unknown
}

function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === 'string') : []
}

function signedInIdentity(): string | null {
  const auth = useAuthStore()
  const id = auth.user?.id
  return typeof id === 'number' && auth.token ? `${id}|${auth.token}` : null
}

export function createRecentTags(options: RecentTagsOptions = {}) {
  const read = options.read ?? (() => tagsApi.getUserTags())
  const identity = options.identity ?? signedInIdentity
  const onHistoryChanged =
    options.onHistoryChanged ?? ((listener) => onApiWindowEvent(TAG_HISTORY_CHANGED_EVENT, listener))

  const state = reactive<RecentTagsState>({ frequent: [], recentlyUsed: [], ranking: [] })
  let running: Promise<void> | null = null
  let generation = 0
  let following = false

  function clear(): void {
    generation += 1
    running = null
    state.frequent = []
    state.recentlyUsed = []
    state.ranking = []
  }

  // Started by the first read, in a scope of its own: the component that happened to read first
  // must not end it when it unmounts.
  function follow(): void {
    if (following) return
    following = true
    effectScope(true).run(() => watch(identity, clear, { flush: 'sync' }))
    onHistoryChanged(clear)
  }

  /** Reads only when forced or when nothing is known yet; concurrent calls share one request. */
  function refresh(force = false): Promise<void> {
    follow()
    // Without an account there is nothing to read: the service could only refuse.
    if (identity() === null) return Promise.resolve()
    if (!force && (state.frequent.length || state.recentlyUsed.length)) return Promise.resolve()
    if (running) return running
    const startedIn = generation
    const request: Promise<void> = Promise.resolve()
      .then(read)
      .then((body) => {
        if (startedIn !== generation || body?.success !== true || !body.data) return
        const frequent = texts(body.data.frequent)
        state.frequent = frequent.length ? frequent : texts(body.data.recent)
        state.recentlyUsed = texts(body.data.recentlyUsed)
        state.ranking = Array.isArray(body.data.ranking) ? body.data.ranking : []
      })
      .catch(() => {
        // The lists stay as they were; the editor still offers the library.
      })
      .finally(() => {
        if (running === request) running = null
      })
    running = request
    return request
  }

  function list(mode: RecentTagsMode): string[] {
    return mode === 'frequent' ? state.frequent : state.recentlyUsed
  }

  return { state, refresh, list, clear }
}

/** One holder per window. */
export const recentTags = createRecentTags()
