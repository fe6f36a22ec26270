/**
 * Loads every record whose start lies in a range, page by page, with at most
 * four page requests of one loader in flight. Pure: the page request and the
 * context key are handed in, so the store decides what a context is.
 */
import type { WireRecord } from './types'
import { refusalText } from '@/core/api/failureText'

export const RANGE_STALE_MESSAGE = '记录或账户已更新，请重新加载'
export const RANGE_BAD_PAGING_MESSAGE = '记录分页信息无效'
export const RANGE_INCOMPLETE_MESSAGE = '记录未完整加载，请重试'

export const FIRST_PAGE_LIMIT = 500
export const FALLBACK_PAGE_LIMIT = 100
export const RANGE_CONCURRENCY = 4

export interface RangePageReply {
  success?: boolean
  data?: { records?: unknown; pagination?: { pages?: unknown; total?: unknown } } | null
  message?: string
  error?: string
}

export interface RangePageRequest {
  startDate: string
  endDate: string
  page: number
  limit: number
}

export interface RangeLoaderOptions {
  fetchPage: (request: RangePageRequest) => Promise<RangePageReply>
  /** The context key at this moment; a load is valid only while it stays the same. */
  contextKey: () => string
  concurrency?: number
}

/** Why a load failed: the context moved on, bad paging, an incomplete page, or the service's own refusal. */
export type RangeLoadReason = 'stale' | 'paging' | 'incomplete' | 'service'

export class RangeLoadError extends Error {
  readonly reason: RangeLoadReason
  constructor(message: string, reason: RangeLoadReason) {
    super(message)
    this.name = 'RangeLoadError'
    this.reason = reason
  }

  get stale(): boolean {
    return this.reason === 'stale'
  }
}

/** First-come first-served gate that lets `limit` tasks run at once. */
export class ConcurrencyGate {
  private running = 0
  private readonly waiting: (() => void)[] = []
  private readonly limit: number
  constructor(limit: number) {
    this.limit = limit
  }

  async run<T>(task: () => Promise<T>): Promise<T> {
    if (this.running >= this.limit) {
      await new Promise<void>((resolve) => this.waiting.push(resolve))
    } else {
      this.running += 1
    }
    try {
      return await task()
    } finally {
      const next = this.waiting.shift()
      // The slot passes straight to the next waiter so that a late arrival cannot overtake it.
      if (next) next()
      else this.running -= 1
    }
  }

  get active(): number {
    return this.running
  }
}

function replyStatus(error: unknown): number | undefined {
  if (typeof error === 'object' && error !== null && 'response' in error) {
    const response = (error as { response?: { status?: unknown } }).response
    if (response && typeof response.status === 'number') return response.status
  }
  return undefined
}

function pageRecords(reply: RangePageReply): WireRecord[] {
  const records = reply?.data?.records
  if (reply?.success !== true || !Array.isArray(records)) {
    const text = refusalText(reply)
    throw text
      ? new RangeLoadError(text, 'service')
      : new RangeLoadError(RANGE_INCOMPLETE_MESSAGE, 'incomplete')
  }
  return records as WireRecord[]
}

function pageCount(reply: RangePageReply): number {
  const pages = reply.data?.pagination?.pages
  if (pages === undefined || pages === null) return 1
  if (typeof pages !== 'number' || !Number.isInteger(pages) || pages < 0) {
    throw new RangeLoadError(RANGE_BAD_PAGING_MESSAGE, 'paging')
  }
  return pages
}

export function createRangeLoader(options: RangeLoaderOptions) {
  const gate = new ConcurrencyGate(options.concurrency ?? RANGE_CONCURRENCY)
  const shared = new Map<string, Promise<WireRecord[]>>()

  async function request(key: string, page: RangePageRequest): Promise<RangePageReply> {
    return gate.run(async () => {
      if (options.contextKey() !== key) throw new RangeLoadError(RANGE_STALE_MESSAGE, 'stale')
      return options.fetchPage(page)
    })
  }

  async function loadAll(key: string, startDate: string, endDate: string): Promise<WireRecord[]> {
    let limit = FIRST_PAGE_LIMIT
    let first: RangePageReply
    try {
      first = await request(key, { startDate, endDate, page: 1, limit })
    } catch (error) {
      if (replyStatus(error) !== 400) throw error
      limit = FALLBACK_PAGE_LIMIT
      first = await request(key, { startDate, endDate, page: 1, limit })
    }
    const records = [...pageRecords(first)]
    const pages = pageCount(first)
    for (let from = 2; from <= pages; from += RANGE_CONCURRENCY) {
      const group: Promise<RangePageReply>[] = []
      for (let page = from; page < from + RANGE_CONCURRENCY && page <= pages; page += 1) {
        group.push(request(key, { startDate, endDate, page, limit }))
      }
      for (const reply of await Promise.all(group)) records.push(...pageRecords(reply))
    }
    if (options.contextKey() !== key) throw new RangeLoadError(RANGE_STALE_MESSAGE, 'stale')
    return records
  }

  /** Loads [startDate, endDate]; identical loads in the same context share one run. */
  function load(startDate: string, endDate: string): Promise<WireRecord[]> {
    const key = options.contextKey()
    const shareKey = JSON.stringify([key, startDate, endDate])
    const running = shared.get(shareKey)
    if (running) return running
    const promise = loadAll(key, startDate, endDate).finally(() => shared.delete(shareKey))
    shared.set(shareKey, promise)
    return promise
  }

  return { load, gate }
}

export type RangeLoader = ReturnType<typeof createRangeLoader>
