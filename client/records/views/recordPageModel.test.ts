import { describe, expect, it } from 'vitest'
import {
  dateFromQuery,
  entryPanelPlacement,
  holdsSeveralLines,
  idFromQuery,
  linkableTodos,
  monthWindow,
  onlyRange,
  rangeFromFields,
  withLeadingRange,
} from './recordPageModel'

describe('record page rules', () => {
  it.each([
    ['an empty box', '', '14:00-15:00 '],
    ['text without a range', '读书', '14:00-15:00 读书'],
    ['a range already leading the text', '09:00-10:00 读书', '14:00-15:00 读书'],
  ])('a canvas range written into %s', (_name, text, expected) => {
    expect(withLeadingRange(text, '14:00-15:00 ')).toBe(expected)
  })

  it('asks day counts from the first of last month to the end of this one, across a year', () => {
    expect(monthWindow('2026-01-15')).toEqual({ start: '2025-12-01', end: '2026-01-31' })
    expect(monthWindow('2024-03-01')).toEqual({ start: '2024-02-01', end: '2024-03-31' })
  })

  describe('entry panel placement', () => {
    const viewport = { width: 1280, height: 800 }
    it.each([
      [
        'below the range when there is room',
        { top: 100, bottom: 200, left: 300 },
        300,
        { top: 208, left: 300 },
      ],
      [
        'above when the room below is too small and above is larger',
        { top: 600, bottom: 700, left: 300 },
        300,
        { top: 292, left: 300 },
      ],
      [
        'below, pushed up to stay inside, when neither side has room but below is larger',
        { top: 100, bottom: 380, left: 300 },
        500,
        { top: 288, left: 300 },
      ],
      [
        'moved left to stay 12 px inside the right edge',
        { top: 100, bottom: 200, left: 1200 },
        300,
        { top: 208, left: 848 },
      ],
      ['never above the top edge', { top: 20, bottom: 790, left: 0 }, 900, { top: 12, left: 12 }],
    ])('%s', (_name, selection, height, expected) => {
      expect(entryPanelPlacement(selection, height, viewport)).toMatchObject({ ...expected, width: 420 })
    })

    it('narrows to the viewport on a small window', () => {
      expect(
        entryPanelPlacement({ top: 10, bottom: 20, left: 0 }, 100, { width: 300, height: 600 }).width,
      ).toBe(276)
    })
  })

  it.each([
    ['', false],
    ['09:00-10:00 读书', false],
    ['09:00-10:00 读书\n\n', false],
    ['09:00-10:00 读书\n10:00-11:00 写作', true],
  ])('%j holds several lines: %s', (text, expected) => {
    expect(holdsSeveralLines(text)).toBe(expected)
  })

  it.each([
    ['14:00-15:00 ', true],
    ['14:00-00:00', true],
    ['14:00-15:00 读书', false],
    ['', true],
  ])('%j is only a range: %s', (text, expected) => {
    expect(onlyRange(text)).toBe(expected)
  })

  it.each([
    ['2026-03-10', '2026-03-10'],
    ['2026-02-30', null],
    ['2026-3-10', null],
    ['../2026-03-10', null],
    [['2026-03-10'], null],
    [undefined, null],
  ])('the address date %j reads as %j', (value, expected) => {
    expect(dateFromQuery(value)).toBe(expected)
  })

  it.each([
    ['42', 42],
    ['0', null],
    ['-3', null],
    ['1e3', null],
    ['99999999999999999999', null],
  ])('the highlight id %j reads as %j', (value, expected) => {
    expect(idFromQuery(value)).toBe(expected)
  })

  it('offers open todos and those finished since midnight two days ago in the account zone', () => {
    const todos = [
      { id: 1, status: 'pending' },
      { id: 2, status: 'in-progress' },
      // 2026-03-08 00:00 in Shanghai is 2026-03-07 16:00Z.
      { id: 3, status: 'completed', completedAt: '2026-03-07T16:00:00.000Z' },
      { id: 4, status: 'completed', completedAt: '2026-03-07T15:59:59.000Z' },
      { id: 5, status: 'completed', completedAt: null },
      { id: 6, status: 'cancelled' },
    ]
    expect(linkableTodos(todos, '2026-03-10', 'Asia/Shanghai').map((x) => x.id)).toEqual([1, 2, 3])
  })

  it.each([
    ['09:00', '10:30', { start: 540, end: 630 }],
    ['23:30', '00:00', { start: 1410, end: 1440 }],
    ['10:00', '09:00', null],
    ['10:00', '10:00', null],
    ['24:00', '10:00', null],
    ['9:5', '10:00', null],
  ])('the fields %s–%s give the canvas range %j', (start, end, expected) => {
    expect(rangeFromFields(start, end)).toEqual(expected)
  })
})
