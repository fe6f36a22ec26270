import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import { INVALID_STREAM, checkedStream, consecutiveRuns, getReviewsForDates } from './api'
import type { ImprintStream } from './types'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => server.resetHandlers())
afterAll(() => server.close())

describe('reading several days', () => {
  it('groups dates into runs of consecutive days across month ends', () => {
    expect(consecutiveRuns(['2026-05-05', '2026-05-01', '2026-05-02', '2026-04-30', '2026-05-02'])).toEqual([
      ['2026-04-30', '2026-05-01', '2026-05-02'],
      ['2026-05-05'],
    ])
  })

  it('reads 1–2 May as a range and 5 May alone, skipping an absent day', async () => {
    const calls: string[] = []
    server.use(
      http.get('*/daily-reviews/range/:start/:end', ({ params }) => {
        calls.push(`range ${String(params.start)} ${String(params.end)}`)
        return HttpResponse.json({ success: true, data: [{ date: '2026-05-01', content: '<p>a</p>' }] })
      }),
      http.get('*/daily-reviews/:date', ({ params }) => {
        calls.push(`one ${String(params.date)}`)
        return HttpResponse.json({ success: false, message: 'none' }, { status: 404 })
      }),
    )
    const reviews = await getReviewsForDates(['2026-05-05', '2026-05-01', '2026-05-02'])
    expect(calls).toEqual(['range 2026-05-01 2026-05-02', 'one 2026-05-05'])
    expect(reviews.map((r) => r.date)).toEqual(['2026-05-01'])
  })
})

describe('imprint stream replies', () => {
  const good: ImprintStream = {
    entries: [],
    diaryHtml: '',
    revision: 3,
    draft: null,
    previousDiary: null,
    autoStatus: null,
    autoSettings: { enabled: false, time: '23:30', timezone: '' },
  }
  it.each([
    ['a fractional revision', { ...good, revision: 2.5 }],
    ['entries that are not a list', { ...good, entries: {} }],
    ['no settings', { ...good, autoSettings: undefined }],
    ['a diary body that is not text', { ...good, diaryHtml: null }],
  ])('rejects %s', (_name, data) => {
    expect(() => checkedStream({ success: true, data: data as ImprintStream })).toThrow(INVALID_STREAM)
  })
  it('accepts a well-formed stream and a refusal is rejected', () => {
    expect(checkedStream({ success: true, data: good }).revision).toBe(3)
    expect(() => checkedStream({ success: false, data: good })).toThrow(INVALID_STREAM)
  })
})
