// The unsaved capture text, kept per account, service address, day and zone so a reload or a crash
// never loses it. `pendingRevision` marks a save whose outcome is unknown: the next save must be
// confirmed by the user so the same records are never sent twice without them knowing.

export const DRAFT_PREFIX = 'qz-record-capture-draft-v1:'
const REVISION = /^[A-Za-z0-9_-]{1,128}$/
const ZONE = /^[A-Za-z0-9_/+.-]{1,128}$/
const WORD = /^\w+$/

export interface CaptureDraft {
  text: string
  revision: string
  pendingRevision?: string
}

export interface DraftScope {
  baseUrl: string
  userId: unknown
  date: string
  timeZone: string | null
}

function isRealDate(date: string): boolean {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(date)) return false
  const [y, m, d] = date.split('-').map(Number)
  const probe = new Date(Date.UTC(y, m - 1, d))
  return probe.getUTCFullYear() === y && probe.getUTCMonth() === m - 1 && probe.getUTCDate() === d
}

function isPlainAddress(address: string): boolean {
  if (address.length > 512) return false
  if (WORD.test(address)) return true
  if (address.startsWith('/')) return !address.startsWith('//')
  try {
    const url = new URL(address)
    return (
      (url.protocol === 'http:' || url.protocol === 'https:') &&
      !url.username &&
      !url.password &&
      !url.search &&
      !url.hash &&
      !address.includes('?') &&
      !address.includes('#')
    )
  } catch {
    return false
  }
}

/** The storage key of a scope, or null when any part of it cannot be trusted. */
export function draftKey(scope: DraftScope): string | null {
  const id = scope.userId
  if (typeof id !== 'number' || !Number.isSafeInteger(id) || id <= 0) return null
  if (!isRealDate(scope.date) || !isPlainAddress(scope.baseUrl)) return null
  if (scope.timeZone !== null && !ZONE.test(scope.timeZone)) return null
  return DRAFT_PREFIX + JSON.stringify([scope.baseUrl, String(id), scope.date, scope.timeZone])
}

export function newRevision(): string {
  const c = globalThis.crypto
  if (c && typeof c.randomUUID === 'function') return c.randomUUID()
  return `${Date.now()}-${Math.random().toString(36).slice(2, 10)}`
}

export function readDraft(storage: Storage, key: string | null): CaptureDraft | null {
  if (!key) return null
  try {
    const raw = storage.getItem(key)
    if (!raw) return null
    const value = JSON.parse(raw) as Partial<CaptureDraft>
    if (
      typeof value.text !== 'string' ||
      !value.text ||
      typeof value.revision !== 'string' ||
      !REVISION.test(value.revision)
    ) {
      return null
    }
    const draft: CaptureDraft = { text: value.text, revision: value.revision }
    if (typeof value.pendingRevision === 'string' && REVISION.test(value.pendingRevision)) {
      draft.pendingRevision = value.pendingRevision
    }
    return draft
  } catch {
    return null
  }
}

function write(storage: Storage, key: string, draft: CaptureDraft): boolean {
  try {
    storage.setItem(key, JSON.stringify(draft))
    return true
  } catch {
    return false
  }
}

/**
 * Stores a changed text under a new revision; an empty text removes the draft only when it is
 * still the one this box wrote last (another tab may have written since). Returns the draft kept.
 */
export function storeText(
  storage: Storage,
  key: string | null,
  text: string,
  lastWritten: string | null,
): CaptureDraft | null {
  if (!key) return null
  const existing = readDraft(storage, key)
  if (!text) {
    if (existing && (lastWritten === null || existing.revision === lastWritten)) {
      try {
        storage.removeItem(key)
      } catch {
        /* storage unavailable: nothing to remove */
      }
    }
    return null
  }
  const draft: CaptureDraft = { text, revision: newRevision() }
  if (existing?.pendingRevision) draft.pendingRevision = existing.pendingRevision
  return write(storage, key, draft) ? draft : null
}

/** Marks the draft as sent; its pending mark survives reloads until the outcome is known. */
export function markPending(storage: Storage, key: string, draft: CaptureDraft): CaptureDraft {
  const marked = { ...draft, pendingRevision: draft.revision }
  write(storage, key, marked)
  return marked
}

/**
 * Undoes the pending mark after a refusal: nothing was stored, so a retry is safe. `revision` is
 * the sent draft's; an edit made while the request ran carries the same pending mark and loses it too.
 */
export function clearPending(storage: Storage, key: string, revision: string): void {
  const current = readDraft(storage, key)
  if (!current || (current.revision !== revision && current.pendingRevision !== revision)) return
  const { pendingRevision: _dropped, ...rest } = current
  write(storage, key, rest)
}

/** Removes the draft after a confirmed save, unless the user typed something new meanwhile. */
export function removeIfRevision(storage: Storage, key: string, revision: string): void {
  const current = readDraft(storage, key)
  if (current && current.revision === revision) {
    try {
      storage.removeItem(key)
    } catch {
      /* storage unavailable */
    }
  }
}

/** Local storage that keeps working in memory when the browser refuses to store. */
export interface DraftStorage extends Storage {
  /** Whether the value under `key` survives a reload (false while it lives only in memory). */
  isPersisted(key: string): boolean
}

/**
 * Wraps the browser's storage so that a full or disabled storage never blocks saving: the draft
 * (and its pending mark) then lives in memory for the life of the page.
 */
export function draftStorage(resolve: () => Storage | null): DraftStorage {
  const memory = new Map<string, string>()
  const backing = (): Storage | null => {
    try {
      return resolve()
    } catch {
      return null
    }
  }
  return {
    get length() {
      return memory.size + (backing()?.length ?? 0)
    },
    clear() {
      memory.clear()
      try {
        backing()?.clear()
      } catch {
        /* nothing stored there */
      }
    },
    key(index: number) {
      try {
        return backing()?.key(index) ?? null
      } catch {
        return null
      }
    },
    getItem(key: string) {
      if (memory.has(key)) return memory.get(key) ?? null
      try {
        return backing()?.getItem(key) ?? null
      } catch {
        return null
      }
    },
    setItem(key: string, value: string) {
      try {
        const store = backing()
        if (!store) throw new Error('no storage')
        store.setItem(key, value)
        memory.delete(key)
      } catch {
        memory.set(key, value)
      }
    },
    removeItem(key: string) {
      memory.delete(key)
      try {
        backing()?.removeItem(key)
      } catch {
        /* storage unavailable */
      }
    },
    isPersisted(key: string) {
      if (memory.has(key)) return false
      try {
        return backing()?.getItem(key) != null
      } catch {
        return false
      }
    },
  }
}
