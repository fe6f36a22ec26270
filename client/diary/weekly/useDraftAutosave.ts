/**
 * Quiet saving of a draft while it is typed: a save 2.5 s after the last
 * change, and at the latest 15 s after the first unsaved change, so a long
 * stretch of typing is never only in the page. `flush` saves at once (before
 * a change of week or route, or when the page is hidden). Saves never
 * overlap; a change made during a save is saved after it.
 */
import { getCurrentInstance, onBeforeUnmount, ref } from 'vue'

export const DRAFT_DELAY_MS = 2500
export const DRAFT_MAX_WAIT_MS = 15_000

export interface DraftAutosaveOptions {
  /** Whether what is shown differs from what was last stored and may be saved now. */
  isDirty: () => boolean
  save: () => Promise<unknown>
  delayMs?: number
  maxWaitMs?: number
}

export function useDraftAutosave(options: DraftAutosaveOptions) {
  const delay = options.delayMs ?? DRAFT_DELAY_MS
  const maxWait = options.maxWaitMs ?? DRAFT_MAX_WAIT_MS
  const pending = ref(false)
  let timer: ReturnType<typeof setTimeout> | null = null
  let firstChangeAt: number | null = null
  let running: Promise<void> | null = null

  function cancel(): void {
    if (timer) clearTimeout(timer)
    timer = null
    firstChangeAt = null
    pending.value = false
  }

  function changed(): void {
    if (!options.isDirty()) {
      cancel()
      return
    }
    const now = Date.now()
    firstChangeAt ??= now
    if (timer) clearTimeout(timer)
    pending.value = true
    const wait = Math.max(0, Math.min(delay, firstChangeAt + maxWait - now))
    timer = setTimeout(() => void flush(), wait)
  }

  async function flush(): Promise<void> {
    cancel()
    if (running) await running
    if (!options.isDirty()) return
    const attempt = (async () => {
      try {
        await options.save()
      } catch {
        // The caller reports its own failures; the text stays in the page.
      }
    })()
    running = attempt
    try {
      await attempt
    } finally {
      if (running === attempt) running = null
    }
    if (options.isDirty() && !timer) changed()
  }

  if (getCurrentInstance()) onBeforeUnmount(cancel)

  return { pending, changed, flush, cancel }
}
