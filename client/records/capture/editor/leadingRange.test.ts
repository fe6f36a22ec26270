// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  insertTagAt,
  joinLeadingRange,
  normaliseClock,
  splitLeadingRange,
  writeRangeOnLine,
} from './leadingRange'

describe('range leading a capture line', () => {
  it.each([
    ['the canvas form', '14:00-16:15 写报告', { start: '14:00', end: '16:15', rest: '写报告' }],
    ['the canvas form with nothing after it', '14:00-16:15 ', { start: '14:00', end: '16:15', rest: '' }],
    ['short HHMM times', '0920-1112 阅读', { start: '09:20', end: '11:12', rest: '阅读' }],
    ['a one-digit hour', '9:05-10:30 读书', { start: '09:05', end: '10:30', rest: '读书' }],
    ['an en dash', '09:00–10:00 a', { start: '09:00', end: '10:00', rest: 'a' }],
    ['an em dash', '09:00—10:00 a', { start: '09:00', end: '10:00', rest: 'a' }],
    ['a tilde', '0900~1000 a', { start: '09:00', end: '10:00', rest: 'a' }],
    ['a full-width tilde', '0900～1000 a', { start: '09:00', end: '10:00', rest: 'a' }],
    ['到', '9:00到10:00 a', { start: '09:00', end: '10:00', rest: 'a' }],
    ['至 with blanks', '9:00 至 10:00 a', { start: '09:00', end: '10:00', rest: 'a' }],
    ['a trailing plus', '0900-1000+', { start: '09:00', end: '10:00', rest: '' }],
    ['a full-width plus', '0900-1000＋写', { start: '09:00', end: '10:00', rest: '写' }],
    ['a heavy plus', '0900-1000➕ 写', { start: '09:00', end: '10:00', rest: '写' }],
    ['a range past midnight', '23:00-01:00 夜读', { start: '23:00', end: '01:00', rest: '夜读' }],
    ['a second line kept apart', '09:00-10:00\n读书', { start: '09:00', end: '10:00', rest: '\n读书' }],
  ])('is read from %s', (_name, text, expected) => {
    expect(splitLeadingRange(text)).toEqual(expected)
  })

  it.each([
    ['an hour past 23', '2500-2600 x'],
    ['minutes past 59', '09:60-10:00 x'],
    ['an unfinished end time', '0920-103'],
    ['an end still being typed as H:MM', '9:00-10:3'],
    ['a longer digit run', '0920-10301 x'],
    ['a three-digit time', '920-1030 x'],
    ['a date at the start', '2026-03-10 09:00-10:00 x'],
    ['a range not at the start', '读书 09:00-10:00'],
    ['a Chinese colon', '09：00-10：00 x'],
    ['only a start', '09:00 读书'],
  ])('is not read from %s', (_name, text) => {
    expect(splitLeadingRange(text)).toBeNull()
  })

  it.each([
    ['a range and text', { start: '14:00', end: '15:00' }, '读书', '14:00-15:00 读书'],
    ['a range alone', { start: '14:00', end: '15:00' }, '', '14:00-15:00 '],
    ['loose times', { start: '930', end: '1030' }, 'x', 'x'],
    ['an incomplete range', { start: '09:30', end: '' }, '读书', '读书'],
    ['no range', null, '读书', '读书'],
  ])('is joined from %s', (_name, range, rest, expected) => {
    expect(joinLeadingRange(range, rest)).toBe(expected)
  })

  it('comes back unchanged after a split and a join', () => {
    for (const text of ['14:00-16:15 写报告 #工作', '00:00-00:30 ', '23:45-00:15 夜跑\n第二行']) {
      const split = splitLeadingRange(text)!
      expect(joinLeadingRange(split, split.rest)).toBe(text)
    }
  })
})

describe('clock fields', () => {
  it.each([
    ['0930', '09:30'],
    ['9:30', '09:30'],
    ['09:30', '09:30'],
    [' 23:59 ', '23:59'],
    ['930', null],
    ['24:00', null],
    ['12:60', null],
    ['', null],
    ['ab:cd', null],
  ])('%j reads as %j', (input, expected) => {
    expect(normaliseClock(input)).toBe(expected)
  })
})

describe('writing a chosen range on the caret line', () => {
  const range = { start: '10:00', end: '11:30' }
  it.each([
    ['an empty box', '', 0, '10:00-11:30 ', 12],
    ['a line without a range', '读书', 1, '10:00-11:30 读书', 14],
    ['a line with a range', '09:00-09:30 读书', 14, '10:00-11:30 读书', 14],
    ['a line with a short range', '0900-0930 读书', 3, '10:00-11:30 读书', 14],
    ['the second line', '09:00-09:30 读书\n跑步', 16, '09:00-09:30 读书\n10:00-11:30 跑步', 29],
    ['the first of two lines', 'a\n09:00-09:30 b', 0, '10:00-11:30 a\n09:00-09:30 b', 13],
    ['a line with leading blanks', '  读书', 4, '10:00-11:30 读书', 14],
  ])('in %s', (_name, text, caret, expected, expectedCaret) => {
    expect(writeRangeOnLine(text, caret, range)).toEqual({ text: expected, caret: expectedCaret })
  })
})

describe('inserting a chosen tag', () => {
  it.each([
    ['at the end', '09:00-10:00 读书', 14, '09:00-10:00 读书 #学习', 18],
    ['in the middle', '09:00-10:00 读书 跑步', 14, '09:00-10:00 读书 #学习 跑步', 18],
    ['past the end', 'ab', 99, 'ab #学习', 6],
  ])('%s puts a blank, "#" and the tag at the caret', (_name, text, caret, expected, expectedCaret) => {
    expect(insertTagAt(text, caret, '学习')).toEqual({ text: expected, caret: expectedCaret })
  })
})
