/**
 * The record page's persistent read cache: read-only loads (record ranges, day
 * counts, all-time statistics) kept in IndexedDB for five minutes per user,
 * time zone and cache revision. Writing a new revision makes every older entry
 * of that user unreachable, which is how record writes invalidate it.
 */

export const HOME_CACHE_DB = 'velmoria-home-cache-v1'
export const HOME_CACHE_STORE = 'entries'
export const HOME_CACHE_MAX_AGE_MS = 5 * 60 * 1000
export const HOME_CACHE_MAX_ENTRIES = 24
export const HOME_CACHE_SLOW_MS = 300
export const HOME_REVISION_KEY_PREFIX = 'qz-home-revision-'

export interface HomeCacheScope {
  userId: number | string | null | undefined
  timeZone: string
}

interface CacheEntry {
  at: number
  value: unknown
}

export interface HomeCacheOptions {
  indexedDB?: () => IDBFactory | undefined
  storage?: () => Storage | undefined
  now?: () => number
  slowMs?: number
}

function defaultIndexedDB(): IDBFactory | undefined {
  return typeof indexedDB === 'undefined' ? undefined : indexedDB
}

function defaultStorage(): Storage | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage
  } catch {
    return undefined
  }
}

function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result)
    request.onerror = () => reject(request.error)
  })
}

function transactionDone(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve()
    tx.onerror = () => reject(tx.error)
    tx.onabort = () => reject(tx.error)
  })
}

/** Resolves with `fallback` when the promise takes longer than `ms`. */
function within<T>(promise: Promise<T>, ms: number, fallback: T): Promise<T> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(fallback), ms)
    promise.then(
      (value) => {
        clearTimeout(timer)
        resolve(value)
      },
      () => {
        clearTimeout(timer)
        resolve(fallback)
      },
    )
  })
}

export function createHomeCache(options: HomeCacheOptions = {}) {
  const getIndexedDB = options.indexedDB ?? defaultIndexedDB
  const getStorage = options.storage ?? defaultStorage
  const now = options.now ?? (() => Date.now())
  const slowMs = options.slowMs ?? HOME_CACHE_SLOW_MS
  const memoryRevisions = new Map<string, string>()
  const running = new Map<string, Promise<unknown>>()
  let database: Promise<IDBDatabase | null> | null = null
  let opened: IDBDatabase | null = null

  function openDatabase(): Promise<IDBDatabase | null> {
    if (database) return database
    const factory = getIndexedDB()
    if (!factory) return Promise.resolve(null)
    database = new Promise<IDBDatabase | null>((resolve) => {
      let request: IDBOpenDBRequest
      try {
        request = factory.open(HOME_CACHE_DB, 1)
      } catch {
        resolve(null)
        return
      }
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains(HOME_CACHE_STORE)) {
          request.result.createObjectStore(HOME_CACHE_STORE)
        }
      }
      request.onsuccess = () => resolve(request.result)
      request.onerror = () => resolve(null)
      request.onblocked = () => resolve(null)
    }).then((db) => {
      // A failed open is retried on the next lookup instead of being remembered.
      if (!db) database = null
      opened = db
      return db
    })
    return database
  }

  function revision(userId: number | string): string {
    const key = HOME_REVISION_KEY_PREFIX + String(userId)
    try {
      const storage = getStorage()
      if (storage) return storage.getItem(key) ?? memoryRevisions.get(key) ?? '0'
    } catch {
      // Storage refused (private mode, quota): the copy in memory serves.
    }
    return memoryRevisions.get(key) ?? '0'
  }

  /** Writes a new revision for the user, making every older entry unreachable. */
  function renewRevision(userId: number | string | null | undefined): string | null {
    if (userId === null || userId === undefined || userId === '') return null
    const key = HOME_REVISION_KEY_PREFIX + String(userId)
    const value = `${now()}-${Math.random()}`
    memoryRevisions.set(key, value)
    try {
      getStorage()?.setItem(key, value)
    } catch {
      // The copy in memory still invalidates this page's entries.
    }
    return value
  }

  async function readEntry(key: string): Promise<CacheEntry | null> {
    const db = await within(openDatabase(), slowMs, null)
    if (!db) return null
    const read = (async () => {
      const tx = db.transaction(HOME_CACHE_STORE, 'readonly')
      const entry = (await requestResult(tx.objectStore(HOME_CACHE_STORE).get(key))) as CacheEntry | undefined
      return entry ?? null
    })()
    return within(read, slowMs, null)
  }

  async function writeEntry(key: string, entry: CacheEntry): Promise<void> {
    const db = await within(openDatabase(), slowMs, null)
    if (!db) return
    const tx = db.transaction(HOME_CACHE_STORE, 'readwrite')
    const store = tx.objectStore(HOME_CACHE_STORE)
    store.put(entry, key)
    const keys = await requestResult(store.getAllKeys())
    const values = (await requestResult(store.getAll())) as CacheEntry[]
    const byAge = keys
      .map((k, i) => ({ key: k, at: typeof values[i]?.at === 'number' ? values[i].at : -Infinity }))
      .sort((a, b) => b.at - a.at)
    for (const stale of byAge.slice(HOME_CACHE_MAX_ENTRIES)) store.delete(stale.key)
    await transactionDone(tx)
  }

  function isFresh(entry: CacheEntry | null, at: number): entry is CacheEntry {
    if (!entry || typeof entry.at !== 'number') return false
    return entry.at <= at && at - entry.at < HOME_CACHE_MAX_AGE_MS
  }

  /**
   * Serves `label` for the scope from the cache when a fresh entry exists,
   * else runs `load` and stores its value if the revision held meanwhile.
   */
  function read<T>(scope: HomeCacheScope, label: string, load: () => Promise<T>): Promise<T> {
    const { userId } = scope
    if (userId === null || userId === undefined || userId === '') return load()
    const startRevision = revision(userId)
    const key = JSON.stringify([userId, scope.timeZone, label, startRevision])
    const pending = running.get(key)
    if (pending) return pending as Promise<T>
    const lookup = (async () => {
      const entry = await readEntry(key).catch(() => null)
      if (isFresh(entry, now()) && revision(userId) === startRevision) return entry.value as T
      const value = await load()
      if (revision(userId) === startRevision) {
        try {
          await writeEntry(key, { at: now(), value })
        } catch {
          // A cache that cannot be written only costs the next request.
        }
      }
      return value
    })().finally(() => running.delete(key))
    running.set(key, lookup)
    return lookup
  }

  /** Closes the database (tests reopen it with a fresh factory). */
  async function close(): Promise<void> {
    opened?.close()
    opened = null
    database = null
  }

  return { read, revision, renewRevision, close }
}

export type HomeCache = ReturnType<typeof createHomeCache>

export const homeCache = createHomeCache()
