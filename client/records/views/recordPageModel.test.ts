import { describe, expect, it } from 'vitest'
import { monthWindow, withLeadingRange } from './recordPageModel'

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
})
