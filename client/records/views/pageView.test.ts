import { describe, expect, it } from 'vitest'
import { modeOfQuery, readDefaultView, viewOfQuery, writeDefaultView } from './pageView'

describe('the view an address opens', () => {
  it.each([
    [{ view: 'calendar', calendarType: 'week' }, 'week', 'both'],
    [{ view: 'calendar', calendarType: 'month' }, 'month', 'both'],
    [{ view: 'calendar', calendarType: 'year' }, 'day', 'both'],
    [{ view: 'list' }, 'list', 'records'],
    [{ view: 'week', source: 'todo' }, 'week', 'todos'],
    [{ view: 'nonsense', date: '2026-03-08' }, 'day', 'records'],
    [{ highlight: '12' }, 'day', 'records'],
    [{}, null, 'records'],
  ])('%o → %s in %s mode', (query, view, mode) => {
    expect(viewOfQuery(query)).toBe(view)
    expect(modeOfQuery(query)).toBe(mode)
  })
})

describe('the default view', () => {
  it('is kept per user and falls back to the day', () => {
    const storage = window.localStorage
    storage.clear()
    expect(readDefaultView(7, storage)).toBe('day')
    expect(writeDefaultView(7, 'week', storage)).toBe(true)
    expect(storage.getItem('corvalesse-record-default-view-v1-7')).toBe('week')
    expect([readDefaultView(7, storage), readDefaultView(8, storage)]).toEqual(['week', 'day'])
  })

  it('reports a refused write', () => {
    const refusing = {
      getItem: () => null,
      setItem: () => {
        throw new DOMException('full', 'QuotaExceededError')
      },
    } as unknown as Storage
    expect(writeDefaultView(7, 'week', refusing)).toBe(false)
    expect(readDefaultView(null, window.localStorage)).toBe('day')
  })
})
