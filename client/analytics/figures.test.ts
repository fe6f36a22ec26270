import { describe, expect, it } from 'vitest'
import { changeOf, findings, formatDuration, headline, levelItems } from './figures'
import type { AnalyticsSummary, TagNode } from './types'

const node = (minutes: number, children: Record<string, TagNode> = {}, direct = 0): TagNode => ({
  minutes,
  count: 1,
  direct,
  children,
})

const t = (key: string, v: Record<string, unknown> = {}) => `${key}:${JSON.stringify(v)}`

function summary(partial: Partial<AnalyticsSummary>): AnalyticsSummary {
  return {
    range: { days: 7 },
    totals: { minutes: 180, activeDays: 1, avgRecordMinutes: 60, records: 3, ratedCount: 0, ratingAvg: 0 },
    compareTotals: { minutes: 60, activeDays: 1, avgRecordMinutes: 60 },
    tree: {},
    comparePrimary: {},
    daily: [],
    hourTotals: Array(24).fill(0),
    weekday: Array.from({ length: 7 }, () => ({ minutes: 0, days: 0 })),
    heat: [],
    depth: { deep: 0, focus: 0, medium: 0, short: 0, fragment: 0 },
    linkRate: 1,
    coverage: { recordedRatio: 0, blankDays: 0, under: 0, untagged: 0, noReviewDays: 0 },
    todo: {
      total: 0,
      completed: 0,
      inProgress: 0,
      plan: [],
      planTotal: 0,
      completedByDay: [],
      byPriority: { q1: [0, 0], q2: [0, 0], q3: [0, 0], q4: [0, 0] },
    },
    ...partial,
  }
}

describe('analytics figures', () => {
  it.each([
    [0, '0h'],
    [45, '45m'],
    [95, '1.6h'],
    [600, '10h'],
  ])('writes %i minutes as %s', (minutes, text) => expect(formatDuration(minutes)).toBe(text))

  it('compares with the previous period only when it had minutes', () => {
    expect(changeOf(180, 60)).toEqual({ percent: 200, text: '↑ 200%', kind: 'up' })
    expect(changeOf(30, 60)).toEqual({ percent: -50, text: '↓ 50%', kind: 'down' })
    expect(changeOf(60, 0).text).toBe('—')
  })

  it('folds two or more small shares into one item, but never a single one', () => {
    const folded = levelItems({ a: node(97), b: node(2), c: node(1) }, [], false)
    expect(folded.map((i) => i.name)).toEqual(['a', '其他 2 项'])
    expect(folded[1].folded?.map((i) => i.name)).toEqual(['b', 'c'])
    expect(levelItems({ a: node(98), b: node(2) }, [], false)).toHaveLength(2)
    expect(levelItems({ a: node(97), b: node(2), c: node(1) }, [], true)).toHaveLength(3)
  })

  it('adds the minutes recorded on a level itself as an unsplit item', () => {
    const tree = { 学习: node(150, { 英语: node(90) }, 60) }
    expect(levelItems(tree, ['学习'], false).map((i) => [i.name, i.minutes])).toEqual([
      ['英语', 90],
      ['未细分', 60],
    ])
  })

  it('names the largest change, escaping the tag, and the peak and quiet hours', () => {
    const hourTotals = Array(24).fill(5)
    hourTotals[10] = 90
    hourTotals[14] = 0
    const list = findings(
      summary({ tree: { '<b>': node(150) }, comparePrimary: { '<b>': 30 }, hourTotals, linkRate: 0.2 }),
      true,
      t,
      [],
    )
    expect(list[0]).toContain('analytics1014.fMore')
    expect(list[0]).toContain('&#60;b&#62;')
    expect(list[1]).toContain('"a":"10–11","b":"14–15"')
    expect(list[2]).toContain('"p":20')
  })

  it('writes the headline without comparison when nothing came before', () => {
    const s = summary({
      tree: { 学习: node(180) },
      compareTotals: { minutes: 0, activeDays: 0, avgRecordMinutes: 0 },
    })
    expect(headline(s, true, t)).toBe('analytics.headlinePlain:{"h":"3h","tag":"学习","th":"3h"}')
    expect(headline(summary({ tree: { 学习: node(180) } }), true, t)).toContain(
      '"p":"analytics.more:{} 200%"',
    )
  })
})
