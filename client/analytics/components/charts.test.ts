import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { defineComponent, h, type Component } from 'vue'
import { i18n } from '@/core/i18n'
import type { ChartInk } from '../theme'
import type { AnalyticsSummary } from '../types'
import OverviewTab from './OverviewTab.vue'
import RhythmTab from './RhythmTab.vue'

const ink: ChartInk = {
  text: '#f2f0ec',
  muted: '#aaa59c',
  faint: '#7a766f',
  line: 'rgba(242, 240, 236, 0.17)',
  surface: '#1a1c21',
  accent: '#f0b768',
  page: '#0e0f12',
}

function summary(): AnalyticsSummary {
  const heat = Array.from({ length: 7 }, () => Array.from({ length: 24 }, () => 0))
  heat[0][9] = 60
  return {
    range: { start: '2026-04-06', end: '2026-04-07', days: 2 },
    totals: { minutes: 60, activeDays: 1, avgRecordMinutes: 60, records: 1, ratedCount: 0, ratingAvg: 0 },
    compareTotals: { minutes: 76, activeDays: 2, avgRecordMinutes: 38 },
    tree: { 学习: { minutes: 60, count: 1, direct: 60, children: {} } },
    comparePrimary: { 学习: 76 },
    daily: [
      { date: '2026-04-06', minutes: 60, byPrimary: { 学习: 60 } },
      { date: '2026-04-07', minutes: 0, byPrimary: {} },
    ],
    hourTotals: Array.from({ length: 24 }, (_, hour) => (hour === 9 ? 60 : 0)),
    weekday: Array.from({ length: 7 }, (_, day) => ({ minutes: day === 0 ? 60 : 0, days: day < 2 ? 1 : 0 })),
    heat,
    depth: { deep: 0, focus: 1, medium: 0, short: 0, fragment: 0 },
    linkRate: 0,
    coverage: { recordedRatio: 0.1, blankDays: 1, under: 1, untagged: 0, noReviewDays: 2 },
    todo: {
      total: 0,
      completed: 0,
      inProgress: 0,
      plan: [],
      planTotal: 0,
      completedByDay: [],
      byPriority: { q1: [0, 0], q2: [0, 0], q3: [0, 0], q4: [0, 0] },
    },
  } as AnalyticsSummary
}

type Option = Record<string, unknown> & {
  grid: { right: number }
  series: { type: string; markLine?: { label: { position: string } } }[]
  visualMap?: { min: number; outOfRange: { color: string }; inRange: { color: string[] } }
}

/** The options each chart of a tab is drawn with. */
function optionsOf(component: Component, props: Record<string, unknown>): Option[] {
  const options: Option[] = []
  const EChart = defineComponent({
    props: { option: { type: Object, required: true } },
    setup(p) {
      options.push(p.option as Option)
      return () => h('div')
    },
  })
  mount(component, { props, global: { plugins: [i18n], stubs: { EChart } } } as never)
  return options
}

describe('the analytics charts', () => {
  it("writes the previous period's daily average beside the chart, never over the last bar", () => {
    const options = optionsOf(OverviewTab, {
      summary: summary(),
      compare: true,
      colorOf: () => '#336699',
      ink,
    })
    const daily = options.find((o) => o.series.some((s) => s.markLine))!
    const line = daily.series.find((s) => s.markLine)!.markLine!
    expect(line.label.position).toBe('end')
    expect(daily.grid.right).toBeGreaterThanOrEqual(80)
  })

  it('gives an hour without records a cell colour of its own, apart from the panel', () => {
    const heat = optionsOf(RhythmTab, { summary: summary(), ink }).find(
      (o) => o.series[0]?.type === 'heatmap',
    )!
    expect(heat.visualMap!.min).toBe(1)
    expect(heat.visualMap!.outOfRange.color).toBe(ink.line)
    expect(heat.visualMap!.inRange.color).not.toContain(ink.surface)
  })
})
