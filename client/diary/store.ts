/**
 * The `dailyReviews` store: the signed-in account's reviews by date. Every
 * operation captures a generation, the user id and the token when it starts
 * and uses its outcome only while all three are unchanged, so a late reply
 * never lands in another account's map; a change of user or token raises the
 * generation at once and empties everything.
 */
import { defineStore } from 'pinia'
import { computed, ref, watch } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { t } from '@/core/i18n'
import { captureLocation, isLocationCaptureOn } from '@/records/location'
import { recordsApi } from '@/records/api'
import { dailyReviewsApi, ReviewRequestError } from './api'
import type { DailyReview, ReviewSummary } from './types'
import { refusalText } from '@/core/api/failureText'

type Kind = 'loading' | 'saving' | 'deleting'

function failureText(failure: unknown, fallbackKey: string): string {
  if (failure instanceof ReviewRequestError && failure.body.message)
    return refusalText(failure.body) ?? failure.body.message
  if (failure instanceof Error && failure.message && !(failure instanceof ReviewRequestError))
    return failure.message
  return t(fallbackKey)
}

export interface SaveReviewOptions {
  /** The revision the writer started from; a save over a newer one is refused with 409. */
  baseRevision?: number
}

export const useDailyReviewsStore = defineStore('dailyReviews', () => {
  const auth = useAuthStore()
  const reviews = ref<Record<string, DailyReview>>({})
  const counters = ref<Record<Kind, number>>({ loading: 0, saving: 0, deleting: 0 })
  const error = ref<string | null>(null)
  let generation = 0

  const loading = computed(() => counters.value.loading > 0)
  const saving = computed(() => counters.value.saving > 0)
  const deleting = computed(() => counters.value.deleting > 0)
  const reviewCount = computed(() => Object.keys(reviews.value).length)

  function reset(): void {
    generation += 1
    reviews.value = {}
    counters.value = { loading: 0, saving: 0, deleting: 0 }
    error.value = null
  }

  // Before anything else runs after a change of account or token.
  watch(
    () => [auth.user?.id ?? null, auth.token] as const,
    () => reset(),
    { flush: 'sync' },
  )

  interface Scope {
    generation: number
    userId: number | null
    token: string | null
  }
  function scope(): Scope {
    return { generation, userId: auth.user?.id ?? null, token: auth.token }
  }
  function isCurrent(s: Scope): boolean {
    return s.generation === generation && s.userId === (auth.user?.id ?? null) && s.token === auth.token
  }

  /** Runs one operation of a kind with its counter, the error reset and the staleness guard. */
  async function run<T>(kind: Kind, work: (s: Scope) => Promise<T>, stale: T): Promise<T> {
    const s = scope()
    counters.value[kind] += 1
    error.value = null
    try {
      const result = await work(s)
      return isCurrent(s) ? result : stale
    } catch (failure) {
      if (!isCurrent(s)) return stale
      throw failure
    } finally {
      if (isCurrent(s)) counters.value[kind] = Math.max(0, counters.value[kind] - 1)
    }
  }

  function store(review: DailyReview): void {
    reviews.value = { ...reviews.value, [review.date]: review }
  }

  function getReviewByDate(date: string): DailyReview | null {
    return reviews.value[date] ?? null
  }
  function hasReview(date: string): boolean {
    return date in reviews.value
  }

  function loadReview(date: string): Promise<DailyReview | null> {
    const cached = reviews.value[date]
    if (cached) return Promise.resolve(cached)
    return run(
      'loading',
      async (s) => {
        try {
          const review = await dailyReviewsApi.getReview(date)
          if (review && isCurrent(s)) store(review)
          return review
        } catch (failure) {
          if (isCurrent(s)) error.value = failureText(failure, 'dailyReviews.loadFailed')
          return null
        }
      },
      null,
    )
  }

  /** Puts a review read elsewhere in place of the cached one of its day. */
  function putReview(review: DailyReview): void {
    store(review)
  }
  /** Drops a day that has no review (or an empty one) from the cache. */
  function forgetReview(date: string): void {
    if (!(date in reviews.value)) return
    const { [date]: _dropped, ...rest } = reviews.value
    void _dropped
    reviews.value = rest
  }

  function reloadReview(date: string): Promise<DailyReview | null> {
    const { [date]: _dropped, ...rest } = reviews.value
    void _dropped
    reviews.value = rest
    return loadReview(date)
  }

  async function locationFor(date: string, s: Scope) {
    if (reviews.value[date]?.captureLocation) return undefined
    if (!isLocationCaptureOn(auth.user?.settings)) return undefined
    try {
      return await captureLocation(s.userId, recordsApi.resolveCity)
    } catch {
      return undefined
    }
  }

  function saveReview(
    date: string,
    content: string,
    options: SaveReviewOptions = {},
  ): Promise<DailyReview | null> {
    return run(
      'saving',
      async (s) => {
        const location = await locationFor(date, s)
        // The user changed while the position was taken: the save is abandoned.
        if (!isCurrent(s)) return null
        try {
          const saved = await dailyReviewsApi.saveReview(date, {
            content,
            ...(location ? { captureLocation: location } : {}),
            ...(options.baseRevision !== undefined ? { baseRevision: options.baseRevision } : {}),
          })
          if (isCurrent(s)) store(saved)
          return saved
        } catch (failure) {
          if (isCurrent(s)) error.value = failureText(failure, 'dailyReviews.saveFailed')
          throw failure
        }
      },
      null,
    )
  }

  /** A save that must outlive the page; false when it cannot be sent that way. */
  function saveReviewOnUnload(
    date: string,
    content: string,
    baseRevision?: number,
  ): Promise<DailyReview | null> | false {
    return dailyReviewsApi.saveReviewOnUnload(date, {
      content,
      ...(baseRevision !== undefined ? { baseRevision } : {}),
    })
  }

  function deleteReview(date: string): Promise<void> {
    return run(
      'deleting',
      async (s) => {
        try {
          await dailyReviewsApi.deleteReview(date)
        } catch (failure) {
          if (isCurrent(s)) error.value = failureText(failure, 'dailyReviews.deleteFailed')
          throw failure
        }
        if (isCurrent(s)) {
          const { [date]: _gone, ...rest } = reviews.value
          void _gone
          reviews.value = rest
        }
      },
      undefined,
    )
  }

  function loadReviewsInRange(start: string, end: string): Promise<DailyReview[]> {
    return run(
      'loading',
      async (s) => {
        try {
          const list = await dailyReviewsApi.getRange(start, end)
          if (isCurrent(s)) {
            const next = { ...reviews.value }
            for (const review of list) next[review.date] = review
            reviews.value = next
          }
          return list
        } catch (failure) {
          if (isCurrent(s)) error.value = failureText(failure, 'dailyReviews.rangeFailed')
          throw failure
        }
      },
      [],
    )
  }

  function loadSummariesInRange(start: string, end: string): Promise<ReviewSummary[]> {
    return run(
      'loading',
      async (s) => {
        try {
          return await dailyReviewsApi.getSummaries(start, end)
        } catch (failure) {
          if (isCurrent(s)) error.value = failureText(failure, 'dailyReviews.summariesFailed')
          throw failure
        }
      },
      [],
    )
  }

  function getStatistics(): Promise<Record<string, unknown> | null> {
    return run(
      'loading',
      async (s) => {
        try {
          return await dailyReviewsApi.getStatistics()
        } catch (failure) {
          if (isCurrent(s)) error.value = failureText(failure, 'dailyReviews.statisticsFailed')
          return null
        }
      },
      null,
    )
  }

  async function preloadReviews(dates: readonly string[]): Promise<void> {
    const missing = [...new Set(dates)].filter((d) => !(d in reviews.value)).sort()
    if (missing.length === 0) return
    if (missing.length === 1) {
      await loadReview(missing[0])
      return
    }
    try {
      await loadReviewsInRange(missing[0], missing[missing.length - 1])
    } catch {
      for (const date of missing) await loadReview(date)
    }
  }

  function clearError(): void {
    error.value = null
  }

  return {
    reviews,
    loading,
    saving,
    deleting,
    error,
    reviewCount,
    getReviewByDate,
    hasReview,
    loadReview,
    reloadReview,
    putReview,
    forgetReview,
    saveReview,
    saveReviewOnUnload,
    deleteReview,
    loadReviewsInRange,
    loadSummariesInRange,
    getStatistics,
    preloadReviews,
    clearError,
    clearCache: reset,
  }
})
