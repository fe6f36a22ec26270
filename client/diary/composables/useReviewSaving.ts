/**
 * Saving of one open review: quiet autosave a few seconds after the last
 * change (and at the latest a few seconds after the first unsaved one, so a
 * long stretch of typing is stored while it goes on) and explicit saves, both
 * sent with the revision the editor started from. Text not yet stored is
 * saved when the editor goes away and, through a request that outlives the
 * page, when the page is unloaded. When another window saved the day meanwhile the service refuses
 * (409); nothing is replaced then: the editor keeps the user's text, the
 * other version is fetched, and the user chooses to keep theirs, take the
 * other or keep both. Saves never overlap; a change during a save is saved
 * after it.
 */
import { getCurrentInstance, onBeforeUnmount, onMounted, ref, shallowRef } from 'vue'
import type { DailyReview } from '../types'

export const AUTOSAVE_DELAY_MS = 2500
/** The longest unsaved text waits while typing goes on without a pause. */
export const AUTOSAVE_MAX_WAIT_MS = 8000

export interface ReviewSaveRequest {
  date: string
  content: string
  baseRevision?: number
}

export interface ReviewSavingOptions {
  date: () => string
  /** The editor's HTML as it is, or null when there is nothing to save. */
  currentHtml: () => string | null
  /** The HTML as it is stored (cleaned); run only when a save goes out, not on every change. */
  prepare?: (html: string) => string
  save: (request: ReviewSaveRequest) => Promise<DailyReview | null>
  /** The stored review as it is now (after a conflict). */
  loadLatest: (date: string) => Promise<DailyReview | null>
  /**
   * Sends a save that must outlive the page (the page is being unloaded); answers false when it
   * cannot be sent that way, and the user is asked before leaving instead.
   */
  saveOnUnload?: (request: ReviewSaveRequest) => Promise<DailyReview | null> | false
  delayMs?: number
  maxWaitMs?: number
}

export type SaveState = 'idle' | 'pending' | 'saving' | 'saved' | 'conflict' | 'failed'

export function isConflict(failure: unknown): boolean {
  const f = failure as { status?: number; code?: string; body?: { code?: string } } | null
  return f?.status === 409 || f?.code === 'REVIEW_CONFLICT' || f?.body?.code === 'REVIEW_CONFLICT'
}

export function useReviewSaving(options: ReviewSavingOptions) {
  const state = ref<SaveState>('idle')
  const savedAt = ref<Date | null>(null)
  const theirs = shallowRef<DailyReview | null>(null)
  let baseRevision: number | undefined
  let lastSavedHtml = ''
  let timer: ReturnType<typeof setTimeout> | null = null
  let running: Promise<boolean> | null = null
  /** When the oldest change not yet on its way to the service was made. */
  let unsavedSince: number | null = null

  function start(review: DailyReview | null, html: string): void {
    cancel()
    baseRevision = review?.revision ?? (review ? undefined : 0)
    lastSavedHtml = html
    theirs.value = null
    state.value = 'idle'
    savedAt.value = null
  }

  function cancel(): void {
    if (timer) clearTimeout(timer)
    timer = null
  }

  function isDirty(html: string | null = options.currentHtml()): boolean {
    return html !== null && html !== lastSavedHtml
  }

  /** Called after every change of the content. */
  function changed(): void {
    if (state.value === 'conflict') return
    cancel()
    if (!isDirty()) {
      unsavedSince = null
      return
    }
    state.value = 'pending'
    const now = Date.now()
    unsavedSince ??= now
    const debounce = options.delayMs ?? AUTOSAVE_DELAY_MS
    const deadline = unsavedSince + (options.maxWaitMs ?? AUTOSAVE_MAX_WAIT_MS) - now
    timer = setTimeout(
      () => {
        timer = null
        void saveNow(true)
      },
      Math.max(0, Math.min(debounce, deadline)),
    )
  }

  /**
   * Saves now; resolves true when the content is stored. Quiet saves report nothing but their state.
   * `snapshot` is the HTML to store when the editor may be gone by the time the save goes out.
   */
  async function saveNow(quiet = false, overrideBase?: number, snapshot?: string): Promise<boolean> {
    cancel()
    const read = () => (snapshot === undefined ? options.currentHtml() : snapshot)
    if (running) {
      await running
      if (!isDirty(read()) && overrideBase === undefined)
        return state.value === 'saved' || state.value === 'idle'
    }
    if (state.value === 'conflict' && overrideBase === undefined) return false
    const current = read()
    if (current === null) return false
    unsavedSince = null
    const content = options.prepare ? options.prepare(current) : current
    const date = options.date()
    const attempt = (async () => {
      state.value = 'saving'
      try {
        const saved = await options.save({ date, content, baseRevision: overrideBase ?? baseRevision })
        if (!saved) {
          state.value = 'failed'
          return false
        }
        baseRevision = saved.revision
        lastSavedHtml = current
        savedAt.value = new Date()
        theirs.value = null
        state.value = 'saved'
        return true
      } catch (failure) {
        if (isConflict(failure)) {
          state.value = 'conflict'
          theirs.value = await options.loadLatest(date).catch(() => null)
          return false
        }
        state.value = 'failed'
        if (!quiet) throw failure
        return false
      }
    })()
    running = attempt
    try {
      return await attempt
    } finally {
      if (running === attempt) running = null
      // Typing during the save: save that too.
      if (snapshot === undefined && state.value === 'saved' && isDirty()) changed()
    }
  }

  /** Keeps the editor's text and stores it over the other version. */
  function keepMine(): Promise<boolean> {
    const latest = theirs.value?.revision ?? 0
    state.value = 'saving'
    return saveNow(false, latest)
  }

  /** Takes the other version; answers its HTML for the editor. */
  function takeTheirs(): string {
    const html = theirs.value?.content ?? ''
    baseRevision = theirs.value?.revision ?? 0
    lastSavedHtml = html
    theirs.value = null
    state.value = 'idle'
    return html
  }

  /**
   * Stores what is not stored yet, before the editor is left (another page, another day). Resolves
   * true when nothing is left unsaved; false when the text could not be stored (a failure, or a
   * conflict the user has to settle).
   */
  async function flush(): Promise<boolean> {
    if (!isDirty() && !running) return true
    if (state.value === 'conflict') return false
    if (!isDirty()) {
      await running
      return !isDirty() && (['saved', 'idle'] as SaveState[]).includes(state.value)
    }
    return saveNow(true)
  }

  /** The editor goes away: what it holds is sent as it is now, after any save under way. */
  function leave(): void {
    cancel()
    const html = options.currentHtml()
    if (state.value !== 'conflict' && isDirty(html) && html !== null) void saveNow(true, undefined, html)
  }

  /** The page is being unloaded: a save that outlives it, or the browser's question to stay. */
  function onBeforeUnload(event: BeforeUnloadEvent): void {
    const html = options.currentHtml()
    if (!isDirty(html) || html === null) return
    cancel()
    const sent =
      state.value !== 'conflict' &&
      options.saveOnUnload?.({
        date: options.date(),
        content: options.prepare ? options.prepare(html) : html,
        // A save of ours still under way moves the revision; the one sent now is the newer text.
        baseRevision: running ? undefined : baseRevision,
      })
    if (sent) {
      lastSavedHtml = html
      // Should the page stay after all (another part of it asked), the next save starts from the
      // revision this one made.
      void sent.then((saved) => {
        if (saved) baseRevision = saved.revision
      })
      return
    }
    event.preventDefault()
    event.returnValue = ''
  }

  if (getCurrentInstance()) {
    onMounted(() => window.addEventListener('beforeunload', onBeforeUnload))
    onBeforeUnmount(() => {
      window.removeEventListener('beforeunload', onBeforeUnload)
      leave()
    })
  }

  /** The editor now shows `html` as stored (after taking the other version in). */
  function markClean(html: string): void {
    lastSavedHtml = html
  }

  return {
    state,
    savedAt,
    theirs,
    start,
    changed,
    saveNow,
    flush,
    leave,
    cancel,
    isDirty: () => isDirty(),
    keepMine,
    takeTheirs,
    markClean,
  }
}
