// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { checkDraft } from './draftChecks'
import { formatDraftLine, readDraft, validTags, type DraftItem } from './draftLines'

const item = (over: Partial<DraftItem>): DraftItem => ({
  id: 0,
  selected: true,
  content: '读书',
  start: '2026-09-05T09:00',
  end: '2026-09-05T10:00',
  tags: [],
  newTags: [],
  source: '',
  note: '',
  ...over,
})

describe('draft lines written from items', () => {
  it.each([
    ['the panel day without dates', item({}), '09:00-10:00 读书'],
    ['missing times as 待补充', item({ start: '', end: '' }), '待补充-待补充 读书'],
    [
      'another day with its date',
      item({ start: '2026-09-04T23:30', end: '2026-09-05T00:30' }),
      '2026-09-04 23:30-2026-09-05 00:30 读书',
    ],
    [
      'an end past midnight with its date',
      item({ start: '2026-09-05T23:30', end: '2026-09-06T00:30' }),
      '23:30-2026-09-06 00:30 读书',
    ],
    [
      'tags, quoted when they hold a blank',
      item({ tags: ['学习'], newTags: ['学习/英 语'] }),
      '09:00-10:00 读书 #学习 #"学习/英 语"',
    ],
    ['a literal # and backslash escaped', item({ content: 'C# 和 a\\b' }), '09:00-10:00 C\\# 和 a\\\\b'],
  ])('%s', (_name, draft, line) => {
    expect(formatDraftLine(draft, '2026-09-05')).toBe(line)
  })

  it('read back, give the same times, content and tags', () => {
    const draft = item({
      content: 'C# 笔记',
      start: '2026-09-05T23:30',
      end: '2026-09-06T00:30',
      tags: ['a b'],
    })
    const read = readDraft(formatDraftLine(draft, '2026-09-05'), '2026-09-05')
    expect(read).toEqual({
      lines: [
        {
          line: 1,
          start: { date: '2026-09-05', time: '23:30' },
          end: { date: '2026-09-06', time: '00:30' },
          content: 'C# 笔记',
          tags: ['a b'],
        },
      ],
    })
  })
})

describe('draft lines read back', () => {
  it.each([
    [
      'a dated range with T and a full-width colon',
      '2026-09-05T9：00 ~ 10:00 读书',
      { date: '2026-09-05', time: '9:00' },
      { date: '2026-09-05', time: '10:00' },
    ],
    [
      '至 and an end date',
      '23:30至2026-09-06 00:30 写日志',
      { date: '2026-09-05', time: '23:30' },
      { date: '2026-09-06', time: '00:30' },
    ],
    ['待补充 as the end', '09:00-待补充 读书', { date: '2026-09-05', time: '09:00' }, null],
  ])('%s', (_name, text, start, end) => {
    const read = readDraft(text, '2026-09-05')
    expect('lines' in read && read.lines[0]).toMatchObject({ start, end })
  })

  it.each([
    ['no range', '读书 #学习', 'format'],
    ['a broken quoted tag', '09:00-10:00 读书 #"学习', 'tagQuote'],
    ['a tag of four levels', '09:00-10:00 读书 #a/b/c/d', 'tagInvalid'],
    ['only tags', '09:00-10:00 #学习', 'noContent'],
    ['six tags', '09:00-10:00 读书 #a #b #c #d #e #f', 'tooManyTags'],
  ])('%s stops with its line', (_name, text, problem) => {
    expect(readDraft(`09:00-10:00 开会\n\n${text}`, '2026-09-05')).toEqual({ line: 3, problem })
  })

  it('refuses more than 30 lines', () => {
    expect(readDraft(Array(31).fill('09:00-10:00 读书').join('\n'), '2026-09-05')).toEqual({ tooMany: true })
  })

  it('keeps the first five valid, distinct tags of a reply', () => {
    expect(validTags(['a', 'a', '#x', '', 'b/c', 'd', 'e', 'f', 'g'])).toEqual(['a', 'b/c', 'd', 'e', 'f'])
  })
})

describe('draft checks before saving', () => {
  const now = Date.parse('2026-09-10T00:00:00Z')
  const check = (text: string, zone = 'Asia/Shanghai', library: string[] = ['学习']) => {
    const read = readDraft(text, '2026-09-05')
    if (!('lines' in read)) throw new Error('unreadable')
    return checkDraft(read.lines, { zone, now, library, tickedNewTags: ['新'] })
  }

  it('saves a line across midnight as one record in the account zone', () => {
    expect(check('2026-09-05 23:30-2026-09-06 00:30 写日志 #学习 #新 #外')).toEqual({
      records: [
        {
          line: 1,
          startTime: '2026-09-05T15:30:00.000Z',
          endTime: '2026-09-05T16:30:00.000Z',
          content: '写日志',
          tags: ['学习', '新'],
        },
      ],
    })
  })

  it.each([
    ['the same line without the end date', '23:30-00:30 写日志', 'endBeforeStart'],
    ['待补充', '09:00-待补充 读书', 'missingTime'],
    ['a day that does not exist', '2026-02-30 09:00-10:00 读书', 'invalidTime'],
    ['an hour that does not exist', '25:00-26:00 读书', 'invalidTime'],
    ['a time still to come', '2026-09-10 09:00-10:00 读书', 'future'],
    ['a content of 1001 characters', `09:00-10:00 ${'字'.repeat(1001)}`, 'content'],
  ])('%s is refused', (_name, text, problem) => {
    expect(check(`08:00-08:30 早读\n${text}`)).toEqual({ item: 2, problem })
  })

  it('refuses a wall clock that the zone skips', () => {
    expect(check('2026-03-08 02:30-03:30 读书', 'America/New_York')).toEqual({
      item: 1,
      problem: 'skippedTime',
    })
  })

  it('stops at the first pair of overlapping lines', () => {
    expect(check('09:00-10:00 读书\n09:30-10:30 开会\n09:45-09:50 喝水')).toEqual({ overlap: [1, 2] })
  })

  it('asks for at least one line', () => {
    expect(checkDraft([], { zone: 'Asia/Shanghai', now, library: [], tickedNewTags: [] })).toEqual({
      none: true,
    })
  })
})
