import { describe, expect, it } from 'vitest'
import {
  addressText,
  backTargetOf,
  isCalendarDate,
  parseDiaryAddress,
  stepOfAddress,
  surfaceQuery,
} from './diaryAddress'

describe('the diary address', () => {
  it.each([
    [{}, { tab: 'today', step: 'today', date: null, layout: 'list', surface: null }],
    [{ tab: 'weekly' }, { tab: 'weekly', step: 'weekly' }],
    [
      { tab: 'nonsense', layout: 'grid' },
      { tab: 'today', layout: 'list' },
    ],
    [{ tab: ['archive', 'weekly'] }, { tab: 'archive' }],
    [
      { tab: 'archive', imprint: 'read', layout: 'gallery', date: '2026-02-30' },
      { step: 'read', layout: 'gallery', date: null },
    ],
    [
      { tab: 'today', imprint: 'edit', date: '2024-02-29' },
      { step: 'edit', date: '2024-02-29' },
    ],
    [
      { imprint: 'write', date: '2026-5-3' },
      { step: 'today', date: null },
    ],
    [{ tab: 'weekly', imprintOrigin: '2026-05-03' }, { origin: '2026-05-03' }],
    [{ imprintOrigin: '2026-13-01' }, { origin: null }],
  ])('%j is read as %j', (query, expected) => {
    expect(parseDiaryAddress(query)).toMatchObject(expected)
  })

  it.each([
    ['2026-02-28', true],
    ['2026-02-29', false],
    ['2000-02-29', true],
    ['1900-02-29', false],
    ['2026-04-31', false],
    ['2026-00-10', false],
    ['0000-01-01', false],
    [' 2026-01-01', false],
    [20260101, false],
  ])('%j is a calendar date: %s', (text, expected) => {
    expect(isCalendarDate(text)).toBe(expected)
  })

  it('compares addresses whatever the order of their keys', () => {
    expect(addressText('/diary', { date: '2026-05-03', tab: 'today' })).toBe(
      addressText('/diary', { tab: 'today', date: '2026-05-03' }),
    )
    expect(addressText('/diary', surfaceQuery('read', '2026-05-03', 'gallery', 'bad'))).toBe(
      '/diary?date=2026-05-03&imprint=read&layout=gallery&tab=archive',
    )
  })

  it.each([
    [
      '/diary?tab=archive&imprint=read&date=2026-05-01',
      {},
      '/diary?tab=archive&imprint=read&date=2026-05-01',
    ],
    ['https://elsewhere.example/diary', { imprintFrom: '2026-05-02' }, '/diary?date=2026-05-02&tab=today'],
    [
      undefined,
      { imprintFrom: '2026-02-30', imprintOrigin: '2026-05-04' },
      '/diary?date=2026-05-04&tab=today',
    ],
    [undefined, {}, '/diary?tab=archive'],
  ])('back from a history entry returning to %j with %j leads to %s', (ret, query, target) => {
    expect(backTargetOf(ret, query)).toBe(target)
  })

  it('names the step of a return address', () => {
    expect(stepOfAddress('/diary?tab=archive&imprint=read&date=2026-05-01')).toBe('read')
    expect(stepOfAddress('/diary?tab=today&date=2026-05-01')).toBe('today')
    expect(stepOfAddress('/diary')).toBe('today')
  })
})
