import { describe, expect, it } from 'vitest'
import { appendBlock, countJournalWords, isoWeek, mondayOf, reflectionTemplate, weekOfMonth } from './weeks'

describe('weeks of the journal', () => {
  it.each([
    ['2026-05-04', '2026-05-04'], // Monday
    ['2026-05-09', '2026-05-04'], // Saturday
    ['2026-05-10', '2026-05-04'], // Sunday belongs to the week before
    ['2027-01-01', '2026-12-28'], // across the year
    ['2024-03-03', '2024-02-26'], // across a leap February
  ])('%s lies in the week of %s', (day, monday) => {
    expect(mondayOf(day)).toBe(monday)
  })

  it.each([
    ['2027-01-01', { year: 2026, week: 53 }],
    ['2026-12-28', { year: 2026, week: 53 }],
    ['2026-01-01', { year: 2026, week: 1 }],
    ['2024-12-30', { year: 2025, week: 1 }],
    ['2026-05-04', { year: 2026, week: 19 }],
  ])('%s is in ISO week %j', (day, week) => {
    expect(isoWeek(day)).toEqual(week)
  })

  it.each([
    ['2026-05-04', { month: 5, n: 1 }],
    ['2026-05-11', { month: 5, n: 2 }],
    ['2026-06-29', { month: 6, n: 5 }],
  ])('the week of %s is %j of its month', (monday, expected) => {
    expect(weekOfMonth(monday)).toEqual(expected)
  })

  it.each([
    ['今天写了 3 pages', 6],
    ['', 0],
    ['  hello   world ', 2],
    ['周记', 2],
  ])('%j counts %i words', (text, n) => {
    expect(countJournalWords(text)).toBe(n)
  })

  it('puts a draft or template after the reflection with one blank line, or alone', () => {
    expect(appendBlock('  \n', 'draft')).toBe('draft')
    expect(appendBlock('mine \n\n', 'draft')).toBe('mine\n\ndraft')
    expect(reflectionTemplate()).toBe(
      '【本周做了什么】\n\n【哪些没完成】\n\n【哪些没做好】\n\n【下周打算】\n',
    )
  })
})
