/** The user's frequent and recently used tags, shared by every todo editor of the window. */
import { reactive } from 'vue'
import { recordsApi } from '@/records/api'

export type RecentTagsMode = 'frequent' | 'recent'

export interface RecentTagsState {
  frequent: string[]
  recentlyUsed: string[]
  ranking: { tag: string; count: number }[]
}

function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === 'string') : []
}

export function createRecentTags(read = () => recordsApi.getUserTags()) {
  const state = reactive<RecentTagsState>({ frequent: [], recentlyUsed: [], ranking: [] })
  let running: Promise<void> | null = null

  /** Reads only when forced or when nothing is known yet; concurrent calls share one request. */
  function refresh(force = false): Promise<void> {
    if (!force && (state.frequent.length || state.recentlyUsed.length)) return Promise.resolve()
    if (running) return running
    running = (async () => {
      try {
        const body = await read()
        if (body?.success !== true || !body.data) return
        const frequent = texts(body.data.frequent)
        state.frequent = frequent.length ? frequent : texts(body.data.recent)
        state.recentlyUsed = texts(body.data.recentlyUsed)
        state.ranking = Array.isArray(body.data.ranking) ? body.data.ranking : []
      } catch {
        // The lists stay as they were; the editor still offers the library.
      } finally {
        running = null
      }
    })()
    return running
  }

  function list(mode: RecentTagsMode): string[] {
    return mode === 'frequent' ? state.frequent : state.recentlyUsed
  }

  return { state, refresh, list }
}

/** One holder per window. */
export const recentTags = createRecentTags()
