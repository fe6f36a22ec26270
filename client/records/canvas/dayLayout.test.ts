// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  buildAxis,
  clickRange,
  cutAroundFolds,
  dayFolds,
  dayGaps,
  daySegment,
  dragRange,
  metadataTag,
  rangeRefusal,
  rangeText,
  recordBlocks,
  shortGaps,
} from './dayLayout'
import type { TimeRecord } from '../types'

const ZONE = 'Asia/Shanghai'
const DAY = '2026-03-10'

function record(id: number, start: string, end: string, tags: string[] = []): TimeRecord {
  return {
    id,
    user_id: 1,
    start_time: new Date(`${start}+08:00`).toISOString(),
    end_time: new Date(`${end}+08:00`).toISOString(),
    content: `r${id}`,
    tags,
    hierarchicalTags: tags.map((t) => ({ full: t, primary: t })),
    original_text: '',
    images: [],
    rating: 0,
    import_source: null,
    capture_location: null,
    created_at: '',
  }
}

const seg = (start: number, end: number) => ({ start, end })

describe('day segments', () => {
  it.each([
    ['runs in from the day before', '2026-03-09T23:00', '2026-03-10T01:30', seg(0, 90)],
    ['runs on into the next day', '2026-03-10T22:00', '2026-03-11T02:00', seg(1320, 1440)],
    ['keeps seconds as a fraction of the minute', '2026-03-10T09:00:30', '2026-03-10T10:00', seg(540.5, 600)],
  ])('a record that %s is clipped to the day', (_name, start, end, expected) => {
    expect(daySegment(record(1, start, end), DAY, ZONE)).toEqual(expected)
  })

  it.each([
    ['ends before it starts', '2026-03-10T10:00', '2026-03-10T09:00'],
    ['lies on another day', '2026-03-11T10:00', '2026-03-11T11:00'],
    ['has an unreadable time', 'nonsense', '2026-03-10T11:00'],
  ])('a record that %s has no segment', (_name, start, end) => {
    const r = record(1, '2026-03-10T00:00', '2026-03-10T01:00')
    r.start_time = start.includes('T') ? new Date(`${start}+08:00`).toISOString() : start
    r.end_time = new Date(`${end}+08:00`).toISOString()
    expect(daySegment(r, DAY, ZONE)).toBeNull()
  })
})

describe('gaps and folds', () => {
  // Today at 10:20 with records 08:00–09:00 and 09:10–10:00.
  const segments = [seg(480, 540), seg(550, 600)]

  it('cuts gaps at the current minute and folds the blank early hours', () => {
    const folds = dayFolds([], segments)
    expect(folds).toEqual([{ start: 0, end: 360, kind: 'gap', key: 'early-0-360' }])
    expect(cutAroundFolds(dayGaps(segments, 620), folds)).toEqual([seg(360, 480)])
    expect(shortGaps(segments, 620)).toEqual([seg(540, 550), seg(600, 620)])
  })

  it('leaves no gaps on a future day', () => {
    expect(dayGaps(segments, 0)).toEqual([])
  })

  it('folds a lone long record but not one that overlaps another', () => {
    const lone = recordBlocks([record(1, '2026-03-10T12:00', '2026-03-10T15:00')], DAY, ZONE)
    expect(dayFolds(lone, lone).filter((f) => f.kind === 'record')).toHaveLength(1)
    const pair = recordBlocks(
      [record(1, '2026-03-10T12:00', '2026-03-10T16:00'), record(2, '2026-03-10T13:00', '2026-03-10T14:00')],
      DAY,
      ZONE,
    )
    expect(dayFolds(pair, pair).filter((f) => f.kind === 'record')).toHaveLength(0)
  })
})

describe('time axis', () => {
  it('maps minutes to positions and back in both orders', () => {
    for (const order of ['asc', 'desc'] as const) {
      const axis = buildAxis([seg(480, 540)], [], order)
      for (const minute of [0, 300, 480, 510, 540, 1000, 1440]) {
        expect(axis.minuteAt(axis.position(minute))).toBeCloseTo(minute, 6)
      }
      expect(axis.position(0)).toBe(order === 'asc' ? 0 : axis.totalHeight)
    }
  })

  it('gives short intervals at least 30 px and folds a fixed height', () => {
    const axis = buildAxis([seg(480, 490)], [{ start: 0, end: 360, kind: 'gap', key: 'early-0-360' }])
    expect(axis.boundaries).toEqual([0, 360, 480, 490, 1440])
    expect(axis.offsets[1]).toBe(54)
    expect(axis.offsets[3] - axis.offsets[2]).toBe(30)
  })
})

describe('choosing a range', () => {
  it.each([
    ['a click at 23:58 snaps to 24:00 and takes the last quarter', clickRange(1438), seg(1425, 1440)],
    ['a click at 14:07 takes half an hour from 14:00', clickRange(847), seg(840, 870)],
    ['a drag upwards is ordered', dragRange(600, 541), seg(540, 600)],
    ['a drag back to its start takes 15 minutes', dragRange(600, 603), seg(600, 615)],
  ])('%s', (_name, actual, expected) => {
    expect(actual).toEqual(expected)
  })

  it('writes midnight at the end as 00:00', () => {
    expect(rangeText(seg(1410, 1440))).toBe('23:30-00:00 ')
  })
})

describe('the tag named beside a block', () => {
  it.each([
    ['no tag in the content', '读书', '学习', '学习'],
    ['the tag at the end of the content', '读书 #学习', '学习', null],
    ['the tag followed by a blank', '#学习 读书', '学习', null],
    ['the tag followed by the next tag', '读书 #学习#晚上', '学习', null],
    ['a longer tag that starts with it', '读书 #学习笔记', '学习', '学习'],
    ['a deeper path of it', '读书 #学习/数学', '学习', '学习'],
    ['the longer tag first and the tag itself later', '#学习笔记 #学习', '学习', null],
    ['the word without "#"', '学习了一天', '学习', '学习'],
    ['no main tag', '读书 #学习', null, null],
  ])('%s', (_name, content, tag, expected) => {
    expect(metadataTag(content, tag)).toBe(expected)
  })
})

describe('the tag a block carries', () => {
  const english = { full: '学习/英语', primary: '学习', secondary: '英语' }
  it.each([
    ['a hierarchical path, whole', '读书', [english], ['学习'], '学习/英语', '学习/英语'],
    ['a path the content already names', '读书 #学习/英语', [english], ['学习'], '学习/英语', null],
    [
      'a deeper path in the content does not name it',
      '读书 #学习/英语/单词',
      [english],
      [],
      '学习/英语',
      '学习/英语',
    ],
    ['plain tags only: the first of them', '读书', [], ['阅读/小说', '工作'], '阅读/小说', '阅读/小说'],
    ['no tags', '读书', [], [], null, null],
  ])('%s', (_name, content, hierarchicalTags, tags, mainTag, metaTag) => {
    const r = { ...record(1, '2026-03-10T09:00', '2026-03-10T10:00'), content, tags, hierarchicalTags }
    expect(recordBlocks([r], DAY, ZONE)[0]).toMatchObject({ mainTag, metaTag })
  })
})

describe('refusing a chosen range', () => {
  const early = [seg(0, 360)]
  const day = [
    record(1, '2026-03-10T08:00', '2026-03-10T09:00'),
    record(2, '2026-03-11T00:00', '2026-03-11T01:00'),
  ]

  it.each([
    ['one reaching into the folded early hours', seg(345, 420), 'insideFold'],
    ['one overlapping a record', seg(510, 600), 'conflict'],
    ['one that only touches a record', seg(540, 600), null],
    ['one ending at midnight before a record of the next day', seg(1410, 1440), null],
  ])('%s', (_name, range, expected) => {
    expect(rangeRefusal(range, early, day, DAY, ZONE)).toBe(expected)
  })

  it('refuses a wall clock the zone skips when the clocks go forward', () => {
    expect(rangeRefusal(seg(135, 165), [], [], '2026-03-08', 'America/New_York')).toBe('skipped')
    expect(rangeRefusal(seg(180, 210), [], [], '2026-03-08', 'America/New_York')).toBeNull()
  })
})
