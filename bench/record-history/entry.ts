// The page the benchmark opens: a year of generated records, the heatmap's computation, and the
// list view's first draw, each between the marks "bench-start" and "bench-end" (read from a trace
// by the runner) and timed by the page itself, handed back through `window.bench`.
import { createApp, h, nextTick } from 'vue'
import { i18n } from '@/core/i18n'
import type { TimeRecord } from '@/records/types'
import {
  activityLevel,
  dayActivityOf,
  levelThresholds,
  monthCells,
  windowMonths,
  windowTotals,
} from '@/records/history/heatmap'
import RecordListView from '@/records/history/RecordListView.vue'

const ZONE = 'Asia/Shanghai'
const YEAR = 2026
const TAGS = ['工作/项目A', '学习/英语', '运动', '休息', '工作/会议', '阅读/小说']

/** `count` records spread over the year, 25 minutes each, a few minutes apart. */
function yearOfRecords(count: number): TimeRecord[] {
  const start = Date.parse(`${YEAR}-01-01T00:00:00+08:00`)
  const step = Math.floor((365 * 86_400_000) / count)
  return Array.from({ length: count }, (_, i) => {
    const at = start + i * step
    const tag = TAGS[i % TAGS.length]
    return {
      id: i + 1,
      user_id: 1,
      start_time: new Date(at).toISOString(),
      end_time: new Date(at + 25 * 60_000).toISOString(),
      content: `记录 ${i + 1} #${tag}`,
      tags: [tag.split('/')[0]],
      hierarchicalTags: [{ full: tag, primary: tag.split('/')[0] }],
      original_text: '',
      images: [],
      rating: i % 6,
      import_source: null,
      capture_location: null,
      created_at: new Date(at).toISOString(),
    }
  })
}

function begin(): number {
  performance.clearMarks()
  performance.clearMeasures()
  performance.mark('bench-start')
  return performance.now()
}
function finish(t0: number): number {
  performance.measure('bench-end', 'bench-start')
  return performance.now() - t0
}

function heatmap(records: readonly TimeRecord[]): number {
  const t0 = begin()
  const days = dayActivityOf(records, ZONE)
  const thresholds = levelThresholds(days)
  const anchor = { year: YEAR, month: 12 }
  windowTotals(days, anchor)
  let cells = 0
  for (const month of windowMonths(anchor)) {
    for (const date of monthCells(month)) if (date) cells += activityLevel(days.get(date), thresholds)
  }
  if (cells < 0) throw new Error('unreachable')
  return finish(t0)
}

async function listFirstDraw(records: readonly TimeRecord[]): Promise<number> {
  const host = document.createElement('div')
  document.body.append(host)
  const t0 = begin()
  const app = createApp({
    render: () =>
      h(RecordListView, {
        zone: ZONE,
        today: `${YEAR}-12-31`,
        records,
        period: 'year',
        customDate: null,
        loading: false,
        failed: false,
        totalCount: records.length,
        todoTitles: new Map(),
        tagColor: () => '#b0702a',
      }),
  })
  app.use(i18n)
  app.mount(host)
  await nextTick()
  const elapsed = finish(t0)
  app.unmount()
  host.remove()
  return elapsed
}

const records = yearOfRecords(20_000)
;(window as unknown as { bench: unknown }).bench = {
  // Each step runs in a task of the page's own (a timer), not inside the debugger's evaluation, so
  // the trace files its script time under the page's scripting.
  heatmap: () => new Promise<number>((resolve) => setTimeout(() => resolve(heatmap(records)), 0)),
  list: () =>
    new Promise<number>((resolve, reject) => setTimeout(() => listFirstDraw(records).then(resolve, reject), 0)),
  count: () => records.length,
}
