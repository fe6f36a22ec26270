/**
 * Saving of one open review: quiet autosave a few seconds after the last
 * change and explicit saves, both sent with the revision the editor started
 * from. When another window saved the day meanwhile the service refuses
 * (409); nothing is replaced then: the editor keeps the user's text, the
 * other version is fetched, and the user chooses to keep theirs, take the
 * other or keep both. Saves never overlap; a change during a save is saved
 * after it.
 */
import { getCurrentInstance, onBeforeUnmount, ref, shallowRef } from 'vue'
import type { DailyReview } from '../types'

export const AUTOSAVE_DELAY_MS = 2500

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
  delayMs?: number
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

  function isDirty(): boolean {
    const html = options.currentHtml()
    return html !== null && html !== lastSavedHtml
  }

  /** Called after every change of the content. */
  function changed(): void {
    if (state.value === 'conflict') return
    cancel()
    if (!isDirty()) return
    state.value = 'pending'
    timer = setTimeout(() => {
      timer = null
      void saveNow(true)
    }, options.delayMs ?? AUTOSAVE_DELAY_MS)
  }

  /** Saves now; resolves true when the content is stored. Quiet saves report nothing but their state. */
  async function saveNow(quiet = false, overrideBase?: number): Promise<boolean> {
    cancel()
    if (running) {
      await running
      if (!isDirty() && overrideBase === undefined) return state.value === 'saved' || state.value === 'idle'
    }
    if (state.value === 'conflict' && overrideBase === undefined) return false
    const current = options.currentHtml()
    if (current === null) return false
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
      if (state.value === 'saved' && isDirty()) changed()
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

  if (getCurrentInstance()) onBeforeUnmount(cancel)

  /** The editor now shows `html` as stored (after taking the other version in). */
  function markClean(html: string): void {
    lastSavedHtml = html
  }

  return { state, savedAt, theirs, start, changed, saveNow, cancel, isDirty, keepMine, takeTheirs, markClean }
}
