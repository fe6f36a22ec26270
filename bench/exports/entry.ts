// The page the benchmark opens: a year of generated records and reviews, exported on request as a
// report PDF or a ZIP of one Markdown file a day; each step hands back its wall time and size.
import { runExport } from '@/exports/exporter'
import { buildExportInput } from '@/exports/input'
import type { ExportFormat, ExportRecord, ExportReview } from '@/exports/types'

const ZONE = 'Asia/Shanghai'
const YEAR = 2026
const RECORDS = 20_000
const TAGS = ['工作', '学习', '运动', '休息', '阅读', '家务']

function records(): ExportRecord[] {
  const start = Date.parse(`${YEAR}-01-01T07:00:00+08:00`)
  const perDay = Math.ceil(RECORDS / 365)
  return Array.from({ length: RECORDS }, (_, i) => {
    const day = Math.floor(i / perDay)
    const at = start + day * 86_400_000 + (i % perDay) * 15 * 60_000
    return {
      id: i + 1,
      start_time: new Date(at).toISOString(),
      end_time: new Date(at + 14 * 60_000).toISOString(),
      content: `第 ${i + 1} 条：整理资料、回复消息并记下要点 <备注>`,
      tags: [TAGS[i % TAGS.length]],
    }
  })
}

function reviews(): ExportReview[] {
  return Array.from({ length: 365 }, (_, i) => {
    const date = new Date(Date.UTC(YEAR, 0, 1 + i)).toISOString().slice(0, 10)
    const body = Array.from(
      { length: 4 },
      (_, p) => `<p>第 ${p + 1} 段：今天把工作分成几块完成，<strong>午后</strong>散步半小时，晚上读了二十页书。</p>`,
    ).join('')
    return {
      date,
      content: `<h2>复盘</h2>${body}`,
      plainContent: '',
      wordCount: 160,
      createdAt: `${date}T14:00:00.000Z`,
      updatedAt: `${date}T14:00:00.000Z`,
    }
  })
}

const input = buildExportInput({
  records: records(),
  reviews: reviews(),
  themes: Object.fromEntries(
    Array.from({ length: 52 }, (_, w) => [
      new Date(Date.UTC(YEAR, 0, 1 + w * 7)).toISOString().slice(0, 10),
      { theme: `第 ${w + 1} 周的主题`, level: w % 4 },
    ]),
  ),
  dateRange: `${YEAR}-01-01 ~ ${YEAR}-12-31`,
  zone: ZONE,
})

async function step(format: ExportFormat) {
  const start = performance.now()
  const file = await runExport(input, format, { zipFormat: 'markdown' })
  return { wall: performance.now() - start, bytes: file.blob.size }
}

Object.assign(window, {
  bench: {
    counts: () => ({ records: input.timeRecords.length, reviews: input.reviews.length }),
    pdf: () => step('pdf'),
    zip: () => step('zip'),
    idle: async () => ({ wall: 0, bytes: 0 }),
  },
})
