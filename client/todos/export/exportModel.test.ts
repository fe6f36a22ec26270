import { describe, expect, it } from 'vitest'
import type { Todo } from '../types'
import { buildCsv, buildPrintHtml, csvField, exportFileName, rangeBounds, todosInRange } from './exportModel'

const todo = (id: number, title: string, taskDate: string | null, extra: Partial<Todo> = {}): Todo => ({
  id,
  title,
  status: 'pending',
  taskDate,
  ...extra,
})

describe('todo export', () => {
  it.each([
    ['today', '2026-05-13', ['2026-05-13', '2026-05-13']],
    ['week', '2026-05-17', ['2026-05-11', '2026-05-17']],
    ['month', '2026-02-10', ['2026-02-01', '2026-02-28']],
    ['quarter', '2026-05-13', ['2026-04-01', '2026-06-30']],
    ['year', '2026-05-13', ['2026-01-01', '2026-12-31']],
    ['all', '2026-05-13', null],
  ] as const)('the %s range around %s', (range, today, bounds) => {
    expect(rangeBounds(range, today)).toEqual(bounds)
  })

  it('leaves inbox todos out of a week and keeps them in "all"', () => {
    const todos = [todo(1, 'a', '2026-05-12'), todo(2, 'b', null), todo(3, 'c', '2026-05-19')]
    expect(todosInRange(todos, 'week', '2026-05-13').map((t) => t.id)).toEqual([1])
    expect(todosInRange(todos, 'all', '2026-05-13').map((t) => t.id)).toEqual([1, 2, 3])
  })

  it.each([
    ['say "hi"', '"say ""hi"""'],
    ['=SUM(A1)', `"'=SUM(A1)"`],
    ['+1', `"'+1"`],
    ['-2', `"'-2"`],
    ['@x', `"'@x"`],
    ['a,b\nc', '"a,b\nc"'],
  ])('writes %j as %s', (value, field) => {
    expect(csvField(value)).toBe(field)
  })

  it('writes a byte order mark, the header, one quoted line per todo and the credit', () => {
    const csv = buildCsv(
      [
        todo(1, '写"周报"', '2026-05-13', { status: 'completed', priority: 1, tags: ['工作', '周报'] }),
        todo(2, 'x', null, { status: 'odd' as Todo['status'] }),
      ],
      'https://velmoria.example',
      'Asia/Shanghai',
    )
    const lines = csv.split('\n')
    expect(lines[0]).toBe('\ufeff"任务","状态","日期","优先级","标签","完成时间"')
    expect(lines[1]).toBe('"写""周报""","已完成","2026-05-13","1","工作, 周报",""')
    expect(lines[2]).toBe('"x","odd","","3","",""')
    expect(lines.slice(3)).toEqual(['', '"来自栗舟 https://velmoria.example"', ''])
    expect(exportFileName('quarter', '2026-05-13', 'csv')).toBe('本季度待办-2026-05-13.csv')
  })

  it.each([
    ['https://time.example.org', ['', '"来自栗舟 https://time.example.org"', ''], true],
    ['', [''], false],
  ])('credits the public address %j only when one is configured', (origin, tail, credited) => {
    const todos = [todo(1, 'x', '2026-05-13')]
    expect(buildCsv(todos, origin, 'Asia/Shanghai').split('\n').slice(2)).toEqual(tail)
    const colours = { text: '#111', muted: '#666', border: '#ddd', accent: '#a60', background: '#fff' }
    const html = buildPrintHtml(todos, 'month', new Date('2026-05-13T02:00:00Z'), origin, colours)
    expect(html.includes('class="credit"')).toBe(credited)
  })

  it('escapes every user field of the printable list', () => {
    const html = buildPrintHtml(
      [todo(1, '<img src=x onerror=alert(1)>', '2026-05-13', { tags: ['<b>'] })],
      'month',
      new Date('2026-05-13T02:00:00Z'),
      'https://velmoria.example',
      { text: '#111', muted: '#666', border: '#ddd', accent: 'red;}</style><script>', background: '#fff' },
    )
    expect(html).toContain('<title>本月待办清单</title>')
    expect(html).toContain('&lt;img src=x onerror=alert(1)&gt;')
    expect(html).toContain('&lt;b&gt;')
    expect(html).not.toContain('<script')
    expect(html).toContain('共 1 条')
  })
})
