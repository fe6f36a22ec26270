/**
 * The export menu's actions: record and todo files, per-day archives and the
 * page picture. Files are built in the browser and handed over as downloads.
 */
import { ref } from 'vue'
import { toast } from '@/core/toast'
import { chartInk } from './theme'
import { dailyReviewsApi } from '@/diary/api'
import type { TimeRecord } from '@/records/types'
import type { Todo } from '@/todos/types'
import { saveBlob as download } from '@/core/saveBlob'
import { groupByDay, pdfLayout, recordArchive, recordFile, todosCsv, todosJson } from './exports'
import type { RecordFormat, ReviewNotes } from './exports'

type Translate = (key: string, values?: Record<string, unknown>) => string

export interface ExportSource {
  records: () => Promise<TimeRecord[]>
  todos: () => Promise<Todo[]>
  zone: () => string
  periodLabel: () => string
  /** Today in the interface language's short form. */
  todayText: () => string
  pageElement: () => HTMLElement | null
}

const DONE: Record<RecordFormat, [string, string]> = {
  csv: ['analytics.export.csvDone', 'analytics.export.csvZipDone'],
  json: ['analytics.export.jsonDone', 'analytics.export.jsonZipDone'],
  md: ['analytics.export.mdDone', 'analytics.export.mdZipDone'],
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

export function useAnalyticsExport(source: ExportSource, t: Translate) {
  const choosing = ref<RecordFormat | null>(null)
  const busy = ref(false)

  async function reviewNotes(records: TimeRecord[], zone: string): Promise<ReviewNotes> {
    const groups = groupByDay(records, zone)
    if (!groups.length) return {}
    const dates = groups.map((g) => g.date).sort()
    try {
      const reviews = await dailyReviewsApi.getRange(dates[0], dates[dates.length - 1])
      return Object.fromEntries(
        reviews.filter((r) => r.plainContent?.trim()).map((r) => [r.date, r.plainContent!]),
      )
    } catch {
      return {}
    }
  }

  async function startRecords(format: RecordFormat) {
    const records = await source.records()
    if (!records.length) {
      toast.warning(t('analytics.export.noRecords'))
      return
    }
    if (groupByDay(records, source.zone()).length > 1) choosing.value = format
    else await writeRecords(format, false)
  }

  async function writeRecords(format: RecordFormat, perDay: boolean) {
    choosing.value = null
    busy.value = true
    try {
      // Oldest first, so days and their records read in time order.
      const records = [...(await source.records())].sort(
        (a, b) => Date.parse(a.start_time) - Date.parse(b.start_time),
      )
      const zone = source.zone()
      const notes = await reviewNotes(records, zone)
      const groups = groupByDay(records, zone)
      const now = new Date()
      if (perDay) {
        download(
          await recordArchive(format, groups, records, notes, now),
          `时间记录-${source.periodLabel()}-分批导出.zip`,
        )
      } else {
        download(
          recordFile(format, groups, records, notes, now),
          `时间记录-${source.periodLabel()}-${source.todayText()}.${format}`,
        )
      }
      toast.success(t(DONE[format][perDay ? 1 : 0]))
    } catch {
      toast.error(t(perDay ? 'analytics.export.zipFailed' : 'analytics.export.failed'))
    } finally {
      busy.value = false
    }
  }

  async function writeTodos(format: 'csv' | 'json') {
    busy.value = true
    try {
      const todos = await source.todos()
      if (!todos.length) {
        toast.warning(t('analytics.export.noTodos'))
        return
      }
      const text = format === 'csv' ? todosCsv(todos) : todosJson(todos, new Date())
      const type = format === 'csv' ? 'text/csv;charset=utf-8' : 'application/json;charset=utf-8'
      download(new Blob([text], { type }), `待办任务-${source.periodLabel()}-${source.todayText()}.${format}`)
      toast.success(t(format === 'csv' ? 'analytics.export.todoDone' : 'analytics.export.todoJsonDone'))
    } catch {
      toast.error(t('analytics.export.failed'))
    } finally {
      busy.value = false
    }
  }

  async function writePicture(kind: 'png' | 'pdf') {
    const element = source.pageElement() ?? document.body
    toast.info(t(kind === 'png' ? 'analytics.export.pngBusy' : 'analytics.export.pdfBusy'))
    busy.value = true
    const toggles = [...document.querySelectorAll<HTMLElement>('[data-export-toggle]')]
    try {
      window.scrollTo({ top: 0, behavior: 'smooth' })
      await wait(500)
      toggles.forEach((el) => (el.style.visibility = 'hidden'))
      await wait(200)
      const { toPng } = await import('html-to-image')
      const width = element.scrollWidth
      const height = element.scrollHeight
      // The theme's own background: the page's text is drawn for it (light text in a dark theme).
      const dataUrl = await toPng(element, {
        backgroundColor: chartInk().page,
        pixelRatio: 2,
        width,
        height,
        style: { overflow: 'visible' },
      })
      const date = new Date().toLocaleDateString('zh-CN')
      const name = `时间统计报告-${source.periodLabel()}-${date}`
      if (kind === 'png') {
        download(await (await fetch(dataUrl)).blob(), `${name}.png`)
      } else {
        const { jsPDF } = await import('jspdf')
        const layout = pdfLayout(width, height)
        const pdf = new jsPDF({ orientation: layout.orientation, unit: 'mm', format: 'a4' })
        pdf.addImage(dataUrl, 'PNG', layout.x, layout.y, layout.w, layout.h, undefined, 'FAST')
        download(pdf.output('blob'), `${name}.pdf`)
      }
      toast.success(t(kind === 'png' ? 'analytics.export.pngDone' : 'analytics.export.pdfDone'))
    } catch (failure) {
      const cause =
        failure instanceof Error && failure.message ? failure.message : t('analytics.export.unknownCause')
      toast.error(t('analytics.export.pictureFailed', { cause }))
    } finally {
      toggles.forEach((el) => (el.style.visibility = ''))
      busy.value = false
    }
  }

  return { choosing, busy, startRecords, writeRecords, writeTodos, writePicture }
}
