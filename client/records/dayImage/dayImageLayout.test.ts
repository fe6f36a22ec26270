import { describe, expect, it } from 'vitest'
import { wrapByCharacter } from '../share/canvasImage'
import type { TimeRecord } from '../types'
import {
  MIN_HEIGHT,
  dateHeading,
  durationText,
  fileName,
  imageTags,
  layoutDayImage,
  summaryLine,
} from './dayImageLayout'

function record(i: number, content = `记录 ${i}`, tags: string[] = []): TimeRecord {
  const start = Date.UTC(2026, 10, 5, 0, i * 20)
  return {
    id: i,
    start_time: new Date(start).toISOString(),
    end_time: new Date(start + 15 * 60_000).toISOString(),
    content,
    tags,
    hierarchicalTags: tags
      .filter((t) => t.includes('/'))
      .map((full) => ({
        full,
        primary: full.split('/')[0],
        secondary: full.split('/')[1] ?? '',
        tertiary: '',
      })),
  } as unknown as TimeRecord
}
// Every character 34 px wide: 908 px of text width hold 26 characters.
const measure = (s: string) => Array.from(s).length * 34

describe('day image layout', () => {
  it('a day of 2 records is exactly 1920 px tall; a day of 30 grows taller', () => {
    expect(layoutDayImage([record(1), record(2)], measure, wrapByCharacter).height).toBe(MIN_HEIGHT)
    const long = layoutDayImage(
      Array.from({ length: 30 }, (_, i) => record(i)),
      measure,
      wrapByCharacter,
    )
    expect(long.height).toBeGreaterThan(MIN_HEIGHT)
    expect(long.height).toBe(Math.ceil(long.contentBottom + 240 + 80))
  })

  it('wraps long content by character and draws a record without content as "无描述"', () => {
    const [wrapped, empty] = layoutDayImage(
      [record(1, '字'.repeat(30)), record(2, '')],
      measure,
      wrapByCharacter,
    ).blocks
    expect(wrapped.contentLines.map((l) => l.length)).toEqual([26, 4])
    expect(empty.contentLines).toEqual(['无描述'])
  })

  it('writes the header, durations, tags and the file name as the picture shows them', () => {
    expect(dateHeading('2026-11-05')).toBe('2026年11月5日  周四')
    expect(summaryLine([])).toBe('今日暂无时间记录')
    expect(summaryLine([record(1), record(2)])).toBe('2 条时间记录  ·  30分钟')
    expect([durationText(90), durationText(120), durationText(45)]).toEqual(['1h30m', '2小时', '45分钟'])
    expect(imageTags(record(1, 'x', ['学习', '学习/阅读', '晚上']))).toEqual(['学习/阅读', '晚上'])
    expect(fileName('2026-11-05')).toBe('栗舟时间轴_20261105.png')
  })
})
