import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, expect, it } from 'vitest'
import { detectFormat, readImportFile, UnknownFormatError } from './formats'
import { readCsv } from './csv'
import { reviewEntries } from './review'

const sample = (name: string) => readFileSync(join(__dirname, 'samples', name), 'utf8')
const iso = (ms: number) => new Date(ms).toISOString()
const SHANGHAI = 'Asia/Shanghai'

describe('reading other trackers’ exports', () => {
  it.each([
    [
      'toggl.csv',
      'toggl',
      [
        // 09:00 wall clock in Shanghai; the project leads the tags.
        [
          '2027-01-04T01:00:00.000Z',
          '2027-01-04T02:30:00.000Z',
          '写第三章, 初稿',
          ['写作', '深度工作', '上午'],
        ],
        [
          '2027-01-04T01:00:00.000Z',
          '2027-01-04T02:30:00.000Z',
          '写第三章, 初稿',
          ['写作', '深度工作', '上午'],
        ],
        ['2027-01-04T15:30:00.000Z', '2027-01-04T16:45:00.000Z', '跨夜阅读', []],
      ],
    ],
    [
      'clockify.csv',
      'clockify',
      [
        [
          '2027-01-04T06:00:00.000Z',
          '2027-01-04T07:15:00.000Z',
          'Review contract',
          ['Client work', 'legal', 'reading'],
        ],
        [
          '2027-01-04T06:00:00.000Z',
          '2027-01-04T07:15:00.000Z',
          'Review contract',
          ['Client work', 'legal', 'reading'],
        ],
        ['2027-01-04T07:00:00.000Z', '2027-01-04T07:30:00.000Z', 'Call', ['Client work']],
      ],
    ],
    [
      'solidtime.csv',
      'solidtime',
      [
        ['2027-01-04T00:00:00.000Z', '2027-01-04T01:00:00.000Z', 'Sprint planning', ['Velmoria', 'meeting']],
        ['2027-01-04T00:00:00.000Z', '2027-01-04T01:00:00.000Z', 'Sprint planning', ['Velmoria', 'meeting']],
      ],
    ],
    [
      'plain.csv',
      'plain',
      [
        ['2027-01-04T07:00:00.000Z', '2027-01-04T07:40:00.000Z', '晨跑', ['运动']],
        ['2027-01-04T13:00:00.000Z', '2027-01-04T14:00:00.000Z', '读书', ['学习', '阅读']],
        ['2027-01-04T13:00:00.000Z', '2027-01-04T14:00:00.000Z', '读书', ['学习', '阅读']],
      ],
    ],
    [
      'calendar.ics',
      'ics',
      [
        // TZID=Europe/Berlin wins over the chosen zone; folded and escaped texts are read whole.
        ['2027-01-04T09:00:00.000Z', '2027-01-04T10:30:00.000Z', 'Team sync, weekly', ['work', 'meeting']],
        [
          '2027-01-04T12:00:00.000Z',
          '2027-01-04T12:30:00.000Z',
          'Lunch with a very long title that a calendar app folded over the next line',
          [],
        ],
        [
          '2027-01-04T12:00:00.000Z',
          '2027-01-04T12:30:00.000Z',
          'Lunch with a very long title that a calendar app folded over the next line',
          [],
        ],
      ],
    ],
  ])('%s is read as %s with its zones, durations and tags', (file, format, expected) => {
    const read = readImportFile(sample(file), SHANGHAI)
    expect(read.format).toBe(format)
    expect(read.entries.map((e) => [iso(e.startMs), iso(e.endMs), e.description, e.tags])).toEqual(expected)
  })

  it('says which lines it could not take and why', () => {
    expect(readImportFile(sample('plain.csv'), SHANGHAI).problems).toEqual([
      { line: 5, reason: 'endBeforeStart' },
    ])
    expect(readImportFile(sample('calendar.ics'), SHANGHAI).problems).toEqual([{ line: 3, reason: 'allDay' }])
  })

  it('a day-first file is read day first; a clock the zone skips is refused', () => {
    const dayFirst = [
      'Project,Client,Description,Task,User,Group,Email,Tags,Billable,Start Date,Start Time,End Date,End Time,Duration (h),Duration (decimal)',
      ',,a,,,,x@example.com,,No,13/01/2027,08:00,13/01/2027,09:00,01:00:00,1.00',
      ',,b,,,,x@example.com,,No,03/02/2027,08:00,03/02/2027,09:00,01:00:00,1.00',
    ].join('\n')
    const read = readImportFile(dayFirst, 'UTC')
    expect(read.entries.map((e) => iso(e.startMs))).toEqual([
      '2027-01-13T08:00:00.000Z',
      '2027-02-03T08:00:00.000Z',
    ])
    const skipped = 'start,end,description\n2027-03-28 02:30,2027-03-28 03:30,gap'
    expect(readImportFile(skipped, 'Europe/Berlin').problems).toEqual([{ line: 2, reason: 'badTime' }])
  })

  it('refuses a file of no known layout', () => {
    expect(() => readImportFile('name,amount\nx,1', SHANGHAI)).toThrow(UnknownFormatError)
    expect(() => readImportFile('', SHANGHAI)).toThrow(UnknownFormatError)
    expect(detectFormat(['Start', 'End'])).toBe('plain')
  })

  it('reads quoted fields with commas, quotes and line breaks, and semicolon files', () => {
    expect(readCsv('a,b\n"x, ""y""\nz",2\r\n')).toEqual([
      ['a', 'b'],
      ['x, "y"\nz', '2'],
    ])
    expect(readCsv('\ufeffa;b\n1,5;2')).toEqual([
      ['a', 'b'],
      ['1,5', '2'],
    ])
  })
})

describe('the import’s review of entries', () => {
  it('marks repeats in the file, overlaps in the file and with stored records, and keeps the rest', () => {
    const read = readImportFile(sample('clockify.csv'), SHANGHAI)
    const stored = [
      { startMs: Date.parse('2027-01-04T07:20:00Z'), endMs: Date.parse('2027-01-04T08:00:00Z') },
    ]
    expect(reviewEntries(read.entries, stored).map((e) => [e.line, e.mark, e.other])).toEqual([
      [2, 'new', undefined],
      [3, 'duplicate', 2],
      [4, 'overlapsStored', undefined],
    ])
    const toggl = readImportFile(sample('toggl.csv'), SHANGHAI)
    expect(reviewEntries(toggl.entries, []).map((e) => e.mark)).toEqual(['new', 'duplicate', 'new'])
  })
})
