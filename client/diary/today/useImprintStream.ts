/**
 * The stream controller of the today tab: the day's imprint stream (captures, diary body, draft,
 * previous diary, nightly settings) with its actions. Replies are ordered by the stream's
 * revision and the request number, so a late or aborted reply never undoes a newer one; every
 * request belongs to the context (account, token, date, zone, active) it started in and is
 * forgotten when that changes.
 */
import { computed, onScopeDispose, reactive, watch } from 'vue'
import { isApiError } from '@/core/api/apiClient'
import { refusalText } from '@/core/api/failureText'
import { t } from '@/core/i18n'
import { imprintApi } from '../api'
import type { ImprintAutoSettings, ImprintCapture, ImprintStream } from '../types'

export interface StreamInputs {
  accountId: () => string
  token: () => string
  date: () => string
  timeZone: () => string
  active: () => boolean
}

type Action = 'saving' | 'composing' | 'applying' | 'restoring'

export function sortCaptures(entries: readonly ImprintCapture[]): ImprintCapture[] {
  return [...entries].sort((a, b) =>
    a.capturedAt === b.capturedAt
      ? a.id < b.id
        ? -1
        : a.id > b.id
          ? 1
          : 0
      : a.capturedAt < b.capturedAt
        ? -1
        : 1,
  )
}

/** What the person reads about a failed stream call. */
export function streamErrorText(failure: unknown): string {
  const data = isApiError(failure) ? (failure.response?.data as { code?: unknown } | undefined) : undefined
  const status = isApiError(failure) ? failure.response?.status : undefined
  const code = typeof data?.code === 'string' ? data.code : ''
  if (status === 404 && !code.startsWith('CAPTURE_')) return t('diary.todayGuide.streamMissing')
  if (isApiError(failure) && failure.response)
    return refusalText(failure.response.data) ?? t('diary.todayGuide.operationFailed')
  if (isApiError(failure)) return t('diary.todayGuide.operationFailed')
  return failure instanceof Error && failure.message ? failure.message : t('diary.todayGuide.operationFailed')
}

function defaultSettings(zone: string): ImprintAutoSettings {
  return { enabled: false, time: '23:30', timezone: zone }
}

export function useImprintStream(inputs: StreamInputs) {
  const state = reactive({
    entries: [] as ImprintCapture[],
    diaryHtml: '',
    draft: null as ImprintStream['draft'],
    previousDiary: null as ImprintStream['previousDiary'],
    autoStatus: null as ImprintStream['autoStatus'],
    autoSettings: defaultSettings(inputs.timeZone()),
    ready: false,
    loading: false,
    saving: false,
    composing: false,
    applying: false,
    restoring: false,
    settingsSaving: false,
    captureSaving: '',
    captureMutation: '' as '' | 'edit' | 'delete',
    error: '',
  })

  let generation = 0
  let requestNumber = 0
  let acceptedRevision = -1
  let acceptedRequest = -1
  let settingsCounter = 0
  let running = 0
  let disposed = false
  let controllers = new Set<AbortController>()

  const contextKey = computed(() =>
    JSON.stringify([inputs.accountId(), inputs.token(), inputs.date(), inputs.timeZone(), inputs.active()]),
  )

  /** Runs one request of the current context; `use` sees its outcome only while that holds. */
  async function request<T>(
    work: (signal: AbortSignal) => Promise<T>,
  ): Promise<{ ok: true; value: T; n: number; s: number } | { ok: false; failure: unknown } | null> {
    const at = generation
    const n = ++requestNumber
    const s = settingsCounter
    const controller = new AbortController()
    controllers.add(controller)
    running += 1
    try {
      const value = await work(controller.signal)
      return at === generation && !disposed ? { ok: true, value, n, s } : null
    } catch (failure) {
      return at === generation && !disposed ? { ok: false, failure } : null
    } finally {
      controllers.delete(controller)
      if (at === generation) running -= 1
    }
  }

  function take(stream: ImprintStream, n: number, s: number) {
    const r = Number.isSafeInteger(stream.revision) ? stream.revision : 0
    if (r > acceptedRevision || (r === acceptedRevision && n >= acceptedRequest)) {
      state.entries = sortCaptures(stream.entries)
      state.diaryHtml = stream.diaryHtml
      state.draft = stream.draft ?? null
      state.autoStatus = stream.autoStatus ?? null
      state.previousDiary = stream.previousDiary ?? null
      acceptedRevision = r
      acceptedRequest = n
    }
    if (s === settingsCounter && stream.autoSettings) state.autoSettings = { ...stream.autoSettings }
    state.ready = true
  }

  const signedIn = () => Boolean(inputs.accountId() && inputs.token())

  async function refresh(): Promise<boolean> {
    if (!signedIn() || !inputs.active()) return false
    const date = inputs.date()
    state.loading = true
    state.error = ''
    const outcome = await request((signal) => imprintApi.get(date, signal))
    if (!outcome) return false
    state.loading = false
    if (!outcome.ok) {
      state.error = streamErrorText(outcome.failure)
      return false
    }
    take(outcome.value, outcome.n, outcome.s)
    return true
  }

  const actionRunning = () => state.saving || state.composing || state.applying || state.restoring

  async function action(flag: Action, work: (date: string, signal: AbortSignal) => Promise<ImprintStream>) {
    if (state[flag] || state.captureSaving || !state.ready || !signedIn()) return false
    const date = inputs.date()
    state[flag] = true
    state.error = ''
    const outcome = await request((signal) => work(date, signal))
    if (!outcome) return false
    state[flag] = false
    if (!outcome.ok) {
      state.error = streamErrorText(outcome.failure)
      return false
    }
    take(outcome.value, outcome.n, outcome.s)
    return true
  }

  async function change(
    kind: 'edit' | 'delete',
    id: string,
    work: (date: string, signal: AbortSignal) => Promise<ImprintStream>,
  ) {
    if (state.captureSaving || actionRunning() || !state.ready || !signedIn()) return false
    const date = inputs.date()
    const at = generation
    state.captureSaving = id
    state.captureMutation = kind
    state.error = ''
    const outcome = await request((signal) => work(date, signal))
    if (!outcome) return false
    state.captureSaving = ''
    state.captureMutation = ''
    if (!outcome.ok) {
      const failure = outcome.failure
      const data = isApiError(failure)
        ? (failure.response?.data as { code?: unknown } | undefined)
        : undefined
      if ((isApiError(failure) && failure.response?.status === 409) || data?.code === 'CAPTURE_NOT_FOUND') {
        await refresh()
        // The day or account may have changed while the stream was read again.
        if (at !== generation || disposed) return false
      }
      state.error = streamErrorText(failure)
      return false
    }
    take(outcome.value, outcome.n, outcome.s)
    return true
  }

  const append = (capture: Partial<ImprintCapture>) =>
    action('saving', (date, signal) => imprintApi.append(date, capture, signal))
  const compose = () => action('composing', (date, signal) => imprintApi.compose(date, signal))
  const apply = (draftId: string) =>
    action('applying', (date, signal) => imprintApi.applyDraft(date, draftId, signal))
  const restore = () => action('restoring', (date, signal) => imprintApi.restoreDiary(date, signal))
  const edit = (id: string, text: string, expectedVersion: number, images?: string[]) =>
    change('edit', id, (date, signal) =>
      imprintApi.edit(date, id, { text, expectedVersion, ...(images ? { images } : {}) }, signal),
    )
  const remove = (id: string, expectedVersion: number) =>
    change('delete', id, (date, signal) => imprintApi.remove(date, id, expectedVersion, signal))

  async function saveSettings(settings: ImprintAutoSettings): Promise<boolean> {
    if (state.settingsSaving || !signedIn()) return false
    state.settingsSaving = true
    settingsCounter += 1
    const outcome = await request((signal) => imprintApi.saveSettings(settings, signal))
    if (!outcome) return false
    state.settingsSaving = false
    if (!outcome.ok) {
      state.error = streamErrorText(outcome.failure)
      return false
    }
    settingsCounter += 1
    state.autoSettings = { ...outcome.value }
    return true
  }

  function reset() {
    generation += 1
    requestNumber = 0
    acceptedRequest = -1
    acceptedRevision = -1
    settingsCounter += 1
    running = 0
    for (const controller of controllers) controller.abort()
    controllers = new Set()
    Object.assign(state, {
      entries: [],
      diaryHtml: '',
      draft: null,
      previousDiary: null,
      autoStatus: null,
      autoSettings: defaultSettings(inputs.timeZone()),
      ready: false,
      loading: false,
      saving: false,
      composing: false,
      applying: false,
      restoring: false,
      settingsSaving: false,
      captureSaving: '',
      captureMutation: '',
      error: '',
    })
  }

  watch(
    contextKey,
    () => {
      reset()
      void refresh()
    },
    { immediate: true },
  )

  // The nightly draft can land while the page is open: look again now and then.
  const poll = () => {
    if (
      state.autoSettings.enabled &&
      document.visibilityState === 'visible' &&
      inputs.active() &&
      running === 0
    )
      void refresh()
  }
  const timer = setInterval(poll, 60_000)
  const onVisible = () => {
    if (document.visibilityState === 'visible') poll()
  }
  document.addEventListener('visibilitychange', onVisible)
  onScopeDispose(() => {
    disposed = true
    clearInterval(timer)
    document.removeEventListener('visibilitychange', onVisible)
    for (const controller of controllers) controller.abort()
  })

  return { state, refresh, append, compose, apply, restore, edit, remove, saveSettings }
}

export type ImprintStreamController = ReturnType<typeof useImprintStream>
