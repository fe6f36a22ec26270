/** The report layout as HTML: the stand-alone page and the print preview. */
import {
  buildDayGroups,
  documentTitle,
  escapeHtml,
  groupSubtitle,
  groupTitle,
  hoursAndMinutes,
  type DayGroup,
} from './dayGroups'
import { cleanReviewHtml } from './reviewContent'
import type { ExportInput } from './types'

export const REPORT_STYLE = `
@page { margin: 3cm 2.5cm; }
body { font-family: "Noto Sans CJK SC", "Droid Sans Fallback", "PingFang SC", "Microsoft YaHei", sans-serif;
  font-size: 12pt; line-height: 1.7; color: #1f2933; background: #fff; margin: 0 auto; max-width: 46em; padding: 2em 1.5em; }
.report-header { border-bottom: 2px solid #2b6cb0; padding-bottom: 0.8em; margin-bottom: 1.5em; }
.report-header h1 { font-size: 20pt; margin: 0 0 0.3em; }
.report-header p { margin: 0.15em 0; color: #4a5568; font-size: 10.5pt; }
.day { margin-bottom: 2em; }
.day + .day { page-break-before: always; break-before: page; }
.day h2 { font-size: 16pt; margin: 0 0 0.2em; }
.day .subtitle { color: #6b4f2a; font-style: italic; margin: 0 0 0.8em; }
.day h3 { font-size: 13pt; margin: 1.2em 0 0.4em; }
.record { margin: 0.4em 0 0.8em; padding-left: 0.8em; border-left: 3px solid #cbd5e0; }
.record .time { font-weight: bold; }
.record .tags { color: #2b6cb0; font-size: 10pt; }
.review img { max-width: 100%; height: auto; }
.count { color: #4a5568; font-size: 10pt; }
@media print { body { max-width: none; padding: 0; font-size: 11pt; } .report-header h1 { font-size: 18pt; } }
`

function groupSection(group: DayGroup, origin?: string): string {
  const parts: string[] = [`<section class="day"><h2>${escapeHtml(groupTitle(group))}</h2>`]
  const subtitle = groupSubtitle(group)
  if (subtitle) parts.push(`<p class="subtitle">${escapeHtml(subtitle)}</p>`)
  if (group.pieces.length) {
    const { hours, minutes } = hoursAndMinutes(group.totalMinutes)
    parts.push(`<h3>⏰ 时间记录</h3><p class="count">当日总时长：${hours} 小时 ${minutes} 分钟</p>`)
    for (const piece of group.pieces) {
      const tags = (piece.record.tags ?? []).filter((t) => t.trim())
      parts.push(
        `<div class="record"><div class="time">${piece.startText} - ${piece.endText} (${piece.minutes}分钟)</div>` +
          `<div class="content">${escapeHtml(piece.record.content)}</div>` +
          (tags.length ? `<div class="tags">${tags.map((t) => `#${escapeHtml(t)}`).join(' ')}</div>` : '') +
          '</div>',
      )
    }
  }
  if (group.review) {
    parts.push(
      `<h3>📝 复盘笔记</h3><div class="review">${cleanReviewHtml(group.review.content, origin)}</div>` +
        `<p class="count">字数：${group.review.wordCount} 字</p>`,
    )
  }
  parts.push('</section>')
  return parts.join('')
}

export function reportBody(input: ExportInput, groups = buildDayGroups(input)): string {
  const only = groups.length === 1 ? groups[0] : null
  const title = documentTitle(groups)
  const subtitle = only?.theme ? `<p>${escapeHtml(only.key)} · 时间记录与复盘</p>` : ''
  const header =
    `<header class="report-header"><h1>${escapeHtml(title)}</h1>${subtitle}` +
    `<p>导出时间：${escapeHtml(input.exportTime)}</p><p>时间范围：${escapeHtml(input.dateRange)}</p>` +
    `<p>时间记录：${input.totalRecords} 条 | 复盘笔记：${input.totalReviews} 篇</p></header>`
  return header + groups.map((g) => groupSection(g, input.assetOrigin)).join('')
}

export function reportDocument(input: ExportInput, groups = buildDayGroups(input)): string {
  return (
    '<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8">' +
    '<meta name="viewport" content="width=device-width, initial-scale=1">' +
    `<title>时间记录与复盘报告</title><style>${REPORT_STYLE}</style></head><body>` +
    reportBody(input, groups) +
    '</body></html>'
  )
}
