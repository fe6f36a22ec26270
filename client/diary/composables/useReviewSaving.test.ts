import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ReviewRequestError } from '../api'
import type { DailyReview } from '../types'
import { AUTOSAVE_DELAY_MS, useReviewSaving, type ReviewSaveRequest } from './useReviewSaving'

/** A fake service holding one review with a revision, refusing saves from an older one. */
function fakeService(initial: DailyReview | null) {
  let stored = initial
  const requests: ReviewSaveRequest[] = []
  return {
    requests,
    stored: () => stored,
    otherWindowSaves(content: string) {
      stored = { date: '2026-05-04', content, revision: (stored?.revision ?? 0) + 1 }
    },
    async save(request: ReviewSaveRequest): Promise<DailyReview> {
      requests.push(request)
      if (request.baseRevision !== undefined && request.baseRevision !== (stored?.revision ?? 0)) {
        throw new ReviewRequestError(409, { message: 'conflict', code: 'REVIEW_CONFLICT' })
      }
      stored = { date: request.date, content: request.content, revision: (stored?.revision ?? 0) + 1 }
      return stored
    },
  }
}

function setup(initial: DailyReview | null) {
  const service = fakeService(initial)
  let html = initial?.content ?? ''
  const saving = useReviewSaving({
    date: () => '2026-05-04',
    currentHtml: () => (html ? html : null),
    save: (request) => service.save(request),
    loadLatest: async () => service.stored(),
  })
  saving.start(initial, html)
  return {
    service,
    saving,
    type(next: string) {
      html = next
      saving.changed()
    },
    html: () => html,
  }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('saving an open review', () => {
  it('autosaves once after the pause, from the revision the editor opened', async () => {
    const { service, saving, type } = setup({ date: '2026-05-04', content: '<p>a</p>', revision: 3 })
    type('<p>ab</p>')
    type('<p>abc</p>')
    expect(saving.state.value).toBe('pending')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    expect(service.requests).toEqual([{ date: '2026-05-04', content: '<p>abc</p>', baseRevision: 3 }])
    expect(saving.state.value).toBe('saved')
    type('<p>abcd</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    expect(service.requests[1].baseRevision).toBe(4)
  })

  it('a new day starts from revision 0, so a second window that also starts one gets a conflict', async () => {
    const { service, saving, type } = setup(null)
    service.otherWindowSaves('<p>from the other window</p>')
    type('<p>mine</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    expect(saving.state.value).toBe('conflict')
    expect(saving.theirs.value?.content).toBe('<p>from the other window</p>')
    expect(service.stored()?.content).toBe('<p>from the other window</p>')
  })

  it('after a conflict nothing is saved quietly; keeping mine stores it over the newer revision', async () => {
    const { service, saving, type } = setup({ date: '2026-05-04', content: '<p>a</p>', revision: 1 })
    service.otherWindowSaves('<p>theirs</p>')
    type('<p>mine</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    expect(saving.state.value).toBe('conflict')
    type('<p>mine, more</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2)
    expect(service.requests).toHaveLength(1)
    expect(await saving.keepMine()).toBe(true)
    expect(service.stored()).toMatchObject({ content: '<p>mine, more</p>', revision: 3 })
    expect(saving.state.value).toBe('saved')
  })

  it('taking theirs answers their text and saves from their revision afterwards', async () => {
    const { service, saving, type } = setup({ date: '2026-05-04', content: '<p>a</p>', revision: 1 })
    service.otherWindowSaves('<p>theirs</p>')
    await expect(saving.saveNow(false)).resolves.toBe(false)
    type('<p>mine</p>')
    await saving.saveNow(false)
    expect(saving.takeTheirs()).toBe('<p>theirs</p>')
    type('<p>theirs, edited</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    expect(service.stored()).toMatchObject({ content: '<p>theirs, edited</p>', revision: 3 })
  })

  it('an explicit save that fails for another reason rejects; a quiet one only reports', async () => {
    const saving = useReviewSaving({
      date: () => '2026-05-04',
      currentHtml: () => '<p>x</p>',
      save: () => Promise.reject(new ReviewRequestError(500, { message: 'down' })),
      loadLatest: async () => null,
    })
    saving.start(null, '')
    await expect(saving.saveNow(false)).rejects.toThrow('down')
    await expect(saving.saveNow(true)).resolves.toBe(false)
    expect(saving.state.value).toBe('failed')
  })
})
