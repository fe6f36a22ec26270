// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  clearPending,
  draftKey,
  draftStorage,
  markPending,
  readDraft,
  removeIfRevision,
  storeText,
} from './captureDraft'

class MemoryStorage implements Storage {
  private data = new Map<string, string>()
  get length() {
    return this.data.size
  }
  clear() {
    this.data.clear()
  }
  getItem(key: string) {
    return this.data.get(key) ?? null
  }
  key(index: number) {
    return [...this.data.keys()][index] ?? null
  }
  removeItem(key: string) {
    this.data.delete(key)
  }
  setItem(key: string, value: string) {
    this.data.set(key, value)
  }
}

const scope = {
  baseUrl: 'http://127.0.0.1:3000/api',
  userId: 7,
  date: '2026-03-10',
  timeZone: 'Asia/Shanghai',
}

describe('draft keys', () => {
  it('joins address, account, day and zone', () => {
    expect(draftKey(scope)).toBe(
      'qz-record-capture-draft-v1:["http://127.0.0.1:3000/api","7","2026-03-10","Asia/Shanghai"]',
    )
    expect(draftKey({ ...scope, baseUrl: '/api', timeZone: null })).toBe(
      'qz-record-capture-draft-v1:["/api","7","2026-03-10",null]',
    )
  })

  it.each([
    ['account id 0', { userId: 0 }],
    ['account id as text', { userId: '7' }],
    ['a date that does not exist', { date: '2026-02-30' }],
    ['an address with a password', { baseUrl: 'http://a:b@host/api' }],
    ['an address with a query', { baseUrl: 'http://host/api?x=1' }],
    ['a protocol-relative address', { baseUrl: '//host/api' }],
    ['a zone with a blank', { timeZone: 'Asia/ Shanghai' }],
  ])('forms no key for %s', (_name, change) => {
    expect(draftKey({ ...scope, ...change })).toBeNull()
  })
})

describe('draft keeping', () => {
  const key = draftKey(scope) as string

  it('keeps a pending mark through later edits and drops it only after a refusal', () => {
    const storage = new MemoryStorage()
    const first = storeText(storage, key, '09:00-10:00 读书', null)!
    const sent = markPending(storage, key, first)
    const edited = storeText(storage, key, '09:00-10:00 读书 #学习', sent.revision)!
    expect(readDraft(storage, key)?.pendingRevision).toBe(first.revision)
    clearPending(storage, key, edited.revision)
    expect(readDraft(storage, key)?.pendingRevision).toBeUndefined()
    expect(readDraft(storage, key)?.text).toBe('09:00-10:00 读书 #学习')
  })

  it('does not delete a draft another tab wrote after this box', () => {
    const storage = new MemoryStorage()
    const mine = storeText(storage, key, 'mine', null)!
    storeText(storage, key, 'theirs', null)
    storeText(storage, key, '', mine.revision)
    expect(readDraft(storage, key)?.text).toBe('theirs')
  })

  it('removes a saved draft only while its revision still matches', () => {
    const storage = new MemoryStorage()
    const sent = storeText(storage, key, 'a', null)!
    storeText(storage, key, 'typed during the save', sent.revision)
    removeIfRevision(storage, key, sent.revision)
    expect(readDraft(storage, key)?.text).toBe('typed during the save')
  })

  it('ignores stored values that are not drafts', () => {
    const storage = new MemoryStorage()
    storage.setItem(key, '{"text":"x","revision":"has space"}')
    expect(readDraft(storage, key)).toBeNull()
    storage.setItem(key, 'not json')
    expect(readDraft(storage, key)).toBeNull()
  })
})

describe('drafts when the browser refuses to store', () => {
  const key = draftKey(scope) as string
  const refusing = (): Storage => {
    const refuse = () => {
      throw new DOMException('full', 'QuotaExceededError')
    }
    return { length: 0, clear: refuse, getItem: refuse, key: refuse, removeItem: refuse, setItem: refuse }
  }

  it('keeps the draft and its pending mark in memory, and says it would not survive a reload', () => {
    const storage = draftStorage(refusing)
    const draft = storeText(storage, key, '09:00-10:00 读书', null)!
    markPending(storage, key, draft)
    expect(readDraft(storage, key)).toEqual({ ...draft, pendingRevision: draft.revision })
    expect(storage.isPersisted(key)).toBe(false)
  })

  it('moves back to the browser storage once it accepts again', () => {
    const backing = new MemoryStorage()
    let full = true
    const storage = draftStorage(() => (full ? refusing() : backing))
    storeText(storage, key, 'first', null)
    full = false
    storeText(storage, key, 'second', null)
    expect(storage.isPersisted(key)).toBe(true)
    expect(readDraft(backing, key)?.text).toBe('second')
  })

  it('works when reaching the storage itself throws', () => {
    const storage = draftStorage(() => {
      throw new DOMException('denied', 'SecurityError')
    })
    expect(storeText(storage, key, 'x', null)?.text).toBe('x')
    expect(readDraft(storage, key)?.text).toBe('x')
  })
})

describe('undoing the pending mark after a refusal', () => {
  const key = draftKey(scope) as string

  it('also clears it from an edit made while the request ran', () => {
    const storage = new MemoryStorage()
    const sent = markPending(storage, key, storeText(storage, key, 'a', null)!)
    storeText(storage, key, 'a, edited', sent.revision)
    clearPending(storage, key, sent.revision)
    expect(readDraft(storage, key)).toMatchObject({ text: 'a, edited' })
    expect(readDraft(storage, key)?.pendingRevision).toBeUndefined()
  })

  it('leaves the mark of a later save alone', () => {
    const storage = new MemoryStorage()
    const first = storeText(storage, key, 'a', null)!
    const later = markPending(storage, key, storeText(storage, key, 'b', first.revision)!)
    clearPending(storage, key, first.revision)
    expect(readDraft(storage, key)?.pendingRevision).toBe(later.revision)
  })
})
