import { describe, expect, it } from 'vitest'
import JSZip from 'jszip'
import type { TimeRecord } from '@/records/types'
import type { Todo } from '@/todos/types'
import {
  csvField,
  dayCsv,
  groupByDay,
  pdfLayout,
  recordArchive,
  recordsCsv,
  recordsJson,
  recordsMarkdown,
  todosCsv,
} from './exports'

function rec(id: number, start: string, end: string, content: string, tags: string[] = []): TimeRecord {
  return { id, start_time: start, end_time: end, content, tags } as TimeRecord
}

const zone = 'Asia/Shanghai'
const records = [
  rec(1, '2026-11-05T01:00:00.000Z', '2026-11-05T02:30:00.000Z', '读书 "第一章", 笔记', [
    '学习/阅读',
    '个人',
  ]),
  rec(2, '2026-11-05T06:00:00.000Z', '2026-11-05T06:45:00.000Z', '=SUM(A1)'),
  rec(3, '2026-11-05T17:00:00.000Z', '2026-11-05T18:00:00.000Z', '跑步', ['运动']), // 01:00 on the 6th locally
]
const notes = { '2026-11-05': '第一行\n第二行' }
const now = new Date('2026-11-07T00:00:00.000Z')

describe('analytics exports', () => {
  const groups = groupByDay(records, zone)

  it('groups records by their local day in the given order', () => {
    expect(groups.map((g) => [g.key, g.records.map((r) => r.id)])).toEqual([
      ['2026/11/5', [1, 2]],
      ['2026/11/6', [3]],
    ])
    expect(groups[1].records[0]).toMatchObject({ startTime: '01:00', endTime: '02:00', duration: 60 })
  })

  it('keeps quotes and commas inside one CSV field and defuses formulas', () => {
    expect(csvField('a "b", c')).toBe('"a ""b"", c"')
    expect(csvField('=SUM(A1)')).toBe(`"'=SUM(A1)"`)
    expect(csvField('-5')).toBe(`"'-5"`)
    const csv = recordsCsv(groups, notes)
    const lines = csv.split('\n')
    expect(lines[0]).toBe('日期,开始时间,结束时间,内容,标签,时长(分钟)')
    expect(lines[1]).toBe('"2026/11/5","09:00","10:30","读书 ""第一章"", 笔记","学习/阅读, 个人","90"')
    expect(csv).toContain('# 复盘笔记\n日期,内容\n"2026/11/5","第一行 第二行"')
    expect(csv.startsWith('\uFEFF')).toBe(false)
    expect(dayCsv(groups[0], notes['2026-11-05']).startsWith('\uFEFF日期')).toBe(true)
  })

  it('writes JSON with the reviews only of days that have records', () => {
    const data = JSON.parse(recordsJson(groups, records, { ...notes, '2026-10-01': 'x' }, now))
    expect(data.recordsCount).toBe(3)
    expect(data.records[0]).toMatchObject({
      id: 1,
      date: '2026/11/5',
      startTime: records[0].start_time,
      duration: 90,
    })
    expect(data.dailyReviews).toEqual({ '2026-11-05': '第一行\n第二行' })
    expect(JSON.parse(recordsJson(groups, records, {}, now)).dailyReviews).toBeUndefined()
  })

  it('keeps the lines of a review note in Markdown', () => {
    const md = recordsMarkdown(groups, notes, now)
    expect(md).toContain('## 2026/11/5\n**当日总时长**: 2小时15分钟')
    expect(md).toContain('- **09:00 - 10:30** (90分钟)\n  读书 "第一章", 笔记\n  标签: `学习/阅读`, `个人`')
    expect(md).toContain('### 复盘笔记\n第一行\n第二行')
  })

  it('packs one file per day named after the day', async () => {
    const blob = await recordArchive('csv', groups, records, notes, now)
    const zip = await JSZip.loadAsync(await blob.arrayBuffer())
    expect(Object.keys(zip.files).sort()).toEqual(['2026-11-5.csv', '2026-11-6.csv'])
  })

  it('writes todo status labels, efforts in minutes, and keeps absent numbers empty', () => {
    const csv = todosCsv([
      {
        id: 1,
        title: '写报告',
        status: 'completed',
        priority: 1,
        estimatedTime: 1.5,
        actualTime: 0.33,
        taskDate: '2026-11-05',
        tags: ['工作'],
      } as Todo,
      { id: 2, title: '@备忘', status: 'pending' } as Todo,
    ])
    const lines = csv.split('\n')
    expect(lines[1]).toBe('"写报告","已完成","1","90","20","2026-11-05","","工作",""')
    expect(lines[2]).toBe(`"'@备忘","待办","3","","","","","",""`)
  })

  it('lays a wide picture on a landscape page and a tall one on a portrait page', () => {
    expect(pdfLayout(3000, 1000)).toMatchObject({ orientation: 'landscape', w: 277 })
    const tall = pdfLayout(1000, 3000)
    expect(tall.orientation).toBe('portrait')
    expect(tall.h).toBe(277)
    expect(tall.x).toBeCloseTo((210 - tall.w) / 2)
  })
})
